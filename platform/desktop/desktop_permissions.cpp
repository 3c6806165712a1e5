// Every permission granted unless a script refused it.
#include "platform/desktop/desktop_permissions.h"

namespace eng {

// Answers from a set of refused names, so a name never passed to set counts as granted.
bool DesktopPermissions::granted(std::string_view permission) { return refused_.find(permission) == refused_.end(); }

void DesktopPermissions::request(std::string_view permission, std::function<void(bool)> done) {
  if (done) done(granted(permission));
}

void DesktopPermissions::set(std::string_view permission, bool granted) {
  if (granted) {
    if (auto it = refused_.find(permission); it != refused_.end()) refused_.erase(it);
  } else {
    // A repeated refusal leaves one entry, so a single grant clears it.
    refused_.emplace(permission);
  }
}

}  // namespace eng
