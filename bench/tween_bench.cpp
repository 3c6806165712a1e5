// Tween manager: the cost of one step with many node tweens running (endless yoyo moves, as
// idle animations are), the heap allocations that step makes (none once running), the same
// work done by a plain loop over structs in this binary (the floor a tween step is held
// against), and the cost of a tween's whole life (start, run, complete) when tweens come and
// go every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/alloc_count.h"
#include "engine/tree/reflect.h"
#include "engine/tree/world.h"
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
BENCHMARK(BM_StepRunningTweens)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

// The floor: the same endless yoyo move over plain structs in one array, stepped by a loop
// that knows its one kind of tween (clock, loop, eased progress, mix, write to the node).
void BM_PlainStructBaseline(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  struct Plain {
    eng::Node* node;
    eng::Vec3 from, to;
    double elapsed;
    float duration;
  };
  std::vector<Plain> plain;
  for (eng::Node* n : scene.nodes) plain.push_back({n, n->local_position(), {1, 2, 0}, 0, 0.8f});
  for (auto _ : state) {
    for (Plain& p : plain) {
      p.elapsed += kFrame;
      const long long loop = static_cast<long long>(p.elapsed / p.duration);
      double t = p.elapsed / p.duration - static_cast<double>(loop);
      if (loop % 2 == 1) t = 1 - t;
      const float e = -0.5f * (std::cos(3.14159265f * static_cast<float>(t)) - 1);
      const eng::Vec3 v{p.from.x * (1 - e) + p.to.x * e, p.from.y * (1 - e) + p.to.y * e,
                        p.from.z * (1 - e) + p.to.z * e};
      p.node->set_local_position(v);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainStructBaseline)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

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
