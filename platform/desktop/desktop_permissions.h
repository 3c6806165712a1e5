// Permissions on the desktop: nothing needs asking for, so every one is granted.
//
// Does:
//   [x] granted() is true for any permission name
//   [x] request() answers true at once, on the caller's thread
// Does not:
//   [ ] remember or deny anything
#pragma once
#include <functional>
#include <string_view>

#include "engine/services/services.h"

namespace eng {

class DesktopPermissions final : public Permissions {
 public:
  bool granted(std::string_view permission) override;
  void request(std::string_view permission, std::function<void(bool)> done) override;
};

}  // namespace eng
