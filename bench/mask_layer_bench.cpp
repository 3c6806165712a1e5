// The erasable layer as a component on a 1024 x 1024 picture (brush radius 40): one brush
// stamp through the layer, one whole drag frame of a world (pointer move, the layer's stroke
// and measure, the upload of the changed part into a texture), and in the same run a full
// recount of the layer, to set a frame against counting the whole layer. Each reports the
// C++ heap allocations per iteration.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "engine/services/null_renderer.h"
#include "bench/alloc_count.h"
#include "bench/temp_dir.h"
#include "engine/tree/world.h"
#include "engine/input/input.h"
#include "engine/mask/scratch_layer.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "platform/headless/screenshot.h"

namespace {

constexpr int kSize = 1024;

// Keeps a copy of the texture and copies every uploaded region into it, as a driver would.
class CopyingRenderer final : public eng::NullRenderer {
 public:
  std::vector<uint8_t> texture = std::vector<uint8_t>(static_cast<size_t>(kSize) * kSize * 4);
  void update_texture(eng::TextureId, eng::RectI r, const uint8_t* rgba, int pitch) override {
    for (int y = 0; y < r.h; ++y)
      std::memcpy(&texture[(static_cast<size_t>(r.y + y) * kSize + r.x) * 4], rgba + static_cast<size_t>(y) * pitch,
                  static_cast<size_t>(r.w) * 4);
  }
  eng::Vec2i texture_size(eng::TextureId) override { return {kSize, kSize}; }
};

// A world whose canvas shows the layer 1024 x 1024 reference pixels at the screen centre,
// with its input on; the picture is written to a temp folder first.
struct LayerWorld {
  bench::TempDir dir{"salon-mask-bench"};  // first in, last out: the world goes before its files
  CopyingRenderer renderer;
  eng::Registry registry;
  std::unique_ptr<eng::World> world;
  eng::ScratchLayer* layer = nullptr;

  LayerWorld() {
    std::filesystem::create_directories(dir.path / "scenes");
    eng::Picture pic{kSize, kSize, std::vector<uint8_t>(static_cast<size_t>(kSize) * kSize * 4, 255)};
    eng::write_png(pic, dir.path / "art" / "layer.png", eng::PngChannels::Rgba);
    std::ofstream(dir.path / "scenes" / "index.json") << R"({"scenes": ["Empty"]})";
    eng::register_engine_types(registry);
    eng::Services services;
    services.renderer = &renderer;
    eng::WorldConfig config;
    config.assets_dir = dir.path;
    world = std::make_unique<eng::World>(services, registry, config);
    world->create_node("Camera")->add_component<eng::Camera>();
    eng::Node* canvas = world->create_node("Canvas");
    canvas->add_component<eng::Canvas>();
    eng::Node* n = canvas->create_child("Layer");
    n->set_active(false);
    n->set_size({kSize, kSize});
    layer = &n->add_component<eng::ScratchLayer>();
    layer->sprite = {"layer"};
    layer->brush_radius = 40;
    n->add_component<eng::ScratchMask>();
    n->set_active(true);
    world->frame(1.0 / 60);
    world->frame(1.0 / 60);
    layer->set_input(true);
  }
};

// One stamp in the middle; the mode flips each time so every stamp changes the whole disc.
void BM_LayerStamp(benchmark::State& state) {
  LayerWorld lw;
  eng::ScratchSurface& s = *lw.layer->surface();
  const size_t before = bench::allocations();
  for (auto _ : state) {
    lw.layer->new_stroke();
    lw.layer->stroke_at({512.5f, 512.5f});
    s.set_mode(s.mode() == eng::ScratchMode::erase ? eng::ScratchMode::restore : eng::ScratchMode::erase);
  }
  bench::report_allocations(state, bench::allocations() - before);
}
BENCHMARK(BM_LayerStamp)->Unit(benchmark::kMicrosecond);

// A whole frame with the finger down and moving 60 px, rows 80 px apart across the layer:
// input dispatch, the layer's stroke and measure, and the upload of what changed.
void BM_LayerDragFrame(benchmark::State& state) {
  LayerWorld lw;
  eng::Input& in = lw.world->input();
  const float left = 540 - kSize / 2, bottom = 960 - kSize / 2;
  float x = 0, y = 40, dir = 1;
  in.pointer_down(0, {left + x, bottom + y});
  lw.world->frame(1.0 / 60);
  const size_t before = bench::allocations();
  for (auto _ : state) {
    x += dir * 60;
    if (x < 0 || x > kSize) {
      x -= dir * 60;
      dir = -dir;
      y += 80;
      if (y > kSize) y = 40;
    }
    in.pointer_move(0, {left + x, bottom + y});
    lw.world->frame(1.0 / 60);
  }
  bench::report_allocations(state, bench::allocations() - before);
}
BENCHMARK(BM_LayerDragFrame)->Unit(benchmark::kMicrosecond);

// What measuring by walking the whole layer would cost every frame.
void BM_LayerFullRecount(benchmark::State& state) {
  LayerWorld lw;
  const size_t before = bench::allocations();
  for (auto _ : state) benchmark::DoNotOptimize(lw.layer->surface()->full_recount());
  bench::report_allocations(state, bench::allocations() - before);
}
BENCHMARK(BM_LayerFullRecount)->Unit(benchmark::kMicrosecond);

}  // namespace
