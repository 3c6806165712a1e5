// Clocks: the manual clock moves only when told; the system clock's local offset agrees with
// the C library's view of the same time zone.
#include "engine/services/system_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace eng {
namespace {

using namespace std::chrono_literals;

TEST(ManualClock, MovesOnlyWhenTold) {
  ManualClock clock;
  EXPECT_EQ(clock.utc_now(), ManualClock::kDefaultStart);
  EXPECT_EQ(clock.local_now(), ManualClock::kDefaultStart);
  clock.advance(90s);
  // The offset shifts only local_now and stays in force through the later advance and set calls.
  clock.set_local_offset(-5h);
  EXPECT_EQ(clock.utc_now(), ManualClock::kDefaultStart + 90s);
  EXPECT_EQ(clock.local_now(), ManualClock::kDefaultStart + 90s - 5h);
  // A negative step moves the clock back: 90 - 3600 = -3510 seconds from the start.
  clock.advance(-3600s);
  EXPECT_EQ(clock.utc_now(), ManualClock::kDefaultStart - 3510s);
  const SysSeconds later{std::chrono::seconds{2'000'000'000}};
  clock.set(later);
  EXPECT_EQ(clock.utc_now(), later);
  EXPECT_EQ(clock.local_now(), later - 5h);
}

TEST(SystemClock, WholeSecondsNearTheSystemTime) {
  SystemClock clock;
  // The clock is read between two system readings, rounded down before and up after, so a time cut
  // to whole seconds still fits: read at 10.7 it may give 10, and the lower bound is 10 too.
  const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  const SysSeconds now = clock.utc_now();
  const auto after = std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::now());
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

TEST(SystemClock, LocalOffsetMatchesTheCLibrary) {
  if (std::getenv("TZ")) GTEST_SKIP() << "TZ is set; the zone database reads /etc/localtime only";
  SystemClock clock;
  // tm_gmtoff is seconds east of UTC with daylight saving included, so the offset must be the one
  // in force now.
  const std::time_t now = std::chrono::system_clock::to_time_t(clock.utc_now());
  std::tm local{};
  ASSERT_NE(localtime_r(&now, &local), nullptr);
  EXPECT_EQ(clock.local_offset(), std::chrono::seconds{local.tm_gmtoff});
}

}  // namespace
}  // namespace eng
