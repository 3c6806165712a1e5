// The system clock: std::chrono for UTC, the date library's view of the OS time-zone
// database (/usr/share/zoneinfo) for the local offset.
#include "engine/services/system_clock.h"

#include <date/tz.h>
#include <spdlog/spdlog.h>

#include <exception>

namespace eng {

SysSeconds SystemClock::utc_now() {
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

std::chrono::seconds SystemClock::local_offset() {
  if (!zone_ && !zone_missing_) {
    try {
      zone_ = date::current_zone();
    } catch (const std::exception& e) {
      zone_missing_ = true;
      spdlog::warn("clock: no local time zone ({}); local time is UTC", e.what());
    }
  }
  if (!zone_) return std::chrono::seconds{0};
  try {
    return zone_->get_info(utc_now()).offset;
  } catch (const std::exception& e) {
    spdlog::warn("clock: time zone lookup failed ({}); local time is UTC", e.what());
    zone_ = nullptr;
    zone_missing_ = true;
    return std::chrono::seconds{0};
  }
}

}  // namespace eng
