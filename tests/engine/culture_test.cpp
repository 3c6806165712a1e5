// The fixed culture's general date and time: what it writes for the awkward hours and dates,
// which texts it reads and which it refuses, and that writing then reading gives the same
// second across the whole year range.
#include "engine/services/fixed_culture.h"

#include <date/date.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace eng {
namespace {

using namespace std::chrono_literals;

SysSeconds at(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
  return SysSeconds{date::sys_days{date::year{y} / date::month{m} / date::day{d}}} +
         std::chrono::hours{hh} + std::chrono::minutes{mm} + std::chrono::seconds{ss};
}

struct Written {
  SysSeconds time;
  const char* text;
};

// Each time writes exactly this text, and the text reads back as exactly this time.
const Written kWritten[] = {
    {at(2024, 12, 18, 8, 32, 5), "12/18/2024 8:32:05 AM"},
    {at(2025, 1, 1, 0, 0, 0), "1/1/2025 12:00:00 AM"},      // midnight is 12 AM
    {at(2025, 1, 1, 0, 59, 59), "1/1/2025 12:59:59 AM"},
    {at(2025, 1, 1, 1, 0, 0), "1/1/2025 1:00:00 AM"},
    {at(2025, 7, 4, 11, 59, 59), "7/4/2025 11:59:59 AM"},
    {at(2025, 7, 4, 12, 0, 0), "7/4/2025 12:00:00 PM"},     // noon is 12 PM
    {at(2025, 7, 4, 12, 30, 0), "7/4/2025 12:30:00 PM"},
    {at(2025, 7, 4, 13, 5, 9), "7/4/2025 1:05:09 PM"},
    {at(2025, 7, 4, 23, 59, 59), "7/4/2025 11:59:59 PM"},
    {at(2024, 2, 29, 10, 0, 0), "2/29/2024 10:00:00 AM"},   // leap day
    {at(2000, 2, 29, 22, 10, 1), "2/29/2000 10:10:01 PM"},  // 400-year leap
    {at(1, 1, 1, 0, 0, 0), "1/1/0001 12:00:00 AM"},
    {at(987, 6, 5, 4, 3, 2), "6/5/0987 4:03:02 AM"},
    {at(9999, 12, 31, 23, 59, 59), "12/31/9999 11:59:59 PM"},
    {at(1969, 12, 31, 23, 59, 59), "12/31/1969 11:59:59 PM"},  // before the epoch
};

TEST(FixedCulture, WritesTheGeneralForm) {
  FixedCulture culture;
  for (const auto& w : kWritten) EXPECT_EQ(culture.format_general(w.time), w.text);
}

TEST(FixedCulture, ReadsWhatItWrites) {
  FixedCulture culture;
  for (const auto& w : kWritten) {
    const auto read = culture.parse_general(w.text);
    ASSERT_TRUE(read.has_value()) << w.text;
    EXPECT_EQ(*read, w.time) << w.text;
  }
}

TEST(FixedCulture, ReadsSurroundingSpaceAndLeadingZeros) {
  FixedCulture culture;
  const SysSeconds expected = at(2024, 12, 8, 8, 2, 5);
  for (const char* text : {"12/8/2024 8:02:05 AM", "  12/8/2024 8:02:05 AM  ",
                           "\t12/8/2024 8:02:05 AM\r\n", "12/08/2024 08:02:05 AM"}) {
    const auto read = culture.parse_general(text);
    ASSERT_TRUE(read.has_value()) << '"' << text << '"';
    EXPECT_EQ(*read, expected) << '"' << text << '"';
  }
}

TEST(FixedCulture, RefusesEverythingElse) {
  FixedCulture culture;
  const char* kBad[] = {
      "", "   ", "garbage", "12/18/2024", "8:32:05 AM",
      "12/18/2024 8:32:05",            // no AM/PM
      "12/18/2024 8:32 AM",            // no seconds
      "12/18 8:32:05 AM",              // no year
      "12/18/2024/1 8:32:05 AM",       // a field too many
      "12/18/2024 8:32:05:01 AM",
      "13/18/2024 8:32:05 AM",         // month 13
      "0/18/2024 8:32:05 AM",
      "12/0/2024 8:32:05 AM",
      "4/31/2024 8:32:05 AM",          // April has 30 days
      "2/30/2024 8:32:05 AM",
      "2/29/2023 8:32:05 AM",          // not a leap year
      "2/29/1900 8:32:05 AM",          // century, not a leap year
      "12/18/0000 8:32:05 AM",         // year 0
      "12/18/24 8:32:05 AM",           // two-digit year
      "12/18/12024 8:32:05 AM",        // five-digit year
      "12/18/2024 0:32:05 AM",         // hour 0 on a 12-hour clock
      "12/18/2024 13:32:05 PM",
      "12/18/2024 8:60:05 AM",
      "12/18/2024 8:32:60 AM",         // no leap seconds
      "12/18/2024 8:3:05 AM",          // one-digit minutes
      "12/18/2024 8:32:5 AM",
      "123/18/2024 8:32:05 AM",        // three-digit month
      "12/18/2024 8:32:05 am",
      "12/18/2024 8:32:05 XM",
      "12/18/2024 8:32:05 AMX",
      "12/18/2024  8:32:05 AM",        // two spaces inside
      "12/18/2024 8:32:05AM",
      "12/18/2024 8:32:05 AM Z",       // a zone mark
      "+12/18/2024 8:32:05 AM",
      "-1/18/2024 8:32:05 AM",
      "18.12.2024 08:32:05",           // other cultures
      "2024-12-18 08:32:05",
      "2024-12-18T08:32:05Z",
      "18/12/2024 08:32:05",
      "99999999999999999999/1/2024 1:00:00 AM",
  };
  for (const char* text : kBad) EXPECT_FALSE(culture.parse_general(text).has_value()) << '"' << text << '"';
  // An embedded NUL is part of the text, not its end.
  EXPECT_FALSE(culture.parse_general(std::string("1/1/2024 1:00:00 AM\0", 20)).has_value());
}

TEST(FixedCulture, RoundTripsAcrossTheYearRange) {
  FixedCulture culture;
  const auto first = at(1, 1, 1).time_since_epoch().count();
  const auto last = at(9999, 12, 31, 23, 59, 59).time_since_epoch().count();
  std::mt19937_64 engine(20241218);
  std::uniform_int_distribution<long long> pick(first, last);
  for (int i = 0; i < 20000; ++i) {
    const SysSeconds t{std::chrono::seconds{pick(engine)}};
    const std::string text = culture.format_general(t);
    const auto back = culture.parse_general(text);
    ASSERT_TRUE(back.has_value()) << text;
    ASSERT_EQ(*back, t) << text;
  }
}

}  // namespace
}  // namespace eng
