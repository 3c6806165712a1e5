// Tween results held to a table recorded from an earlier build of the tween manager: the
// eased progress of every curve at fixed points, and what each kind of tween drove after
// every step (every kind, every ease through the step, loops, yoyos, delays, snapping, odd
// step lengths, zero durations), then how often its callbacks ran. A faster step must drive
// the same values (within 1e-6, relative to values past 1) and run the same callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/tween/easing.h"
#include "tests/engine/tween_results.h"

namespace eng {
namespace {

// Points along 0..1 (and past its ends) where every curve is compared.
constexpr float kEasePoints[] = {-0.5f, 0.0f,   0.001f,  0.0625f, 0.125f, 0.1875f, 0.25f, 0.3125f,
                                 0.333f, 0.375f, 0.4375f, 0.5f,    0.5625f, 0.625f, 0.6875f, 0.75f,
                                 0.8125f, 0.875f, 0.9375f, 0.999f, 1.0f,    1.5f};

struct EaseRow {
  std::string_view ease;
  std::vector<float> values;  // at kEasePoints
};
struct CaseRow {
  std::string_view name;
  std::vector<float> values;  // what tween_results::run gives
};

#include "tests/engine/tween_results_table.inc"

bool near(float expected, float actual) {
  return std::fabs(expected - actual) <= 1e-6f * std::max(1.0f, std::fabs(expected));
}

TEST(TweenResults, EveryCurveGivesItsRecordedValues) {
  ASSERT_EQ(std::size(kEaseTable), static_cast<size_t>(kEaseCount));
  for (int e = 0; e < kEaseCount; ++e) {
    const Ease ease = static_cast<Ease>(e);
    const EaseRow& row = kEaseTable[e];
    ASSERT_EQ(row.ease, ease_name(ease));
    ASSERT_EQ(row.values.size(), std::size(kEasePoints));
    for (size_t i = 0; i < row.values.size(); ++i)
      EXPECT_PRED2(near, row.values[i], eng::ease(ease, kEasePoints[i])) << row.ease << " at " << kEasePoints[i];
  }
}

// The sine curves come from a polynomial, not from cosf and sinf: it stays within a float's
// step at 1 of the library's curves everywhere along 0..1, not only at the table's points.
TEST(TweenResults, SineCurvesFollowTheLibrarysSineAndCosine) {
  const float pi = static_cast<float>(M_PI);
  float worst = 0;
  for (int i = 1; i < 200000; ++i) {
    const float t = static_cast<float>(i) / 200000.0f;
    worst = std::max({worst, std::fabs(eng::ease(Ease::InSine, t) - (1.0f - std::cos(t * pi / 2))),
                      std::fabs(eng::ease(Ease::OutSine, t) - std::sin(t * pi / 2)),
                      std::fabs(eng::ease(Ease::InOutSine, t) - (-0.5f * (std::cos(t * pi) - 1)))});
  }
  EXPECT_LE(worst, 1.2e-7f);
}

TEST(TweenResults, EveryKindOfTweenDrivesItsRecordedValues) {
  const std::vector<tween_results::Case> cases = tween_results::cases();
  ASSERT_EQ(cases.size(), std::size(kCaseTable));
  for (size_t c = 0; c < cases.size(); ++c) {
    const CaseRow& row = kCaseTable[c];
    SCOPED_TRACE(std::string(row.name));
    ASSERT_EQ(row.name, cases[c].name);
    const std::vector<float> got = tween_results::run(cases[c]);
    ASSERT_EQ(got.size(), row.values.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_PRED2(near, row.values[i], got[i]) << "at " << i;
  }
}

}  // namespace
}  // namespace eng
