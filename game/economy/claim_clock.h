// Claim times of the streak and the cooldown timers: UTC from the clock service, kept as the
// culture's date-time text.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/tree/component.h"
#include "engine/services/services.h"

namespace salon::claim_clock {

eng::SysSeconds now(const eng::Component& asker);
// The stored claim time, or nullopt (absent, empty or unreadable). A time further ahead of
// now than one cooldown cannot come from a claim made on this clock: it is stored again as
// now (with a log line), so a cooldown never lasts longer than its length.
std::optional<eng::SysSeconds> read(const eng::Component& asker, std::string_view key, float cooldown_hours);
// Fractional hours from `from` to `to`.
double hours_between(eng::SysSeconds from, eng::SysSeconds to);

}  // namespace salon::claim_clock
