// Erasable layer results held to a table recorded from an earlier build of the brush: for
// every picture, brush size, mode and kind of drag below, checksums of the final coverage and
// output pixels, the removed count, and the removed count, progress and upload bands after
// every move. A faster brush must give all of them bit for bit.
//
// The strengths come from single-precision sums in a fixed order (the kernel file is built
// with floating-point contraction off, so every platform rounds them alike).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/mask/scratch_surface.h"

namespace eng {
namespace {

constexpr int kW = 300, kH = 260;

enum class Picture { opaque, shaped };
enum class Drag { snake, broken, slanted, slow, outside };

const char* name_of(Picture p) { return p == Picture::opaque ? "opaque" : "shaped"; }
const char* name_of(Drag d) {
  switch (d) {
    case Drag::snake: return "snake";
    case Drag::broken: return "broken";
    case Drag::slanted: return "slanted";
    case Drag::slow: return "slow";
    case Drag::outside: return "outside";
  }
  return "?";
}

// A picture like a game layer: a disc with a soft rim (faint pixels that do not count) and a
// half-transparent stripe, transparent holes and a corner outside it; coloured so the output
// colours are checked too. Or the same size fully opaque.
std::vector<uint8_t> make_picture(Picture kind) {
  std::vector<uint8_t> rgba(static_cast<size_t>(kW) * kH * 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * kW + x) * 4];
      p[0] = static_cast<uint8_t>(x * 3 + y), p[1] = static_cast<uint8_t>(y * 5), p[2] = static_cast<uint8_t>(x ^ y);
      float a = 255;
      if (kind == Picture::shaped) {
        const float d = std::hypot(x + 0.5f - 150.0f, y + 0.5f - 135.0f);
        a = std::fmin(std::fmax((125.0f - d) / 9.0f, 0.0f), 1.0f) * 255.0f;
        if (x > 200 && x < 212) a = std::fmin(a, 150.0f);
        if ((x * 13 + y * 7) % 97 == 0) a = 0;
      }
      p[3] = static_cast<uint8_t>(a + 0.5f);
    }
  return rgba;
}

// What a drag did, step by step and at the end.
struct Result {
  uint64_t coverage = 0, output = 0, history = 0, bands = 0;
  int64_t removed = 0;
  bool operator==(const Result&) const = default;
};

struct Hash {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  void value(int64_t v) { bytes(&v, sizeof v); }
};

// The points of each kind of drag; `gap` breaks the line before a point, `flip` changes the
// mode there (the drag goes on), `scale` changes the brush's scale there.
struct Move {
  Vec2 p;
  bool gap = false, flip = false;
  float scale = 0;
};

std::vector<Move> make_drag(Drag kind, float radius) {
  std::vector<Move> moves;
  std::mt19937 rng(static_cast<uint32_t>(kind) * 7919u + static_cast<uint32_t>(radius));
  std::uniform_real_distribution<float> unit(0, 1);
  switch (kind) {
    case Drag::snake: {  // 60 px moves across the layer, rows 40 px apart, back and forth
      float x = 0, y = 20, dir = 1;
      for (int i = 0; i < 60; ++i) {
        moves.push_back({{x, y}});
        x += dir * 60;
        if (x < 0 || x > kW) x -= dir * 60, dir = -dir, y += 40;
        if (y > kH) y = 20, moves.back().flip = true;
      }
      break;
    }
    case Drag::broken:  // random points, the line broken now and then, the mode and size changed mid-drag
      for (int i = 0; i < 50; ++i) {
        Move m{{unit(rng) * kW, unit(rng) * kH}};
        m.gap = unit(rng) < 0.25f;
        m.flip = unit(rng) < 0.15f;
        if (unit(rng) < 0.1f) m.scale = 0.6f + unit(rng);
        moves.push_back(m);
      }
      break;
    case Drag::slanted: {  // long moves at every angle, fractional points
      Vec2 at{150.3f, 130.6f};
      for (int i = 0; i < 40; ++i) {
        const float angle = static_cast<float>(i) * 0.61f, len = 20 + 70 * unit(rng);
        at = {at.x + std::cos(angle) * len, at.y + std::sin(angle) * len};
        at.x = std::fmin(std::fmax(at.x, 10.0f), kW - 10.0f);
        at.y = std::fmin(std::fmax(at.y, 10.0f), kH - 10.0f);
        moves.push_back({at});
      }
      break;
    }
    case Drag::slow: {  // a slow finger: short moves, some none at all
      Vec2 at{80.2f, 90.7f};
      for (int i = 0; i < 120; ++i) {
        const float step = unit(rng) < 0.2f ? 0.0f : unit(rng) * 3;
        const float angle = static_cast<float>(i) * 0.13f;
        at = {at.x + std::cos(angle) * step * 2, at.y + std::sin(angle) * step};
        moves.push_back({at});
      }
      break;
    }
    case Drag::outside: {  // out of the layer and back, from far away, along and across the edges
      const Vec2 path[] = {{-50, 30},    {350, 40},   {320, 300}, {-20, 250}, {150, -90}, {151, 400},
                           {-5000, 130}, {5000, 135}, {2, 2},     {298, 3},   {299, 258}, {1, 257},
                           {-1, 100},    {-1, 180},   {300.5f, 180}, {300.5f, 20}};
      for (const Vec2& p : path) moves.push_back({p});
      moves[8].gap = true;
      break;
    }
  }
  return moves;
}

Result run(Picture picture, float radius, ScratchMode mode, Drag drag) {
  const std::vector<uint8_t> rgba = make_picture(picture);
  ScratchSurface s(kW, kH, rgba, radius);
  if (picture == Picture::shaped) {  // a corner under another picture
    std::vector<uint8_t> visible(static_cast<size_t>(kW) * kH, 1);
    for (int y = 0; y < 70; ++y)
      for (int x = 210; x < kW; ++x) visible[static_cast<size_t>(y) * kW + x] = 0;
    s.set_visible(visible);
  }
  s.set_mode(mode);
  s.set_brush_scale(mode == ScratchMode::erase ? 0.9f : 1.0f);
  if (mode == ScratchMode::restore) s.reset_removed();
  std::vector<RectI> bands;
  s.take_dirty_bands(bands);
  Hash history, band_hash;
  s.begin_stroke();
  for (const Move& m : make_drag(drag, radius)) {
    if (m.gap) s.new_stroke();
    if (m.flip) s.set_mode(s.mode() == ScratchMode::erase ? ScratchMode::restore : ScratchMode::erase);
    if (m.scale > 0) s.set_brush_scale(m.scale);
    s.stroke_to(m.p);
    s.measure();
    history.value(s.removed_pixels());
    history.value(std::lround(s.progress() * 255.0f));
    s.take_dirty_bands(bands);
    for (const RectI& b : bands) band_hash.bytes(&b, sizeof b);
    band_hash.value(-1);
  }
  // A lone exact dab and a new stroke's first point at the end.
  s.stamp({97.4f, 201.1f});
  s.begin_stroke();
  s.stroke_to({203.6f, 60.2f});
  s.measure();
  history.value(s.removed_pixels());
  history.value(std::lround(s.progress() * 255.0f));
  Result r;
  Hash cov, out;
  cov.bytes(s.coverage().data(), s.coverage().size());
  out.bytes(s.pixels(), static_cast<size_t>(kW) * kH * 4);
  r.coverage = cov.h, r.output = out.h, r.history = history.h, r.bands = band_hash.h;
  r.removed = s.removed_pixels();
  EXPECT_EQ(s.removed_pixels(), s.full_recount());
  return r;
}

struct Row {
  const char* name;
  Result result;
};

// Recorded from the earlier build; the name is picture/radius/mode/drag.
// clang-format off
const Row kTable[] = {
#include "tests/engine/scratch_results_table.inc"
};
// clang-format on

TEST(ScratchSurfaceResults, EveryDragGivesTheRecordedLayer) {
  std::string missing;
  int checked = 0;
  for (Picture picture : {Picture::opaque, Picture::shaped})
    for (float radius : {8.0f, 32.0f, 75.0f, 160.0f})
      for (ScratchMode mode : {ScratchMode::erase, ScratchMode::restore})
        for (Drag drag : {Drag::snake, Drag::broken, Drag::slanted, Drag::slow, Drag::outside}) {
          char name[96];
          std::snprintf(name, sizeof name, "%s/%g/%s/%s", name_of(picture), radius,
                        mode == ScratchMode::erase ? "erase" : "restore", name_of(drag));
          SCOPED_TRACE(name);
          const Result got = run(picture, radius, mode, drag);
          char line[256];
          std::snprintf(line, sizeof line, "{\"%s\", {0x%016llxull, 0x%016llxull, 0x%016llxull, 0x%016llxull, %lld}},\n",
                        name, static_cast<unsigned long long>(got.coverage), static_cast<unsigned long long>(got.output),
                        static_cast<unsigned long long>(got.history), static_cast<unsigned long long>(got.bands),
                        static_cast<long long>(got.removed));
          const Row* row = nullptr;
          for (const Row& r : kTable)
            if (std::string(r.name) == name) row = &r;
          if (!row) {
            missing += line;
            continue;
          }
          ++checked;
          EXPECT_EQ(got.coverage, row->result.coverage) << "coverage; now " << line;
          EXPECT_EQ(got.output, row->result.output) << "output pixels; now " << line;
          EXPECT_EQ(got.history, row->result.history) << "removed count and progress after each move; now " << line;
          EXPECT_EQ(got.bands, row->result.bands) << "upload bands after each move; now " << line;
          EXPECT_EQ(got.removed, row->result.removed) << "removed count; now " << line;
        }
  EXPECT_TRUE(missing.empty()) << "cases missing from the table:\n" << missing;
  EXPECT_EQ(checked, static_cast<int>(std::size(kTable)));
}

}  // namespace
}  // namespace eng
