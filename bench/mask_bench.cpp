// Erasable layer speed on a 1024 x 1024 picture at the two brush sizes that matter (32 px and
// the game's 75 px): one stamp, one drag frame (a 60 px stroke segment, measure(), the output
// brought up to date and the changed bands copied out as the layer's upload does) over an
// opaque picture and over one shaped like a game layer, a drag whose passes overlap, the same
// move swept against stamped, and a full recount of the layer, run together so a frame can be
// set against counting the whole layer. The argument is the brush radius in pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/mask_drag.h"
#include "engine/mask/scratch_surface.h"

namespace {

using namespace mask_drag;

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

// The drag follows the snake. A frame is what the mask component does: one move, measure(),
// then the changed part brought up to date and copied out.
template <bool kShaped>
void drag_frame_bench(benchmark::State& state) {
  Drag drag(static_cast<float>(state.range(0)), kShaped);
  for (auto _ : state) benchmark::DoNotOptimize(drag.frame());
  state.counters["uploaded_px"] =
      benchmark::Counter(static_cast<double>(drag.upload.pixels), benchmark::Counter::kAvgIterations);
}
void BM_DragFrame(benchmark::State& state) { drag_frame_bench<false>(state); }
// The same drag over the shaped picture.
void BM_DragFrameShaped(benchmark::State& state) { drag_frame_bench<true>(state); }
BENCHMARK(BM_DragFrame)->Arg(32)->Arg(75);

// The drag with its passes a third of the brush's width apart (45 px at the game's brush, 19 px
// at r = 32): most of each move goes over pixels that are already removed or already back.
void BM_DragFrameOverlap(benchmark::State& state) {
  const float radius = static_cast<float>(state.range(0));
  Drag drag(radius, false, std::round(radius * 0.9f * 2 / 3));
  for (auto _ : state) benchmark::DoNotOptimize(drag.frame());
  state.counters["uploaded_px"] =
      benchmark::Counter(static_cast<double>(drag.upload.pixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DragFrameOverlap)->Arg(32)->Arg(75);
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
