// The one culture the game writes and reads dates in, whatever the device's language:
// English (United States) general date and time, "M/d/yyyy h:mm:ss AM/PM", for example
// "12/18/2024 8:32:05 AM". No time-zone mark; the caller decides whether a time is UTC or
// local. Years 1 to 9999.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/services.h"

namespace eng {

class FixedCulture final : public Culture {
 public:
  // Month, day and hour without leading zeros, minutes and seconds with two digits, the year
  // with four. 12 AM is midnight, 12 PM is noon.
  std::string format_general(SysSeconds t) override;
  // Reads exactly the written form (month, day and hour may carry one leading zero;
  // surrounding white space is ignored). Anything else, including an impossible date or
  // time, is nullopt. Never throws.
  std::optional<SysSeconds> parse_general(std::string_view text) override;
};

}  // namespace eng
