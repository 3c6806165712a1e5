// Whether the network can be reached, as the desktop sees it.
//
// Does:
//   [x] reachable when a network interface other than loopback is up and running and has an
//       IPv4 address or an IPv6 address beyond link-local (getifaddrs); asked again at most
//       once a second, so polling it every frame costs nothing
//   [x] --offline forces it unreachable; scripts force it either way ("net off" / "net on")
// Does not:
//   [ ] probe a server: an interface that is up may still have no route to the internet
#pragma once
#include <chrono>
#include <optional>

#include "engine/services/services.h"

namespace eng {

class DesktopReachability final : public Reachability {
 public:
  explicit DesktopReachability(bool force_offline = false);
  bool reachable() override;
  // true: unreachable whatever the machine says; false: reachable whatever it says, so a
  // script gives the same answer on any machine.
  void set_offline(bool offline) { forced_ = !offline; }

 private:
  std::optional<bool> forced_;
  bool last_ = false;
  std::chrono::steady_clock::time_point next_check_{};
};

// The machine's own answer: a non-loopback interface up, running and addressed.
bool network_interface_up();

}  // namespace eng
