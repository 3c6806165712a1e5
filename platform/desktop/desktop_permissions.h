// Permissions on the desktop: nothing needs asking for, so every one is granted.
//
// Does:
//   [x] granted() is true for any permission name, unless set() refused it (scripts do)
//   [x] request() answers granted() at once, on the caller's thread
// Does not:
//   [ ] show a dialog or remember anything between runs
#pragma once
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "engine/services/services.h"

namespace eng {

class DesktopPermissions final : public Permissions {
 public:
  bool granted(std::string_view permission) override;
  void request(std::string_view permission, std::function<void(bool)> done) override;
  void set(std::string_view permission, bool granted);

 private:
  std::set<std::string, std::less<>> refused_;
};

}  // namespace eng
