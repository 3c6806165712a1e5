// Erasable layer maths: progress rounding and end points, the running count of removed
// pixels, brush shape, how strokes join and clip, the dirty rectangle and bad pictures.
#include "engine/mask/scratch_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace eng {
namespace {

using AlphaAt = std::function<uint8_t(int x, int y)>;

// A grey picture whose alpha comes from `alpha`.
std::vector<uint8_t> picture(int w, int h, const AlphaAt& alpha) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = 200, p[1] = 150, p[2] = 100, p[3] = alpha(x, y);
    }
  return rgba;
}

std::vector<uint8_t> opaque(int w, int h) {
  return picture(w, h, [](int, int) { return uint8_t{255}; });
}

uint8_t coverage_at(const ScratchSurface& s, int x, int y) {
  return s.coverage()[static_cast<size_t>(y) * s.width() + x];
}

// The output is the picture with its alpha scaled by coverage, everywhere.
void expect_output_follows_coverage(ScratchSurface& s, const std::vector<uint8_t>& rgba) {
  const uint8_t* pixels = s.pixels();
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      const size_t i = static_cast<size_t>(y) * s.width() + x;
      const uint8_t* out = pixels + static_cast<size_t>(y) * s.pitch() + x * 4;
      const long expected_alpha = std::lround(rgba[i * 4 + 3] * s.coverage()[i] / 255.0);
      ASSERT_EQ(out[3], expected_alpha) << "alpha at " << x << "," << y;
      ASSERT_EQ(0, std::memcmp(out, &rgba[i * 4], 3)) << "colour at " << x << "," << y;
    }
}

// Puts the surface in `mode` from its starting state, with the brush scale the mask
// component uses for that mode.
void start(ScratchSurface& s, ScratchMode mode) {
  s.set_mode(mode);
  s.set_brush_scale(mode == ScratchMode::erase ? 0.9f : 1.0f);
  if (mode == ScratchMode::erase)
    s.reset_whole();
  else
    s.reset_removed();
}

// One drag per row, rows `step` apart from y0 to y1 (both included), each from x_left(y) to
// x_right(y).
void sweep(ScratchSurface& s, float y0, float y1, float step,
           const std::function<std::pair<float, float>(float y)>& span) {
  for (float y = y0;; y = std::min(y + step, y1)) {
    const auto [left, right] = span(y);
    s.begin_stroke();
    s.stroke_to({left, y});
    s.stroke_to({right, y});
    if (y >= y1) break;
  }
}

const char* mode_name(ScratchMode mode) { return mode == ScratchMode::erase ? "erase" : "restore"; }

// ---- progress ------------------------------------------------------------------------------

// 2550 counted pixels in two blocks far apart; the left block gets brushed. The share done is
// then exactly left / 2550, which lands either side of a rounding boundary.
struct RoundingCase {
  int left_w, left_h, right_w, right_h;
  int expected_steps;  // progress in 1/255ths
};

TEST(ScratchSurfaceProgress, RoundsToTheNearest255thAndIsExactAtTheEnds) {
  const RoundingCase cases[] = {
      {53, 48, 3, 2, 254},  // 2544 / 2550 = 254.4 / 255: not yet done
      {67, 38, 2, 2, 255},  // 2546 / 2550 = 254.6 / 255: done
      {2, 2, 67, 38, 0},    // 4 / 2550 = 0.4 / 255: still nothing
      {3, 2, 53, 48, 1},    // 6 / 2550 = 0.6 / 255: one step
  };
  constexpr int kW = 200, kH = 60;
  for (const RoundingCase& c : cases) {
    const auto rgba = picture(kW, kH, [&](int x, int y) {
      const bool left = x < c.left_w && y < c.left_h;
      const bool right = x >= kW - c.right_w && y < c.right_h;
      return uint8_t{left || right ? uint8_t{255} : uint8_t{0}};
    });
    for (ScratchMode mode : {ScratchMode::erase, ScratchMode::restore}) {
      SCOPED_TRACE(std::to_string(c.left_w * c.left_h) + " brushed, " + mode_name(mode));
      ScratchSurface s(kW, kH, rgba, 6);
      start(s, mode);
      ASSERT_EQ(s.counted_pixels(), 2550);
      sweep(s, 0.5f, c.left_h - 0.5f, 1, [&](float) { return std::pair{0.5f, c.left_w - 0.5f}; });
      const int64_t brushed = c.left_w * c.left_h;
      ASSERT_EQ(s.removed_pixels(), mode == ScratchMode::erase ? brushed : 2550 - brushed)
          << "the brush should cover the left block and nothing of the right one";
      s.measure();
      EXPECT_EQ(s.progress(), static_cast<float>(c.expected_steps) / 255.0f);
      if (c.expected_steps == 255) {
        EXPECT_EQ(s.progress(), 1.0f);
      } else {
        EXPECT_LT(s.progress(), 1.0f);
      }
      if (c.expected_steps == 0) {
        EXPECT_EQ(s.progress(), 0.0f);
      }
    }
  }
}

// Brushing the whole counted area finishes the layer in either mode; a layer with margins
// below the alpha cut-off finishes without the margins being touched.
TEST(ScratchSurfaceProgress, BrushingTheCountedAreaReachesExactlyOne) {
  constexpr int kW = 96, kH = 72;
  constexpr float kRadius = 8, kCx = kW / 2.0f, kCy = kH / 2.0f, kRx = 40, kRy = 30;
  const auto full = opaque(kW, kH);
  // An oval face in a faint frame that does not count.
  const auto oval = picture(kW, kH, [&](int x, int y) {
    const float u = (x + 0.5f - kCx) / kRx, v = (y + 0.5f - kCy) / kRy;
    return uint8_t{u * u + v * v <= 1 ? uint8_t{255} : uint8_t{ScratchSurface::kCountedAlpha - 1}};
  });

  for (ScratchMode mode : {ScratchMode::erase, ScratchMode::restore}) {
    SCOPED_TRACE(mode_name(mode));
    {
      SCOPED_TRACE("whole picture, drags running off both sides");
      ScratchSurface s(kW, kH, full, kRadius);
      start(s, mode);
      EXPECT_EQ(s.progress(), 0.0f);
      sweep(s, 0.5f, kH - 0.5f, kRadius / 2, [](float) { return std::pair{-20.0f, kW + 20.0f}; });
      s.measure();
      EXPECT_EQ(s.progress(), 1.0f);
      EXPECT_EQ(s.removed_pixels(), mode == ScratchMode::erase ? s.counted_pixels() : 0);
    }
    {
      SCOPED_TRACE("oval with margins, drags inside the oval only");
      ScratchSurface s(kW, kH, oval, kRadius);
      start(s, mode);
      EXPECT_EQ(s.progress(), 0.0f);
      sweep(s, kCy - kRy, kCy + kRy, kRadius / 2, [&](float y) {
        const float v = (y - kCy) / kRy;
        const float half = kRx * std::sqrt(std::max(0.0f, 1 - v * v));
        return std::pair{kCx - half, kCx + half};
      });
      s.measure();
      EXPECT_EQ(s.progress(), 1.0f);
      const uint8_t untouched = mode == ScratchMode::erase ? 255 : 0;
      const std::pair<int, int> corners[] = {{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}};
      for (auto [x, y] : corners)
        EXPECT_EQ(coverage_at(s, x, y), untouched) << "corner " << x << "," << y;
    }
  }
}

TEST(ScratchSurfaceProgress, ChangesOnlyWhenMeasuredAndTouchedMeansChanged) {
  ScratchSurface s(64, 64, opaque(64, 64), 10);
  EXPECT_FALSE(s.touched_since_measure());
  s.begin_stroke();
  s.stroke_to({10, 32});
  s.stroke_to({54, 32});
  EXPECT_TRUE(s.touched_since_measure());
  EXPECT_EQ(s.progress(), 0.0f) << "progress moved before measure()";
  s.measure();
  const float after_drag = s.progress();
  EXPECT_GT(after_drag, 0.0f);
  EXPECT_FALSE(s.touched_since_measure());

  // Rubbing the same line again changes nothing, so nothing needs measuring.
  s.begin_stroke();
  s.stroke_to({10, 32});
  s.stroke_to({54, 32});
  EXPECT_FALSE(s.touched_since_measure());

  // Restore mode reads the same coverage the other way round.
  s.set_mode(ScratchMode::restore);
  EXPECT_EQ(s.progress(), static_cast<float>(255 - std::lround(after_drag * 255)) / 255.0f);
  s.reset_whole();
  EXPECT_EQ(s.progress(), 1.0f);
  s.set_mode(ScratchMode::erase);
  EXPECT_EQ(s.progress(), 0.0f);
}

// ---- pictures that cannot be finished ------------------------------------------------------

struct EmptyCase {
  const char* name;
  int w, h;
  std::vector<uint8_t> rgba;
};

TEST(ScratchSurfaceProgress, LayerWithNothingCountedStaysAtZero) {
  const EmptyCase cases[] = {
      {"fully transparent", 20, 20, picture(20, 20, [](int, int) { return uint8_t{0}; })},
      {"alpha just below the cut-off", 20, 20,
       picture(20, 20, [](int, int) { return uint8_t{ScratchSurface::kCountedAlpha - 1}; })},
      {"data shorter than the size", 20, 20, std::vector<uint8_t>(20 * 19 * 4, 255)},
      {"negative size", -4, 4, {}},
      {"no pixels", 0, 0, {}},
  };
  for (const EmptyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchSurface s(c.w, c.h, c.rgba, 5);
    EXPECT_EQ(s.counted_pixels(), 0);
    for (ScratchMode mode : {ScratchMode::erase, ScratchMode::restore}) {
      start(s, mode);
      s.begin_stroke();
      s.stroke_to({-5, -5});
      s.stroke_to({25, 25});
      s.measure();
      EXPECT_EQ(s.progress(), 0.0f) << mode_name(mode);
    }
  }
}

TEST(ScratchSurfaceProgress, AlphaAtTheCutOffCounts) {
  const auto rgba = picture(4, 1, [](int x, int) {
    const uint8_t alphas[] = {0, ScratchSurface::kCountedAlpha - 1, ScratchSurface::kCountedAlpha, 255};
    return alphas[x];
  });
  ScratchSurface s(4, 1, rgba, 3);
  EXPECT_EQ(s.counted_pixels(), 2);
}

// ---- the running count ---------------------------------------------------------------------

TEST(ScratchSurfaceCount, RunningCountEqualsFullRecountAfterRandomStrokes) {
  constexpr int kW = 120, kH = 90;
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  // Random alpha with a transparent band so plenty of pixels do not count.
  const auto rgba = picture(kW, kH, [&](int x, int) { return uint8_t(x > 90 && x < 100 ? 0 : byte(rng)); });
  ScratchSurface s(kW, kH, rgba, 9);

  std::uniform_real_distribution<float> px(-40, kW + 40), py(-40, kH + 40);
  std::uniform_int_distribution<int> points(1, 8), coin(0, 3);
  const float scales[] = {0.9f, 1.0f, 0.4f, 1.7f};
  for (int stroke = 0; stroke < 300; ++stroke) {
    s.set_mode(coin(rng) < 2 ? ScratchMode::erase : ScratchMode::restore);
    s.set_brush_scale(scales[coin(rng)]);
    s.begin_stroke();
    for (int i = points(rng); i > 0; --i) {
      if (coin(rng) == 0) s.new_stroke();
      s.stroke_to({px(rng), py(rng)});
    }
    if (stroke == 150) s.reset_removed();
    ASSERT_EQ(s.removed_pixels(), s.full_recount()) << "after stroke " << stroke;
  }

  int64_t removed = 0;
  for (size_t i = 0; i < s.coverage().size(); ++i)
    removed += rgba[i * 4 + 3] >= ScratchSurface::kCountedAlpha && s.coverage()[i] < ScratchSurface::kRemovedBelow;
  EXPECT_EQ(s.full_recount(), removed);
  EXPECT_GT(removed, 0);
  EXPECT_LT(removed, s.counted_pixels());
  expect_output_follows_coverage(s, rgba);
}

// Strokes take a shortcut over each row's longest run of opaque, counted pixels. Rows here mix
// such runs of every length (down to a few pixels, next to a half-transparent pixel or a
// transparent hole), and hiding pixels in the middle moves the runs: the coverage must be the
// same as on a fully opaque twin given the same strokes, the count must match a recount and
// the output must follow the coverage.
TEST(ScratchSurfaceCount, SolidRunsOfTheRowGiveTheSameResultAsThePictureInFull) {
  constexpr int kW = 160, kH = 70;
  const auto rgba = picture(kW, kH, [](int x, int y) {
    if (y % 7 == 3) return uint8_t{255};                     // whole rows opaque
    if ((x + 3 * y) % 41 == 0) return uint8_t{0};            // holes
    if ((x * 7 + y) % 53 < 2) return uint8_t{200};           // nearly opaque, counted
    if (x > 120 && x < 125 + y % 9) return uint8_t{30};      // faint, not counted
    return uint8_t(x < 4 || x > kW - 5 ? 90 : 255);
  });
  std::vector<uint8_t> hidden(static_cast<size_t>(kW) * kH, 1);
  for (int y = 20; y < 40; ++y)
    for (int x = 50 + y; x < 70 + y; ++x) hidden[static_cast<size_t>(y) * kW + x] = 0;

  ScratchSurface s(kW, kH, rgba, 11);
  ScratchSurface twin(kW, kH, opaque(kW, kH), 11);
  // The same picture given a band of rows at a time finds the same runs.
  ScratchSurface banded(kW, kH, 11);
  for (int y = 0; y < kH; y += 9) {
    const int rows = std::min(9, kH - y);
    banded.load_rows(y, rows, &rgba[static_cast<size_t>(y) * kW * 4], nullptr);
  }
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> px(-20, kW + 20), py(-20, kH + 20);
  std::uniform_int_distribution<int> points(1, 6), coin(0, 3);
  const float scales[] = {0.9f, 1.0f, 0.5f, 2.2f};
  for (int stroke = 0; stroke < 200; ++stroke) {
    if (stroke == 60) s.set_visible(hidden), banded.set_visible(hidden);
    if (stroke == 140) s.set_visible({}), banded.set_visible({});
    const ScratchMode mode = coin(rng) < 2 ? ScratchMode::erase : ScratchMode::restore;
    const float scale = scales[coin(rng)];
    for (ScratchSurface* t : {&s, &twin, &banded}) t->set_mode(mode), t->set_brush_scale(scale), t->begin_stroke();
    for (int i = points(rng); i > 0; --i) {
      const Vec2 p{px(rng), py(rng)};
      for (ScratchSurface* t : {&s, &twin, &banded}) t->stroke_to(p);
    }
    ASSERT_EQ(s.removed_pixels(), s.full_recount()) << "after stroke " << stroke;
    ASSERT_EQ(banded.removed_pixels(), s.removed_pixels()) << "after stroke " << stroke;
    ASSERT_TRUE(std::equal(s.coverage().begin(), s.coverage().end(), banded.coverage().begin()))
        << "after stroke " << stroke;
    ASSERT_TRUE(std::equal(s.coverage().begin(), s.coverage().end(), twin.coverage().begin()))
        << "after stroke " << stroke;
  }
  EXPECT_GT(s.removed_pixels(), 0);
  EXPECT_LT(s.removed_pixels(), s.counted_pixels());
  expect_output_follows_coverage(s, rgba);
  expect_output_follows_coverage(banded, rgba);
}

// ---- brush shape ---------------------------------------------------------------------------

struct BrushCase {
  ScratchMode mode;
  float scale;
};

TEST(ScratchSurfaceBrush, StampHasAHardCoreASoftRimAndFollowsTheScale) {
  constexpr int kSize = 101;
  constexpr float kRadius = 20;
  for (const BrushCase c : {BrushCase{ScratchMode::erase, 1}, BrushCase{ScratchMode::erase, 0.9f},
                            BrushCase{ScratchMode::erase, 0.5f}, BrushCase{ScratchMode::restore, 1}}) {
    SCOPED_TRACE(std::string(mode_name(c.mode)) + " scale " + std::to_string(c.scale));
    ScratchSurface s(kSize, kSize, opaque(kSize, kSize), kRadius);
    s.set_mode(c.mode);
    if (c.mode == ScratchMode::restore) s.reset_removed();
    s.set_brush_scale(c.scale);
    const float r = kRadius * c.scale;
    EXPECT_FLOAT_EQ(s.brush_radius(), r);
    s.begin_stroke();
    s.stroke_to({50.5f, 50.5f});

    // Strength as brushed: 255 in the core, 0 beyond the radius.
    auto strength = [&](int x) {
      const uint8_t v = coverage_at(s, x, 50);
      return c.mode == ScratchMode::erase ? 255 - v : v;
    };
    bool soft = false;
    for (int x = 0; x < kSize; ++x) {
      const float d = std::abs(x - 50.0f);
      if (d <= 0.65f * r) {
        EXPECT_EQ(strength(x), 255) << "core at " << x;
      } else if (d >= r) {
        EXPECT_EQ(strength(x), 0) << "outside the radius at " << x;
      }
      soft = soft || (strength(x) > 0 && strength(x) < 255);
    }
    EXPECT_TRUE(soft) << "no partly brushed pixels on the rim";
  }
}

// ---- strokes -------------------------------------------------------------------------------

// A drag down the left edge, something in between, then a drag up the right edge.
struct JoinCase {
  const char* name;
  std::function<void(ScratchSurface&)> in_between;
  bool joined;
};

TEST(ScratchSurfaceStroke, OnlyPointsOfOneStrokeAreJoined) {
  const JoinCase cases[] = {
      {"nothing", [](ScratchSurface&) {}, true},
      {"new_stroke", [](ScratchSurface& s) { s.new_stroke(); }, false},
      {"begin_stroke", [](ScratchSurface& s) { s.begin_stroke(); }, false},
      {"a point that is not a number",
       [](ScratchSurface& s) { s.stroke_to({std::numeric_limits<float>::quiet_NaN(), 30}); }, false},
      {"a point far beyond any screen", [](ScratchSurface& s) { s.stroke_to({1e30f, 30}); }, false},
  };
  constexpr int kW = 200, kH = 50;
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchSurface s(kW, kH, opaque(kW, kH), 6);
    s.begin_stroke();
    s.stroke_to({5, 10});
    s.stroke_to({5, 40});
    c.in_between(s);
    s.stroke_to({195, 40});
    s.stroke_to({195, 10});
    int touched = 0;
    for (int y = 0; y < kH; ++y) touched += coverage_at(s, kW / 2, y) != 255;
    if (c.joined)
      EXPECT_GT(touched, 0) << "the two drags should be one line";
    else
      EXPECT_EQ(touched, 0) << "the middle column was brushed";
  }
}

// Fast drags leave no gaps, and slow ones still stamp once the distance adds up.
TEST(ScratchSurfaceStroke, DragsLeaveNoGapsWhateverTheirSpeed) {
  constexpr int kW = 200, kH = 30, kRow = 15;
  constexpr float kRadius = 6;
  for (float step : {400.0f, 37.0f, 1.0f, 0.1f}) {
    SCOPED_TRACE("points " + std::to_string(step) + " px apart");
    ScratchSurface s(kW, kH, opaque(kW, kH), kRadius);
    s.begin_stroke();
    for (float x = -30; x < kW + 30 + step; x += step) s.stroke_to({x, kRow + 0.5f});
    for (int x = 0; x < kW; ++x) ASSERT_EQ(coverage_at(s, x, kRow), 0) << "gap at " << x;
    for (int x = 0; x < kW; ++x) {
      ASSERT_EQ(coverage_at(s, x, kRow - 7), 255) << "brushed too far up at " << x;
      ASSERT_EQ(coverage_at(s, x, kRow + 7), 255) << "brushed too far down at " << x;
    }
  }
}

TEST(ScratchSurfaceStroke, LineCrossingFromFarOutsideBrushesTheInside) {
  constexpr int kSize = 64;
  ScratchSurface s(kSize, kSize, opaque(kSize, kSize), 4);
  s.begin_stroke();
  s.stroke_to({-5000, -5000});
  s.stroke_to({kSize + 5000.0f, kSize + 5000.0f});
  for (int i = 0; i < kSize; ++i) EXPECT_EQ(coverage_at(s, i, i), 0) << "diagonal at " << i;
  EXPECT_EQ(coverage_at(s, kSize - 1, 0), 255);
  EXPECT_EQ(coverage_at(s, 0, kSize - 1), 255);
}

// ---- dirty rectangle -----------------------------------------------------------------------

// The bounding box of the pixels whose coverage differs.
RectI changed_box(std::span<const uint8_t> before, std::span<const uint8_t> after, int w) {
  int x0 = w, y0 = INT32_MAX, x1 = -1, y1 = -1;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  return x1 < 0 ? RectI{} : RectI{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

struct DirtyCase {
  const char* name;
  std::vector<Vec2> stamps;   // each one its own stroke
  std::vector<Vec2> earlier = {};  // brushed and taken before, so some pixels are already done
};

TEST(ScratchSurfaceDirty, CoversExactlyTheChangedPixelsAndEmptiesWhenTaken) {
  constexpr int kW = 80, kH = 60;
  const DirtyCase cases[] = {
      {"middle", {{40, 30}}},
      {"top left corner, half outside", {{-3, -2}}},
      {"bottom right corner", {{kW - 0.5f, kH - 0.5f}}},
      {"two stamps far apart", {{10, 50}, {70, 8}}},
      {"outside, out of reach", {{-20, 30}, {40, kH + 20.0f}}},
      {"overlapping an earlier stamp", {{36, 31}}, {{30, 30}}},
      {"between two earlier stamps", {{40, 30}}, {{33, 30}, {47, 30}}},
  };
  for (const DirtyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rgba = opaque(kW, kH);
    ScratchSurface s(kW, kH, rgba, 7);
    EXPECT_EQ(s.take_dirty_rect(), (RectI{0, 0, kW, kH})) << "a new layer needs a full upload";
    EXPECT_TRUE(s.take_dirty_rect().empty()) << "idle take";
    for (Vec2 p : c.earlier) {
      s.begin_stroke();
      s.stroke_to(p);
    }
    s.take_dirty_rect();

    const std::vector<uint8_t> before(s.coverage().begin(), s.coverage().end());
    for (Vec2 p : c.stamps) {
      s.begin_stroke();
      s.stroke_to(p);
    }
    EXPECT_EQ(s.take_dirty_rect(), changed_box(before, s.coverage(), kW));
    EXPECT_TRUE(s.take_dirty_rect().empty()) << "idle take";
    // Taking the rectangle first, as the renderer does, leaves the pixels to show fresh.
    expect_output_follows_coverage(s, rgba);

    // The same stamps again change nothing.
    for (Vec2 p : c.stamps) {
      s.begin_stroke();
      s.stroke_to(p);
    }
    EXPECT_TRUE(s.take_dirty_rect().empty());
  }
}

TEST(ScratchSurfaceDirty, ResetsDirtyAndRedrawTheWholeLayer) {
  const auto rgba = picture(30, 20, [](int x, int y) { return uint8_t(x * 8 + y); });
  ScratchSurface s(30, 20, rgba, 4);
  s.take_dirty_rect();
  s.reset_removed();
  EXPECT_EQ(s.take_dirty_rect(), (RectI{0, 0, 30, 20}));
  expect_output_follows_coverage(s, rgba);
  s.reset_whole();
  EXPECT_EQ(s.take_dirty_rect(), (RectI{0, 0, 30, 20}));
  expect_output_follows_coverage(s, rgba);
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// ---- swept strokes against stamps ----------------------------------------------------------

// Dabs of the brush every `spacing` pixels along the path, as a stamping brush would lay them.
void stamp_along(ScratchSurface& s, const std::vector<Vec2>& path, float spacing) {
  s.stamp(path.front());
  for (size_t i = 1; i < path.size(); ++i) {
    const Vec2 a = path[i - 1], b = path[i];
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    for (float d = spacing; d < len; d += spacing) s.stamp(a + (b - a) * (d / len));
    s.stamp(b);
  }
}

// Distance from the pixel centre (x, y) to the nearest segment of the path.
float distance_to_path(const std::vector<Vec2>& path, int x, int y) {
  const Vec2 p{x + 0.5f, y + 0.5f};
  float best = std::numeric_limits<float>::max();
  for (size_t i = 1; i < path.size(); ++i) {
    const Vec2 a = path[i - 1], d = path[i] - a;
    const float len2 = d.x * d.x + d.y * d.y;
    const float t = len2 > 0 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2, 0.0f, 1.0f) : 0;
    const Vec2 q = a + d * t;
    best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
  }
  return best;
}

struct SweepCase {
  const char* name;
  float radius;
  std::vector<Vec2> path;
};

// A stroke covers what exact dabs laid closely (half a pixel apart) along the same path
// cover. The stroke sweeps each segment once: the band along the line summed exactly, the
// brush round the points from tables a quarter pixel apart, the core round the last point
// left alone. So every pixel's coverage is within what an eighth of a pixel moves the rim
// (the fall-off is steepest at about 1500 / radius levels a pixel), every pixel agrees on
// removed or not except on the rim, and the running count stays exact through both.
TEST(ScratchSurfaceSweep, SweptCoverageEqualsStampedCoverageWithinTheRim) {
  const SweepCase cases[] = {
      {"straight across, small brush", 8, {{-10, 40}, {50, 40}, {110, 40}, {170, 40}}},
      {"zig-zag, the game's brush", 30, {{40, 40}, {150, 120}, {40, 200}, {160, 220}}},
      {"back over itself", 20, {{30, 100}, {170, 100}, {60, 110}, {120, 30}}},
      {"short moves of a slow finger", 12, {{50, 50}, {51, 50.5f}, {52.5f, 51}, {54, 53}, {90, 140}}},
      {"diagonal off the corner", 16, {{-30, -30}, {100, 100}, {230, 260}}},
      {"a finger held still: zero-length moves", 10, {{60.3f, 60.7f}, {60.3f, 60.7f}, {60.3f, 60.7f}, {61, 61}}},
      {"straight down, then straight across", 14, {{100.25f, 10}, {100.25f, 200}, {20, 200}}},
      {"out of the layer and back", 18, {{150, 40}, {320, 60}, {300, 300}, {120, 230}, {-80, 120}, {40, 120}}},
      {"from far outside, across, far out again", 9, {{-5000, 130}, {5000, 135}}},
      {"a brush as big as the layer", 150, {{100, 120}, {130, 90}, {60, 150}}},
      {"a brush bigger than the layer", 300, {{100, 120}, {130, 90}}},
  };
  constexpr int kW = 200, kH = 240;
  for (const SweepCase& c : cases) {
    for (ScratchMode mode : {ScratchMode::erase, ScratchMode::restore}) {
      SCOPED_TRACE(std::string(c.name) + ", " + mode_name(mode));
      ScratchSurface swept(kW, kH, opaque(kW, kH), c.radius), stamped(kW, kH, opaque(kW, kH), c.radius);
      start(swept, mode);
      start(stamped, mode);
      swept.begin_stroke();
      for (Vec2 p : c.path) swept.stroke_to(p);
      stamp_along(stamped, c.path, 0.5f);
      ASSERT_EQ(swept.removed_pixels(), swept.full_recount());
      ASSERT_EQ(stamped.removed_pixels(), stamped.full_recount());

      const float r = swept.brush_radius();
      constexpr float kShift = 0.25f;  // a table's point is at most an eighth of a pixel off on each axis
      const int tolerance = static_cast<int>(1500 / r * kShift) + 2;
      const float rim_in = 0.8f * r - kShift, rim_out = 0.92f * r + kShift;
      int disagree_off_rim = 0, agree = 0, worst = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          worst = std::max(worst, std::abs(coverage_at(swept, x, y) - coverage_at(stamped, x, y)));
          const bool a = coverage_at(swept, x, y) < ScratchSurface::kRemovedBelow;
          const bool b = coverage_at(stamped, x, y) < ScratchSurface::kRemovedBelow;
          if (a == b) {
            ++agree;
            continue;
          }
          const float d = distance_to_path(c.path, x, y);
          if (d < rim_in || d > rim_out) ++disagree_off_rim;
        }
      EXPECT_EQ(disagree_off_rim, 0) << "pixels differ away from the rim";
      EXPECT_LE(worst, tolerance) << "coverage differs by more than the rim's shift";
      // Near the line both are fully brushed; beyond the brush both are untouched.
      const uint8_t brushed = mode == ScratchMode::erase ? 0 : 255, untouched = 255 - brushed;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const float d = distance_to_path(c.path, x, y);
          if (d < 0.69f * r) {
            ASSERT_EQ(coverage_at(swept, x, y), brushed) << "stroke, near the line at " << x << "," << y;
            ASSERT_EQ(coverage_at(stamped, x, y), brushed) << "dabs, near the line at " << x << "," << y;
          } else if (d > r + kShift) {
            ASSERT_EQ(coverage_at(swept, x, y), untouched) << "stroke, beyond the brush at " << x << "," << y;
            ASSERT_EQ(coverage_at(stamped, x, y), untouched) << "dabs, beyond the brush at " << x << "," << y;
          }
        }
      EXPECT_GT(agree, kW * kH * 9 / 10);
    }
  }
}

// After every move the renderer copies in only the bands that changed; the texture it holds
// then equals the layer's output everywhere, whatever the moves were (no span is lost), and
// an idle frame uploads nothing.
TEST(ScratchSurfaceDirty, TextureFedOnlyChangedBandsEqualsTheOutput) {
  constexpr int kW = 160, kH = 120;
  const auto rgba = picture(kW, kH, [](int x, int y) { return uint8_t((x * 7 + y * 3) % 256); });
  ScratchSurface s(kW, kH, rgba, 11);
  std::vector<uint8_t> texture(static_cast<size_t>(kW) * kH * 4, 0);
  std::vector<RectI> bands;
  auto upload = [&] {
    s.take_dirty_bands(bands);
    if (bands.empty()) return 0;
    const uint8_t* px = s.pixels();
    for (const RectI& b : bands)
      for (int y = b.y; y < b.y + b.h; ++y)
        std::memcpy(&texture[(static_cast<size_t>(y) * kW + b.x) * 4], px + static_cast<size_t>(y) * s.pitch() + b.x * 4,
                    static_cast<size_t>(b.w) * 4);
    return static_cast<int>(bands.size());
  };
  upload();  // the first upload is the whole picture
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> px(-30, kW + 30), py(-30, kH + 30), step(-25, 25);
  for (int stroke = 0; stroke < 12; ++stroke) {
    if (stroke == 6) {
      s.set_mode(ScratchMode::restore);
      s.set_brush_scale(1.3f);
    }
    s.begin_stroke();
    Vec2 p{px(rng), py(rng)};
    for (int move = 0; move < 15; ++move) {
      s.stroke_to(p);
      upload();
      p = p + Vec2{step(rng), step(rng)};
    }
    ASSERT_EQ(0, std::memcmp(texture.data(), s.pixels(), texture.size())) << "after stroke " << stroke;
  }
  expect_output_follows_coverage(s, rgba);
  EXPECT_EQ(upload(), 0) << "nothing changed since the last upload";
  s.reset_whole();
  upload();
  EXPECT_EQ(0, std::memcmp(texture.data(), s.pixels(), texture.size())) << "after a reset";
}

// The progress reads exactly 1 only once what is left of the counted area is within half a
// step of 1/255, in either mode, and it gets there by brushing the counted area alone.
TEST(ScratchSurfaceProgress, ExactlyOneOnlyWhenTheCountedAreaIsDone) {
  constexpr int kW = 120, kH = 90;
  // A band of low alpha round a counted middle: the band never has to be rubbed.
  const auto rgba = picture(kW, kH, [](int x, int y) {
    return uint8_t(x >= 20 && x < 100 && y >= 15 && y < 75 ? 255 : 30);
  });
  for (ScratchMode mode : {ScratchMode::erase, ScratchMode::restore}) {
    SCOPED_TRACE(mode_name(mode));
    ScratchSurface s(kW, kH, rgba, 9);
    start(s, mode);
    const int64_t counted = s.counted_pixels();
    ASSERT_EQ(counted, 80 * 60);
    // Rows across the counted area, top to bottom, measuring after every move.
    bool seen_one = false;
    for (float y = 15.5f; y <= 75; y += 3) {
      s.begin_stroke();
      for (float x = 20.5f; x <= 100; x += 6) {
        s.stroke_to({x, y});
        s.measure();
        const int64_t done = mode == ScratchMode::erase ? s.removed_pixels() : counted - s.removed_pixels();
        const bool within_half_a_step = (counted - done) * 510 < counted;
        ASSERT_EQ(s.progress() == 1.0f, within_half_a_step) << done << " of " << counted << " at " << x << "," << y;
        seen_one = seen_one || s.progress() == 1.0f;
      }
    }
    EXPECT_TRUE(seen_one) << "brushing the counted area finishes the layer";
    EXPECT_EQ(s.removed_pixels(), s.full_recount());
  }
}

// ---- what counts -----------------------------------------------------------------------------

TEST(ScratchSurfaceVisible, HiddenPixelsDoNotCountAndTheLayerFinishesWithoutThem) {
  constexpr int kW = 60, kH = 40;
  ScratchSurface s(kW, kH, opaque(kW, kH), 6);
  start(s, ScratchMode::restore);
  ASSERT_EQ(s.counted_pixels(), kW * kH);
  // The top quarter lies under another picture, the right column off the screen.
  std::vector<uint8_t> visible(static_cast<size_t>(kW) * kH, 1);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (y < kH / 4 || x == kW - 1) visible[static_cast<size_t>(y) * kW + x] = 0;
  s.set_visible(visible);
  EXPECT_EQ(s.counted_pixels(), (kW - 1) * (kH - kH / 4));
  EXPECT_FALSE(s.counts(5, 2));
  EXPECT_FALSE(s.counts(kW - 1, 30));
  EXPECT_TRUE(s.counts(5, 30));
  EXPECT_EQ(s.progress(), 0.0f);

  // Rubbing only the visible part finishes the layer; the hidden part stays untouched.
  sweep(s, kH / 4 + 3, kH - 0.5f, 3, [](float) { return std::pair{0.5f, kW - 4.0f}; });
  s.measure();
  EXPECT_EQ(s.progress(), 1.0f);
  EXPECT_EQ(coverage_at(s, 5, 0), 0);
  EXPECT_EQ(s.removed_pixels(), s.full_recount());

  // Visible again: the hidden pixels count once more and the work is not done.
  s.set_visible({});
  EXPECT_EQ(s.counted_pixels(), kW * kH);
  EXPECT_LT(s.progress(), 1.0f);
  EXPECT_EQ(s.removed_pixels(), s.full_recount());

  // A visibility of the wrong size changes nothing.
  s.set_visible(std::vector<uint8_t>(10, 0));
  EXPECT_EQ(s.counted_pixels(), kW * kH);
}

TEST(ScratchSurfaceVisible, RemainingSpotsPointAtTheWorkLeft) {
  constexpr int kW = 200, kH = 100;
  ScratchSurface s(kW, kH, opaque(kW, kH), 8);
  start(s, ScratchMode::restore);
  // Everything painted back except a patch round (150, 30) and a smaller one round (30, 80).
  sweep(s, 0.5f, kH - 0.5f, 4, [](float) { return std::pair{-10.0f, kW + 10.0f}; });
  s.set_mode(ScratchMode::erase);
  s.set_brush_scale(1.5f);
  s.begin_stroke();
  s.stroke_to({140, 30});
  s.stroke_to({160, 30});
  s.begin_stroke();
  s.stroke_to({30, 80});
  s.set_mode(ScratchMode::restore);

  std::vector<Vec2> spots;
  s.remaining_spots(spots, 4, 24);
  ASSERT_GE(spots.size(), 2u);
  auto near = [](Vec2 p, Vec2 q, float d) { return std::hypot(p.x - q.x, p.y - q.y) < d; };
  EXPECT_TRUE(near(spots.front(), {150, 30}, 20)) << spots.front().x << "," << spots.front().y;
  bool small_patch = false;
  for (Vec2 p : spots) small_patch = small_patch || near(p, {30, 80}, 20);
  EXPECT_TRUE(small_patch);

  s.remaining_spots(spots, 1, 24);
  EXPECT_EQ(spots.size(), 1u);
  ScratchSurface done(kW, kH, opaque(kW, kH), 8);  // erase mode, nothing rubbed: all left
  start(done, ScratchMode::restore);
  done.reset_whole();
  done.remaining_spots(spots, 4);
  EXPECT_TRUE(spots.empty()) << "a finished layer has no spots left";
}

// ---- uploads in bands ----------------------------------------------------------------------

TEST(ScratchSurfaceDirty, BandsHoldEveryChangedPixelAndLessThanTheBox) {
  constexpr int kW = 300, kH = 300;
  ScratchSurface s(kW, kH, opaque(kW, kH), 20);
  std::vector<RectI> bands;
  s.take_dirty_bands(bands);
  ASSERT_EQ(bands.size(), static_cast<size_t>((kH + 7) / 8)) << "a new layer: every row";
  s.begin_stroke();
  s.stroke_to({40, 40});
  s.take_dirty_bands(bands);
  const std::vector<uint8_t> before(s.coverage().begin(), s.coverage().end());
  s.stroke_to({260, 260});  // a diagonal: its box is almost the whole layer
  s.take_dirty_bands(bands);
  long area = 0;
  for (const RectI& b : bands) {
    EXPECT_LE(b.h, 8);
    area += static_cast<long>(b.w) * b.h;
  }
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const size_t i = static_cast<size_t>(y) * kW + x;
      if (before[i] == s.coverage()[i]) continue;
      bool inside = false;
      for (const RectI& b : bands) inside = inside || (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h);
      ASSERT_TRUE(inside) << "changed pixel " << x << "," << y << " is in no band";
    }
  EXPECT_LT(area, 260L * 260 / 3) << "bands should follow the stroke, not its box";
  s.take_dirty_bands(bands);
  EXPECT_TRUE(bands.empty());
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// ---- finished runs ---------------------------------------------------------------------------

// Strokes leave out the part of each row already at the end of the mode (0 when erasing, 255
// when painting back). Whatever puts coverage back, or changes what the end is, must make
// those parts count again: the same drag after it must give what it gives on a layer that
// was put in that state directly.
TEST(ScratchSurfaceFinished, RunsAreForgottenWhenCoverageComesBackOrTheModeChanges) {
  constexpr int kW = 180, kH = 120;
  const auto rgba = picture(kW, kH, [](int x, int y) { return uint8_t((x + y) % 9 == 0 ? 40 : 255); });
  const std::vector<Vec2> drag = {{10, 40}, {70, 42}, {130, 40}, {170, 80}, {100, 90}, {20, 70}};
  auto rub = [&](ScratchSurface& s) {
    s.begin_stroke();
    for (Vec2 p : drag) s.stroke_to(p);
  };
  // A saved coverage of a half-done layer: its left half erased.
  std::vector<uint8_t> saved(static_cast<size_t>(kW) * kH, 255);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW / 2; ++x) saved[static_cast<size_t>(y) * kW + x] = 0;

  struct Case {
    const char* name;
    std::function<void(ScratchSurface&)> to_state;  // from any state to the one the drag starts in
  };
  const Case cases[] = {
      {"whole again", [](ScratchSurface& s) { s.reset_whole(); }},
      {"a saved coverage", [&](ScratchSurface& s) { s.restore_coverage(saved); }},
      {"painted back, erasing again",
       [&](ScratchSurface& s) {
         s.set_mode(ScratchMode::restore);
         s.reset_whole();
         s.set_mode(ScratchMode::erase);
       }},
      {"all removed, then painting back",
       [](ScratchSurface& s) {
         s.reset_removed();
         s.set_mode(ScratchMode::restore);
       }},
      {"all removed while painting back, then erasing",
       [](ScratchSurface& s) {
         s.set_mode(ScratchMode::restore);
         s.reset_removed();
         s.reset_whole();
         s.set_mode(ScratchMode::erase);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchSurface used(kW, kH, rgba, 14), fresh(kW, kH, rgba, 14);
    rub(used);  // finished runs all along the drag
    rub(used);
    c.to_state(used);
    c.to_state(fresh);
    rub(used);
    rub(fresh);
    ASSERT_TRUE(std::equal(used.coverage().begin(), used.coverage().end(), fresh.coverage().begin()));
    EXPECT_EQ(used.removed_pixels(), fresh.removed_pixels());
    EXPECT_EQ(used.removed_pixels(), used.full_recount());
    used.measure(), fresh.measure();
    EXPECT_EQ(used.progress(), fresh.progress());
    EXPECT_GT(used.progress(), 0.0f);
    EXPECT_LT(used.progress(), 1.0f);
    expect_output_follows_coverage(used, rgba);
  }

  // A layer removed all over in erase mode is finished: a drag changes and dirties nothing.
  ScratchSurface done(kW, kH, rgba, 14);
  done.reset_removed();
  done.take_dirty_rect();
  const std::vector<uint8_t> before(done.coverage().begin(), done.coverage().end());
  rub(done);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), done.coverage().begin()));
  EXPECT_EQ(done.take_dirty_rect(), RectI{});
}

}  // namespace
}  // namespace eng
