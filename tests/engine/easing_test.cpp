// Easing curves: exact end points for every curve, the names scenes use, and the shapes of
// the curve families (which also catches a table entry in the wrong place).
#include "engine/tween/easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace eng {
namespace {

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Going through the enum by number takes in a newly added curve without a change here, provided
  // the values run from 0 to kEaseCount - 1 without gaps.
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(ease_name(e)));
    // Exact comparison is intended: a finished tween must land on its target, not a rounding error
    // away from it.
    EXPECT_EQ(ease(e, 0.0f), 0.0f);
    EXPECT_EQ(ease(e, 1.0f), 1.0f);
    // Outside 0..1 (and not a number) the ends hold.
    EXPECT_EQ(ease(e, -0.5f), 0.0f);
    EXPECT_EQ(ease(e, 3.0f), 1.0f);
    // NaN compares false with everything, so range checks such as t <= 0 or t >= 1 alone would let
    // it through.
    EXPECT_EQ(ease(e, std::nanf("")), 0.0f);
  }
}

TEST(Easing, KnownMidpoints) {
  struct Case {
    Ease e;
    float t, expected;
  };
  // Expected values come from the closed formulas. InExpo at 0.25 is 2^(10 * (0.25 - 1)) = 2^-7.5,
  // and InCirc at 0.5 is 1 - sqrt(1 - 0.25). OutBounce first touches 1 at t = 1 / 2.75, where its
  // first arc ends.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},       {Ease::OutQuad, 0.5f, 0.75f},    {Ease::InQuad, 0.5f, 0.25f},
      {Ease::InCubic, 0.5f, 0.125f},    {Ease::InQuart, 0.5f, 0.0625f},  {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},                      {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
      {Ease::InExpo, 0.25f, std::pow(2.0f, -7.5f)},                      {Ease::OutBounce, 1 / 2.75f, 1.0f},
      {Ease::InOutQuad, 0.5f, 0.5f},    {Ease::InOutBack, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ease_name(c.e)) + " at " + std::to_string(c.t));
    EXPECT_NEAR(ease(c.e, c.t), c.expected, 1e-5f);
  }
}

// Each family's Out curve mirrors its In curve, and InOut runs In at double speed for the
// first half.
TEST(Easing, FamiliesMirrorTheirInCurve) {
  struct Family {
    Ease in, out, in_out;
    bool in_out_is_scaled_in;  // Back and Elastic use a different constant for InOut
  };
  const Family families[] = {
      {Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
      {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
      {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
      {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
      {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true},
      {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
      {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true},
      {Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
      {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(std::string(ease_name(f.in)));
    // The ends are left out because they are tested exactly elsewhere. The limit is 0.99 rather
    // than 1 because adding 0.05 repeatedly gathers rounding error and could give an extra sample
    // just below 1.
    for (float t = 0.05f; t < 0.99f; t += 0.05f) {
      // For Quad at t = 0.25 this is 1 - 0.75 * 0.75 = 0.4375.
      EXPECT_NEAR(ease(f.out, t), 1.0f - ease(f.in, 1.0f - t), 1e-4f) << "t=" << t;
      if (f.in_out_is_scaled_in && t < 0.5f) {
        // For Quad at t = 0.25 this is InQuad(0.5) / 2 = 0.125.
        EXPECT_NEAR(ease(f.in_out, t), ease(f.in, 2 * t) / 2, 1e-4f) << "t=" << t;
      }
    }
  }
}

TEST(Easing, BackAndElasticLeaveTheUnitRange) {
  float out_back_max = 0, in_back_min = 0, out_elastic_max = 0, in_elastic_min = 0;
  // Steps of 0.01 are fine enough to come close to the peak of Back, which the narrow bounds below
  // rely on.
  for (float t = 0.01f; t < 1.0f; t += 0.01f) {
    out_back_max = std::max(out_back_max, ease(Ease::OutBack, t));
    in_back_min = std::min(in_back_min, ease(Ease::InBack, t));
    out_elastic_max = std::max(out_elastic_max, ease(Ease::OutElastic, t));
    in_elastic_min = std::min(in_elastic_min, ease(Ease::InElastic, t));
  }
  EXPECT_GT(out_back_max, 1.09f);  // the classic 10% overshoot
  EXPECT_LT(out_back_max, 1.11f);
  EXPECT_LT(in_back_min, -0.09f);
  // For Elastic only leaving the range is required, so its amplitude may change without failing
  // here.
  EXPECT_GT(out_elastic_max, 1.0f);
  EXPECT_LT(in_elastic_min, 0.0f);
}

TEST(Easing, PlainCurvesStayInRangeAndNeverGoBack) {
  // Back and Elastic are absent because they leave 0..1, and Bounce because it falls back between
  // its bounces.
  const Ease plain[] = {Ease::Linear,   Ease::InSine,   Ease::OutSine,  Ease::InOutSine,  Ease::InQuad,
                        Ease::OutQuad,  Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,  Ease::InOutCubic,
                        Ease::InQuart,  Ease::OutQuart, Ease::InOutQuart, Ease::InQuint, Ease::OutQuint,
                        Ease::InOutQuint, Ease::InExpo, Ease::OutExpo,  Ease::InOutExpo, Ease::InCirc,
                        Ease::OutCirc,  Ease::InOutCirc};
  for (Ease e : plain) {
    SCOPED_TRACE(std::string(ease_name(e)));
    float prev = 0;
    for (int i = 1; i <= 100; ++i) {
      // Dividing a whole number avoids accumulated error, so the last sample is exactly 1.
      const float v = ease(e, i / 100.0f);
      // The small slack allows for rounding on flat stretches; the upper bound has none.
      EXPECT_GE(v, prev - 1e-6f);
      EXPECT_LE(v, 1.0f);
      prev = v;
    }
  }
}

TEST(Easing, NamesRoundTripAndIgnoreCase) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = static_cast<Ease>(i);
    Ease parsed = Ease::Linear;
    ASSERT_TRUE(parse_ease(ease_name(e), parsed)) << ease_name(e);
    EXPECT_EQ(parsed, e);
  }
  struct Case {
    const char* text;
    bool ok;
    Ease expected;
  };
  const Case cases[] = {
      {"OutQuad", true, Ease::OutQuad}, {"outQuad", true, Ease::OutQuad},   {"OUTQUAD", true, Ease::OutQuad},
      {"Linear", true, Ease::Linear},   {"linear", true, Ease::Linear},     {"inOutBounce", true, Ease::InOutBounce},
      {"", false, Ease::Linear},        {"Quad", false, Ease::Linear},      {"OutQuadd", false, Ease::Linear},
      {"Out Quad", false, Ease::Linear}, {"easeOutQuad", false, Ease::Linear},
  };
  // After a refused name the output is not checked, so callers cannot rely on this test for what
  // it then holds.
  for (const Case& c : cases) {
    Ease out = Ease::Linear;
    EXPECT_EQ(parse_ease(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.expected) << c.text;
    }
  }
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

}  // namespace
}  // namespace eng
