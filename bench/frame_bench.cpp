// One frame of a scene with 1,000 nodes (with images, under a canvas) and 1,000 running
// tweens, without a renderer (logic, layout, tweens) and with the draw walk.
#include <benchmark/benchmark.h>

#include "engine/tree/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace {

struct Scene {
  eng::Registry registry;
  std::unique_ptr<eng::World> world;
  explicit Scene(int nodes) {
    eng::register_engine_types(registry);
    world = std::make_unique<eng::World>(eng::Services{}, registry, eng::WorldConfig{});
    world->create_node("Camera")->add_component<eng::Camera>();
    eng::Node* canvas = world->create_node("Canvas");
    canvas->add_component<eng::Canvas>();
    eng::Node* parent = canvas;
    for (int i = 0; i < nodes; ++i) {
      // Groups of ten under one parent: a tree a few levels deep, like real scenes.
      if (i % 10 == 0) parent = canvas->create_child("Group" + std::to_string(i / 10));
      eng::Node* n = parent->create_child("Item" + std::to_string(i));
      n->set_size({40, 40});
      n->add_component<eng::Image>();
      auto& t = world->tweens().move_local(*n, {static_cast<float>(i % 100), static_cast<float>(i / 100), 0}, 2.0f);
      t.set_loops(-1, eng::LoopType::Yoyo);
    }
    world->frame(1.0 / 60);
  }
};

void BM_FrameThousandNodesThousandTweens(benchmark::State& state) {
  Scene scene(1000);
  for (auto _ : state) scene.world->frame(1.0 / 60);
  state.SetLabel("1000 nodes, 1000 tweens, no renderer");
}
BENCHMARK(BM_FrameThousandNodesThousandTweens)->Unit(benchmark::kMicrosecond);

void BM_DrawListThousandNodes(benchmark::State& state) {
  Scene scene(1000);
  std::vector<eng::Graphic*> list;
  for (auto _ : state) {
    scene.world->collect_graphics(list);
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_DrawListThousandNodes)->Unit(benchmark::kMicrosecond);

}  // namespace
