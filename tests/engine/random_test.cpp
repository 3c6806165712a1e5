// Seeded random numbers: every range keeps to its ends (and reaches them where it should),
// the colours are proper HSV, and a seed replays the same game.
#include "engine/services/std_random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace eng {
namespace {

TEST(StdRandom, IntsStayBelowTheExclusiveEndAndReachEveryValue) {
  StdRandom random(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = random.range_int(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-3, -2, -1, 0, 1, 2, 3}));
}

TEST(StdRandom, EmptyOrReversedIntRangeGivesMin) {
  StdRandom random(7);
  const std::pair<int, int> kRanges[] = {{5, 5}, {5, 4}, {5, -100}, {INT_MAX, INT_MIN}, {0, 0}};
  for (auto [min, max] : kRanges) EXPECT_EQ(random.range_int(min, max), min) << min << ".." << max;
}

TEST(StdRandom, WidestIntRangeDoesNotOverflow) {
  StdRandom random(7);
  bool negative = false, positive = false;
  for (int i = 0; i < 200; ++i) {
    const int v = random.range_int(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(StdRandom, FloatsStayInsideTheEndsInEitherOrder) {
  StdRandom random(11);
  const std::pair<float, float> kRanges[] = {{0.f, 1.f}, {-2.5f, 2.5f}, {10.f, 3.f}, {1e-6f, 2e-6f}};
  for (auto [a, b] : kRanges) {
    const float lo = std::min(a, b), hi = std::max(a, b);
    float least = hi, most = lo;
    for (int i = 0; i < 5000; ++i) {
      const float v = random.range_float(a, b);
      ASSERT_GE(v, lo) << a << ".." << b;
      ASSERT_LE(v, hi) << a << ".." << b;
      least = std::min(least, v);
      most = std::max(most, v);
    }
    // Spread over the whole range, not bunched at one end.
    EXPECT_LT(least, lo + (hi - lo) * 0.01f);
    EXPECT_GT(most, hi - (hi - lo) * 0.01f);
  }
  EXPECT_EQ(random.range_float(4.f, 4.f), 4.f);
}

struct HsvCase {
  float h, s, v;
  Color rgb;
};

TEST(HsvToRgb, PrimariesGreysAndWrap) {
  const HsvCase kCases[] = {
      {0.f, 1.f, 1.f, {1, 0, 0, 1}},          {1.f / 6, 1.f, 1.f, {1, 1, 0, 1}},
      {1.f / 3, 1.f, 1.f, {0, 1, 0, 1}},      {0.5f, 1.f, 1.f, {0, 1, 1, 1}},
      {2.f / 3, 1.f, 1.f, {0, 0, 1, 1}},      {5.f / 6, 1.f, 1.f, {1, 0, 1, 1}},
      {1.f, 1.f, 1.f, {1, 0, 0, 1}},          // hue 1 wraps to red
      {0.25f, 0.f, 0.6f, {0.6f, 0.6f, 0.6f, 1}},  // no saturation: grey
      {0.7f, 0.8f, 0.f, {0, 0, 0, 1}},        // no value: black
      {0.f, 0.5f, 1.f, {1, 0.5f, 0.5f, 1}},   // pale red
      {1.f / 12, 1.f, 1.f, {1, 0.5f, 0, 1}},  // orange, inside a sector
  };
  for (const auto& c : kCases) {
    const Color got = hsv_to_rgb(c.h, c.s, c.v);
    EXPECT_NEAR(got.r, c.rgb.r, 1e-5) << c.h << "," << c.s << "," << c.v;
    EXPECT_NEAR(got.g, c.rgb.g, 1e-5) << c.h << "," << c.s << "," << c.v;
    EXPECT_NEAR(got.b, c.rgb.b, 1e-5) << c.h << "," << c.s << "," << c.v;
    EXPECT_EQ(got.a, 1.f);
  }
}

TEST(StdRandom, ColoursAreOpaqueAndVaried) {
  StdRandom random(3);
  int red_most = 0, green_most = 0, blue_most = 0;
  for (int i = 0; i < 600; ++i) {
    const Color c = random.color();
    for (float channel : {c.r, c.g, c.b}) {
      ASSERT_GE(channel, 0.f);
      ASSERT_LE(channel, 1.f);
    }
    ASSERT_EQ(c.a, 1.f);
    if (c.r > c.g && c.r > c.b) ++red_most;
    if (c.g > c.r && c.g > c.b) ++green_most;
    if (c.b > c.r && c.b > c.g) ++blue_most;
  }
  EXPECT_GT(red_most, 100);
  EXPECT_GT(green_most, 100);
  EXPECT_GT(blue_most, 100);
}

// A mix of every kind of draw, as a game makes them.
std::vector<double> session(StdRandom& random) {
  std::vector<double> out;
  for (int i = 0; i < 50; ++i) {
    out.push_back(random.range_int(0, 1000));
    out.push_back(random.range_float(-1, 1));
    const Color c = random.color();
    out.insert(out.end(), {c.r, c.g, c.b});
  }
  return out;
}

TEST(StdRandom, SameSeedSameSessionOtherSeedOtherSession) {
  StdRandom a(42), b(42), c(43);
  EXPECT_EQ(a.seed(), 42u);
  const auto first = session(a);
  EXPECT_EQ(first, session(b));
  EXPECT_NE(first, session(c));
}

TEST(StdRandom, SeededDoublesAreIndependentOfTheMainSequence) {
  StdRandom a(1), b(99);
  auto from_a = a.seeded_doubles(5);
  session(b);  // b's own draws must not touch its seeded generator
  auto from_b = b.seeded_doubles(5);
  double sum = 0;
  for (int i = 0; i < 10000; ++i) {
    const double x = from_a();
    ASSERT_EQ(x, from_b());
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
    sum += x;
  }
  EXPECT_NEAR(sum / 10000, 0.5, 0.02);
  // And drawing from a seeded generator leaves the main sequence alone.
  StdRandom fresh(1);
  EXPECT_EQ(session(a), session(fresh));
  EXPECT_NE(a.seeded_doubles(5)(), a.seeded_doubles(6)());
}

}  // namespace
}  // namespace eng
