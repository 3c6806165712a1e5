// Interface components in a running frame: a particle stream kept at its pool's size
// (simulated and drawn, through a renderer that only counts quads), and many animators
// pulsing at once (the spa's hints, the menu's buttons). Each reports the heap allocations
// a frame makes once running.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/services/null_renderer.h"
#include "bench/alloc_count.h"
#include "engine/tree/reflect.h"
#include "engine/tree/world.h"
#include "engine/ui/animator.h"
#include "engine/ui/camera.h"
#include "engine/ui/particle_effect.h"

namespace {

constexpr double kFrame = 1.0 / 60;

class CountingRenderer final : public eng::NullRenderer {
 public:
  size_t quads = 0;
  eng::TextureId load_texture(std::string_view) override { return 1; }  // every sprite draws
  void draw_quad(eng::TextureId, const eng::Vec2[4], const eng::Vec2[4], eng::Color) override { ++quads; }
};

struct Scene {
  CountingRenderer renderer;
  eng::Registry registry;
  std::unique_ptr<eng::World> world;
  Scene() {
    eng::register_engine_types(registry);
    eng::Services services;
    services.renderer = &renderer;
    world = std::make_unique<eng::World>(services, registry, eng::WorldConfig{});
    world->create_node("Camera")->add_component<eng::Camera>();
  }
};

// A stream that keeps the pool full: every frame some particles die and as many are born.
void BM_ParticleStreamFrame(benchmark::State& state) {
  Scene scene;
  auto& fx = scene.world->create_node("Foam")->add_component<eng::ParticleEffect>();
  fx.max_particles = static_cast<int>(state.range(0));
  fx.lifetime = 1;
  fx.rate = static_cast<float>(state.range(0)) * 2;
  fx.looping = true;
  fx.gravity = {0, -2};
  fx.stop();  // it played on being added: start again with the pool and rate above
  fx.play();
  for (int i = 0; i < 120; ++i) scene.world->frame(kFrame);  // full and running
  const size_t before = bench::allocations();
  const size_t quads_before = scene.renderer.quads;
  for (auto _ : state) scene.world->frame(kFrame);
  bench::report_allocations(state, bench::allocations() - before, "allocs_per_frame");
  state.counters["quads_per_frame"] = benchmark::Counter(static_cast<double>(scene.renderer.quads - quads_before),
                                                         benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticleStreamFrame)->Arg(100)->Arg(1000)->Arg(10000);

// Many nodes each pulsing with a looping two-step scale clip and a rotation wobble.
void BM_AnimatorsFrame(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < state.range(0); ++i) {
    auto& a = scene.world->create_node("Hint" + std::to_string(i))->add_component<eng::Animator>();
    a.clips = {"Pulse: 1.2 loop; scale 1 -> 1.08 -> 1 ease InOutSine; rotation 0 -> 5 -> -5 -> 0"};
    a.default_clip = "Pulse";
  }
  for (int i = 0; i < 10; ++i) scene.world->frame(kFrame);  // started and playing
  const size_t before = bench::allocations();
  for (auto _ : state) scene.world->frame(kFrame);
  bench::report_allocations(state, bench::allocations() - before, "allocs_per_frame");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatorsFrame)->Arg(100)->Arg(1000);

}  // namespace
