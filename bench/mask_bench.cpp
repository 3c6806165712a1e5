// Erasable layer speed on a 1024 x 1024 picture at the two brush sizes that matter (32 px and
// the game's 75 px): one stamp, one drag frame (a 60 px stroke segment, measure(), the output
// brought up to date and the changed bands copied out as the layer's upload does) over an
// opaque picture and over one shaped like a game layer, the same move swept against stamped,
// and a full recount of the layer, run together so a frame can be set against counting the
// whole layer. The argument is the brush radius in pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/mask/scratch_surface.h"

namespace {

constexpr int kSize = 1024;

eng::ScratchSurface make_layer(float radius) {
  return eng::ScratchSurface(kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4, 255), radius);
}

// A picture shaped like a game layer: an opaque disc with a soft rim (faint pixels that do
// not count), transparent outside.
eng::ScratchSurface make_shaped_layer(float radius) {
  std::vector<uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4, 255);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float d = std::hypot(x + 0.5f - kSize / 2.0f, y + 0.5f - kSize / 2.0f);
      float a = std::clamp((500.0f - d) / 12.0f, 0.0f, 1.0f) * 255.0f;
      rgba[(static_cast<size_t>(y) * kSize + x) * 4 + 3] = static_cast<uint8_t>(a + 0.5f);
    }
  return eng::ScratchSurface(kSize, kSize, rgba, radius);
}

void flip_mode(eng::ScratchSurface& s) {
  s.set_mode(s.mode() == eng::ScratchMode::erase ? eng::ScratchMode::restore : eng::ScratchMode::erase);
}

// The texture a driver would hold. Every frame copies in what the layer uploads: the bands
// of changed rows, each as wide as its rows' changed spans.
struct Upload {
  std::vector<uint8_t> texture = std::vector<uint8_t>(static_cast<size_t>(kSize) * kSize * 4);
  std::vector<eng::RectI> bands;
  int64_t pixels = 0;  // uploaded so far
  void copy(eng::ScratchSurface& s) {
    s.take_dirty_bands(bands);
    if (bands.empty()) return;
    const uint8_t* src = s.pixels();
    for (const eng::RectI& r : bands) {
      pixels += static_cast<int64_t>(r.w) * r.h;
      for (int y = r.y; y < r.y + r.h; ++y) {
        const size_t at = (static_cast<size_t>(y) * kSize + r.x) * 4;
        std::memcpy(&texture[at], src + at, static_cast<size_t>(r.w) * 4);
      }
    }
  }
};

// One stamp in the middle of the layer. The mode flips every time so each stamp changes the
// whole disc.
void BM_Stamp(benchmark::State& state) {
  auto s = make_layer(static_cast<float>(state.range(0)));
  for (auto _ : state) {
    s.begin_stroke();
    s.stroke_to({512.5f, 512.5f});
    flip_mode(s);
  }
  benchmark::DoNotOptimize(s.removed_pixels());
}
BENCHMARK(BM_Stamp)->Arg(32)->Arg(75);

// The path of the drags: 60 px moves across the layer, rows 80 px apart; each pass over the
// layer flips the mode and starts a new stroke, so the brush keeps working.
struct Snake {
  static constexpr float kStep = 60, kRowGap = 80;
  float x = 0, y = 40, dir = 1;
  eng::Vec2 at() const { return {x, y}; }
  template <class Surface>
  void next(Surface& s) {
    x += dir * kStep;
    if (x < 0 || x > kSize) {
      x -= dir * kStep;
      dir = -dir;
      y += kRowGap;
      if (y > kSize) {
        y = 40;
        flip_mode(s);
        s.begin_stroke();
      }
    }
  }
};

// The drag follows the snake. A frame is what the mask component does: one move, measure(),
// then the changed part brought up to date and copied out.
template <bool kShaped>
void drag_frame_bench(benchmark::State& state) {
  auto s = kShaped ? make_shaped_layer(static_cast<float>(state.range(0))) : make_layer(static_cast<float>(state.range(0)));
  Upload upload;
  s.set_brush_scale(0.9f);
  Snake snake;
  s.begin_stroke();
  s.stroke_to(snake.at());
  for (auto _ : state) {
    snake.next(s);
    s.stroke_to(snake.at());
    s.measure();
    benchmark::DoNotOptimize(s.progress());
    upload.copy(s);
  }
  state.counters["uploaded_px"] =
      benchmark::Counter(static_cast<double>(upload.pixels), benchmark::Counter::kAvgIterations);
}
void BM_DragFrame(benchmark::State& state) { drag_frame_bench<false>(state); }
// The same drag over the shaped picture.
void BM_DragFrameShaped(benchmark::State& state) { drag_frame_bench<true>(state); }
BENCHMARK(BM_DragFrame)->Arg(32)->Arg(75);
BENCHMARK(BM_DragFrameShaped)->Arg(32)->Arg(75);

// The same 60 px move brushed two ways, without the upload: swept once as a capsule (what a
// stroke does), or stamped as overlapping discs a quarter of the radius apart (a stamping
// brush). The moves snake as in BM_DragFrame; the mode flips after every pass.
template <bool kSwept>
void segment_bench(benchmark::State& state) {
  auto s = make_layer(static_cast<float>(state.range(0)));
  s.set_brush_scale(0.9f);
  const float spacing = s.brush_radius() / 4;
  Snake snake;
  s.begin_stroke();
  s.stroke_to(snake.at());
  for (auto _ : state) {
    const eng::Vec2 from = snake.at();
    snake.next(s);
    if constexpr (kSwept) {
      s.stroke_to(snake.at());
    } else {
      const eng::Vec2 to = snake.at();
      const float len = std::hypot(to.x - from.x, to.y - from.y);
      for (float d = spacing; d < len; d += spacing) s.stamp(from + (to - from) * (d / len));
      s.stamp(to);
    }
    benchmark::DoNotOptimize(s.take_dirty_rect());
  }
}
void BM_SegmentSwept(benchmark::State& state) { segment_bench<true>(state); }
void BM_SegmentStamped(benchmark::State& state) { segment_bench<false>(state); }
BENCHMARK(BM_SegmentSwept)->Arg(32)->Arg(75);
BENCHMARK(BM_SegmentStamped)->Arg(32)->Arg(75);

// Counting the removed pixels of the whole layer, half of it brushed.
void BM_FullRecount(benchmark::State& state) {
  auto s = make_layer(40);
  for (float y = 0; y < kSize / 2; y += 20) {
    s.begin_stroke();
    s.stroke_to({0, y});
    s.stroke_to({kSize, y});
  }
  for (auto _ : state) benchmark::DoNotOptimize(s.full_recount());
}
BENCHMARK(BM_FullRecount);

}  // namespace
