// Tween manager: the cost of one step with many node tweens running (endless yoyo moves, as
// idle animations are), the heap allocations that step makes (none once running), and the
// cost of a tween's whole life (start, run, complete) when tweens come and go every frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/alloc_count.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace {

constexpr double kFrame = 1.0 / 60;

struct Scene {
  eng::Registry registry;
  std::unique_ptr<eng::World> world;
  std::vector<eng::Node*> nodes;
  explicit Scene(int count) {
    eng::register_engine_types(registry);
    world = std::make_unique<eng::World>(eng::Services{}, registry, eng::WorldConfig{});
    for (int i = 0; i < count; ++i) nodes.push_back(world->create_node("Bubble"));
  }
};

void BM_StepRunningTweens(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  eng::TweenManager& tweens = scene.world->tweens();
  for (eng::Node* n : scene.nodes)
    tweens.move_local(*n, {1, 2, 0}, 0.8f).set_loops(-1, eng::LoopType::Yoyo).set_ease(eng::Ease::InOutSine);
  tweens.step(kFrame);  // every tween has started
  const size_t before = bench::allocations();
  for (auto _ : state) tweens.step(kFrame);
  bench::report_allocations(state, bench::allocations() - before, "allocs_per_step");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepRunningTweens)->Arg(100)->Arg(1000)->Arg(10000);

// Ten short fades start each step and as many end: the churn of popups and button feedback.
void BM_TweenLifeCycle(benchmark::State& state) {
  Scene scene(10);
  eng::TweenManager& tweens = scene.world->tweens();
  for (auto _ : state) {
    for (eng::Node* n : scene.nodes) tweens.scale(*n, {1.2f, 1.2f, 1}, 0.1f).on_complete([] {});
    tweens.step(kFrame);
  }
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_TweenLifeCycle);

}  // namespace
