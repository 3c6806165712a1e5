// Network reachability from the interface list.
#include "platform/desktop/desktop_reachability.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif
#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstring>

namespace eng {

// Tells whether the network looks reachable, from the interface list or the browser's online
// state. DesktopReachability puts a forced answer in front of it and keeps a fresh one for a
// second.
bool network_interface_up() {
#ifdef __EMSCRIPTEN__
  // In a web page the browser knows: its online state (a page has no interface list).
  return EM_ASM_INT({ return (typeof navigator === 'undefined' || navigator.onLine) ? 1 : 0; }) != 0;
#else
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    spdlog::warn("net: cannot list network interfaces: {}", std::strerror(errno));
    return false;
  }
  bool up = false;
  for (const ifaddrs* it = list; it && !up; it = it->ifa_next) {
    // An interface without an address is still listed, with a null ifa_addr.
    if (!it->ifa_addr || (it->ifa_flags & IFF_LOOPBACK)) continue;
    if ((it->ifa_flags & (IFF_UP | IFF_RUNNING)) != (IFF_UP | IFF_RUNNING)) continue;
    if (it->ifa_addr->sa_family == AF_INET) {
      up = true;
    } else if (it->ifa_addr->sa_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(it->ifa_addr);
      // A link-local address gives no way past the local link, so the search goes on.
      up = !IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
  }
  freeifaddrs(list);
  return up;
#endif
}

DesktopReachability::DesktopReachability(bool force_offline) {
  // Otherwise forced_ stays empty, which means the machine is asked.
  if (force_offline) forced_ = false;
}

bool DesktopReachability::reachable() {
  if (forced_) return *forced_;
  const auto now = std::chrono::steady_clock::now();
  if (now >= next_check_) {
    last_ = network_interface_up();
    // Failures are kept for the second too.
    next_check_ = now + std::chrono::seconds(1);
  }
  return last_;
}

}  // namespace eng
