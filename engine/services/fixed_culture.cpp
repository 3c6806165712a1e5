// Writing and strict reading of the fixed-culture general date and time.
#include "engine/services/fixed_culture.h"

#include <date/date.h>
#include <fmt/format.h>

namespace eng {
namespace {

// Walks a text left to right; every read either consumes what it expects or fails.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  // min_digits..max_digits decimal digits as a number.
  std::optional<int> number(int min_digits, int max_digits) {
    int value = 0, count = 0;
    while (count < max_digits && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      value = value * 10 + (text_[pos_++] - '0');
      ++count;
    }
    // Digits beyond max_digits stay unread and fail the next literal: a month of "123" reads 12,
    // then meets 3 instead of '/'. The position is not put back on failure, so the caller has to
    // give up.
    if (count < min_digits) return std::nullopt;
    return value;
  }

  // Consumes nothing on a mismatch, which lets parse_general try "AM" and then "PM" at the same
  // place.
  bool literal(std::string_view expected) {
    if (text_.substr(pos_, expected.size()) != expected) return false;
    pos_ += expected.size();
    return true;
  }

  bool at_end() const { return pos_ == text_.size(); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

std::string FixedCulture::format_general(SysSeconds t) {
  // Rounds down, not towards zero, so the time of day is never negative before 1970: one second
  // before the epoch gives 12/31/1969 11:59:59 PM.
  const auto day = std::chrono::floor<date::days>(t);
  const date::year_month_day ymd{day};
  const date::hh_mm_ss<std::chrono::seconds> time{t - day};
  const int hour24 = static_cast<int>(time.hours().count());
  // Hours 0 and 12 are both written as 12, and 13 becomes 1.
  const int hour12 = hour24 % 12 == 0 ? 12 : hour24 % 12;
  return fmt::format("{}/{}/{:04} {}:{:02}:{:02} {}", static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()), hour12,
                     time.minutes().count(), time.seconds().count(), hour24 < 12 ? "AM" : "PM");
}

std::optional<SysSeconds> FixedCulture::parse_general(std::string_view text) {
  Cursor in(trim(text));
  const auto month = in.number(1, 2);
  if (!month || !in.literal("/")) return std::nullopt;
  const auto day = in.number(1, 2);
  if (!day || !in.literal("/")) return std::nullopt;
  const auto year = in.number(4, 4);
  if (!year || !in.literal(" ")) return std::nullopt;
  const auto hour = in.number(1, 2);
  if (!hour || !in.literal(":")) return std::nullopt;
  const auto minute = in.number(2, 2);
  if (!minute || !in.literal(":")) return std::nullopt;
  const auto second = in.number(2, 2);
  if (!second || !in.literal(" ")) return std::nullopt;
  const bool am = in.literal("AM");
  if (!am && !in.literal("PM")) return std::nullopt;
  if (!in.at_end()) return std::nullopt;

  // Month and day are left to ymd.ok(), which knows the length of each month and leap years:
  // 2/29/2023 is refused there.
  if (*year < 1 || *hour < 1 || *hour > 12 || *minute > 59 || *second > 59) return std::nullopt;
  const date::year_month_day ymd{date::year{*year}, date::month{static_cast<unsigned>(*month)},
                                 date::day{static_cast<unsigned>(*day)}};
  if (!ymd.ok()) return std::nullopt;
  // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 12 PM gives 12 and
  // 8 PM gives 20.
  const int hour24 = *hour % 12 + (am ? 0 : 12);
  return SysSeconds{date::sys_days{ymd}} + std::chrono::hours{hour24} +
         std::chrono::minutes{*minute} + std::chrono::seconds{*second};
}

}  // namespace eng
