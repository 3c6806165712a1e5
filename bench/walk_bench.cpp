// The draw walk and the tap over a big interface: 10,000 images under a canvas, in groups of
// ten a few levels deep, some groups under pointer-hit groups and buttons, drawn through a
// renderer that only counts quads. Per node: a frame with nothing moving, a frame where a
// tenth of the nodes move, the walk again after a change, and the hit test of one tap.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/alloc_count.h"
#include "bench/headless_frame.h"
#include "engine/tree/reflect.h"
#include "engine/tree/world.h"
#include "engine/input/input.h"
#include "engine/services/null_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/hit_group.h"
#include "engine/ui/image.h"

namespace {

class CountingRenderer final : public eng::NullRenderer {
 public:
  size_t quads = 0;
  eng::TextureId load_texture(std::string_view) override { return 1; }
  eng::TextureId create_texture(int, int) override { return 2; }
  void draw_quad(eng::TextureId, const eng::Vec2[4], const eng::Vec2[4], eng::Color) override { ++quads; }
};

struct Board {
  CountingRenderer renderer;
  eng::Registry registry;
  std::unique_ptr<eng::World> world;
  std::vector<eng::Node*> items;
  explicit Board(int count) {
    eng::register_engine_types(registry);
    eng::Services services;
    services.renderer = &renderer;
    world = std::make_unique<eng::World>(services, registry, eng::WorldConfig{bench::assets(), {1080, 1920}});
    world->create_node("Camera")->add_component<eng::Camera>();
    eng::Node* canvas = world->create_node("Canvas");
    canvas->add_component<eng::Canvas>();
    eng::Node* section = canvas;
    eng::Node* group = canvas;
    for (int i = 0; i < count; ++i) {
      if (i % 100 == 0) {
        section = canvas->create_child("Section" + std::to_string(i / 100));
        section->set_local_rotation(static_cast<float>(i % 7));
        if ((i / 100) % 2 == 0) section->add_component<eng::PointerHitGroup>().alpha = 0.9f;
      }
      if (i % 10 == 0) {
        group = section->create_child("Group" + std::to_string(i / 10));
        group->set_local_position({static_cast<float>((i / 10) % 20) * 50 - 500, static_cast<float>((i / 200) % 30) * 60 - 900, 0});
      }
      eng::Node* n = group->create_child("Item" + std::to_string(i));
      n->set_size({40, 40});
      n->set_local_position({static_cast<float>(i % 10) * 4, 0, 0});
      auto& img = n->add_component<eng::Image>();
      img.sprite = eng::Sprite{i % 3 ? "sparkle" : "panel_popup"};
      if (i % 50 == 0) n->add_component<eng::Button>();
      items.push_back(n);
    }
    for (int i = 0; i < 3; ++i) world->frame(1.0 / 60);
  }
};

void BM_DrawWalkStill(benchmark::State& state) {
  Board b(static_cast<int>(state.range(0)));
  const size_t before = bench::allocations();
  for (auto _ : state) b.world->frame(1.0 / 60);
  bench::report_allocations(state, bench::allocations() - before, "allocs_per_frame");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawWalkStill)->Arg(1000)->Arg(10000);

void BM_DrawWalkTenthMoving(benchmark::State& state) {
  Board b(static_cast<int>(state.range(0)));
  float x = 0;
  for (auto _ : state) {
    x += 0.5f;
    for (size_t i = 0; i < b.items.size(); i += 10) b.items[i]->set_local_position({x, 0, 0});
    b.world->frame(1.0 / 60);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawWalkTenthMoving)->Arg(1000)->Arg(10000);

// The walk itself: after a change to the tree the next frame walks it all again (update list,
// trigger shapes, draw list and its order, hit groups and buttons).
void BM_RewalkAfterChange(benchmark::State& state) {
  Board b(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    b.world->structure_changed();
    benchmark::DoNotOptimize(b.world->draw_order().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RewalkAfterChange)->Arg(1000)->Arg(10000);

void BM_TapHitTest(benchmark::State& state) {
  Board b(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(b.world->input().hit_node({540, 960}));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TapHitTest)->Arg(1000)->Arg(10000);

}  // namespace
