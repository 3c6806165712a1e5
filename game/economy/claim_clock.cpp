/*
 * Reads a stored claim time against the clock service and writes back one that lies too far in the
 * future, so elapsed hours are measured from a usable start.
 */
#include "game/economy/claim_clock.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "game/shell/keys.h"

namespace salon::claim_clock {

eng::SysSeconds now(const eng::Component& asker) {
  eng::Clock* clock = asker.services().clock;
  return clock ? clock->utc_now() : eng::SysSeconds{};
}

double hours_between(eng::SysSeconds from, eng::SysSeconds to) {
  return static_cast<double>((to - from).count()) / 3600.0;
}

std::optional<eng::SysSeconds> read(const eng::Component& asker, std::string_view key, float cooldown_hours) {
  std::optional<eng::SysSeconds> t = keys::read_time(asker, key);
  if (!t) return t;
  const eng::SysSeconds n = now(asker);
  // With a 24 h cooldown, a time 30 h ahead becomes now, while one 5 h ahead is returned
  // unchanged.
  if (hours_between(n, *t) > std::max(0.0f, cooldown_hours)) {
    asker.world().log().warn(
        fmt::format("claim time \"{}\" lies {:.1f} h ahead of the clock; counted from now", key, hours_between(n, *t)));
    keys::write_time(asker, key, n);
    return n;
  }
  return t;
}

}  // namespace salon::claim_clock
