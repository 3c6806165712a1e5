// Erasable layer speed on a 1024 x 1024 picture with a 40 px brush: one stamp, one drag frame
// (a 60 px stroke segment, measure(), and the output brought up to date for the renderer)
// and a full recount of the layer, run together so the cost of a frame can be set against
// counting the whole layer.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/mask/scratch_surface.h"

namespace {

constexpr int kSize = 1024;
constexpr float kRadius = 40;

eng::ScratchSurface make_layer() {
  return eng::ScratchSurface(kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4, 255), kRadius);
}

void flip_mode(eng::ScratchSurface& s) {
  s.set_mode(s.mode() == eng::ScratchMode::erase ? eng::ScratchMode::restore : eng::ScratchMode::erase);
}

// One stamp in the middle of the layer (coverage, count and dirty bounds; the output alpha
// waits for pixels()). The mode flips every time so each stamp changes the whole disc.
void BM_Stamp(benchmark::State& state) {
  auto s = make_layer();
  for (auto _ : state) {
    s.begin_stroke();
    s.stroke_to({512.5f, 512.5f});
    flip_mode(s);
  }
  benchmark::DoNotOptimize(s.removed_pixels());
}
BENCHMARK(BM_Stamp);

// The drag snakes across the layer in 60 px moves, rows 80 px apart. A frame is what the mask
// component does: one move, measure(), then the dirty rectangle and up-to-date pixels for the
// upload (the upload itself is not timed). Each pass over the layer flips the mode so the
// brush keeps working.
void BM_DragFrame(benchmark::State& state) {
  auto s = make_layer();
  s.set_brush_scale(0.9f);
  constexpr float kStep = 60, kRowGap = 80;
  float x = 0, y = 40, dir = 1;
  s.begin_stroke();
  s.stroke_to({x, y});
  for (auto _ : state) {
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
    s.stroke_to({x, y});
    s.measure();
    benchmark::DoNotOptimize(s.progress());
    benchmark::DoNotOptimize(s.take_dirty_rect());
    benchmark::DoNotOptimize(s.pixels());
  }
}
BENCHMARK(BM_DragFrame);

// Counting the removed pixels of the whole layer, half of it brushed.
void BM_FullRecount(benchmark::State& state) {
  auto s = make_layer();
  for (float y = 0; y < kSize / 2; y += 20) {
    s.begin_stroke();
    s.stroke_to({0, y});
    s.stroke_to({kSize, y});
  }
  for (auto _ : state) benchmark::DoNotOptimize(s.full_recount());
}
BENCHMARK(BM_FullRecount);

}  // namespace
