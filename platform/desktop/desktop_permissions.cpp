// Every permission granted.
#include "platform/desktop/desktop_permissions.h"

namespace eng {

bool DesktopPermissions::granted(std::string_view) { return true; }

void DesktopPermissions::request(std::string_view, std::function<void(bool)> done) {
  if (done) done(true);
}

}  // namespace eng
