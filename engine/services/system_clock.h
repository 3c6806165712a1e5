// Wall clocks. SystemClock reads the machine's clock and its local time zone; ManualClock is
// set and moved by hand, for tests and automation scripts.
#pragma once
#include <chrono>

#include "engine/services/services.h"

namespace date {
class time_zone;
}

namespace eng {

// UTC from the system clock, truncated to whole seconds; the local offset from the system's
// time zone (daylight saving included) at that moment. When the zone cannot be found the
// offset is zero, with one log line.
class SystemClock final : public Clock {
 public:
  SysSeconds utc_now() override;
  std::chrono::seconds local_offset() override;

 private:
  const date::time_zone* zone_ = nullptr;
  bool zone_missing_ = false;
};

// A clock that stands still until told otherwise.
class ManualClock final : public Clock {
 public:
  // 1 January 2025, 00:00:00 UTC, unless given.
  static constexpr SysSeconds kDefaultStart{std::chrono::seconds{1735689600}};

  explicit ManualClock(SysSeconds start = kDefaultStart,
                       std::chrono::seconds local_offset = std::chrono::seconds{0})
      : now_(start), offset_(local_offset) {}

  SysSeconds utc_now() override { return now_; }
  std::chrono::seconds local_offset() override { return offset_; }

  void set(SysSeconds utc) { now_ = utc; }
  void advance(std::chrono::seconds by) { now_ += by; }  // negative goes back
  void set_local_offset(std::chrono::seconds offset) { offset_ = offset; }

 private:
  SysSeconds now_;
  std::chrono::seconds offset_;
};

}  // namespace eng
