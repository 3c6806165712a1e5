// Tween manager: the cost of one step with many node tweens running (endless yoyo moves, as
// idle animations are), the heap allocations that step makes (none once running), the same
// work done by a plain loop over structs in this binary (the floor a tween step is held
// against), the cost of a tween's whole life (start, run, complete) when tweens come and go
// every frame, a step over mixed kinds and eases, a step in which some tweens end and others
// start, and a step after a tweened node went (when every target is looked at).
//
// "Scattered": the tweens (and the plain structs) visit their nodes in a shuffled order, as
// the nodes of a real scene lie about the heap, so each write lands on a node far from the
// last one. The packed baseline writes its values to one array instead of to nodes: what the
// loop costs without the nodes' memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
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
  // scattered: the nodes in a shuffled order.
  Scene(int count, bool scattered = false) {
    eng::register_engine_types(registry);
    world = std::make_unique<eng::World>(eng::Services{}, registry, eng::WorldConfig{});
    for (int i = 0; i < count; ++i) nodes.push_back(world->create_node("Bubble"));
    if (scattered) std::shuffle(nodes.begin(), nodes.end(), std::mt19937(11));
  }
};

void step_running(benchmark::State& state, bool scattered) {
  Scene scene(static_cast<int>(state.range(0)), scattered);
  eng::TweenManager& tweens = scene.world->tweens();
  for (eng::Node* n : scene.nodes)
    tweens.move_local(*n, {1, 2, 0}, 0.8f).set_loops(-1, eng::LoopType::Yoyo).set_ease(eng::Ease::InOutSine);
  tweens.step(kFrame);  // every tween has started
  const size_t before = bench::allocations();
  for (auto _ : state) tweens.step(kFrame);
  bench::report_allocations(state, bench::allocations() - before, "allocs_per_step");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StepRunningTweens(benchmark::State& state) { step_running(state, false); }
BENCHMARK(BM_StepRunningTweens)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_StepRunningTweensScattered(benchmark::State& state) { step_running(state, true); }
BENCHMARK(BM_StepRunningTweensScattered)->Arg(1000)->Arg(10000)->Arg(100000);

// The same running step when a tweened node goes before every step (and another comes with
// its own tween): each step then looks at every tween's target before it writes to it.
void BM_StepRunningTweensWhileTargetsGo(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  eng::TweenManager& tweens = scene.world->tweens();
  auto start = [&](eng::Node& n) {
    tweens.move_local(n, {1, 2, 0}, 0.8f).set_loops(-1, eng::LoopType::Yoyo).set_ease(eng::Ease::InOutSine);
  };
  for (eng::Node* n : scene.nodes) start(*n);
  tweens.step(kFrame);
  size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    eng::Node*& n = scene.nodes[next++ % scene.nodes.size()];
    n->parent()->detach_child(n).reset();
    n = scene.world->create_node("Bubble");
    start(*n);
    state.ResumeTiming();
    tweens.step(kFrame);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepRunningTweensWhileTargetsGo)->Arg(10000)->Arg(100000);

// The floor: the same endless yoyo move over plain structs in one array, stepped by a loop
// that knows its one kind of tween (clock, loop, eased progress, mix, write to the node).
void plain_structs(benchmark::State& state, bool scattered) {
  Scene scene(static_cast<int>(state.range(0)), scattered);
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

void BM_PlainStructBaseline(benchmark::State& state) { plain_structs(state, false); }
BENCHMARK(BM_PlainStructBaseline)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PlainStructBaselineScattered(benchmark::State& state) { plain_structs(state, true); }
BENCHMARK(BM_PlainStructBaselineScattered)->Arg(1000)->Arg(10000)->Arg(100000);

// The same loop writing each value into one packed array in place of a node.
void BM_PlainStructPackedTargets(benchmark::State& state) {
  struct Plain {
    eng::Vec3 from, to;
    double elapsed;
    float duration;
  };
  const size_t count = static_cast<size_t>(state.range(0));
  std::vector<Plain> plain(count, Plain{{0, 0, 0}, {1, 2, 0}, 0, 0.8f});
  std::vector<eng::Vec3> out(count);
  for (auto _ : state) {
    for (size_t i = 0; i < count; ++i) {
      Plain& p = plain[i];
      p.elapsed += kFrame;
      const long long loop = static_cast<long long>(p.elapsed / p.duration);
      double t = p.elapsed / p.duration - static_cast<double>(loop);
      if (loop % 2 == 1) t = 1 - t;
      const float e = -0.5f * (std::cos(3.14159265f * static_cast<float>(t)) - 1);
      out[i] = {p.from.x * (1 - e) + p.to.x * e, p.from.y * (1 - e) + p.to.y * e, p.from.z * (1 - e) + p.to.z * e};
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainStructPackedTargets)->Arg(1000)->Arg(10000)->Arg(100000);

// What the nodes' memory alone costs: each node written once a step in the order made, with
// its first two lines (where its transform lies) asked for sixteen nodes ahead and nothing
// worked out. At 100,000 nodes this is the floor the node layout sets for anything that
// moves every node.
void BM_NodeWritesOnly(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  const size_t count = scene.nodes.size();
  float x = 0;
  for (auto _ : state) {
    x += 1;
    for (size_t i = 0; i < count; ++i) {
      if (i + 16 < count) {
        const char* ahead = reinterpret_cast<const char*>(scene.nodes[i + 16]);
        __builtin_prefetch(ahead, 1);
        __builtin_prefetch(ahead + 64, 1);
      }
      scene.nodes[i]->set_local_position({x, 2, 0});
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NodeWritesOnly)->Arg(10000)->Arg(100000);

// 10,000 running tweens of four kinds and five eases, interleaved, as a busy scene has them:
// pulsing scales, drifting moves, fading and turning icons.
void BM_StepMixedTweens(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  eng::TweenManager& tweens = scene.world->tweens();
  const eng::Ease eases[] = {eng::Ease::InOutSine, eng::Ease::OutQuad, eng::Ease::Linear, eng::Ease::OutBack,
                             eng::Ease::InOutCubic};
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    eng::Node& n = *scene.nodes[i];
    const float seconds = 0.5f + 0.1f * static_cast<float>(i % 7);
    eng::Tween* t = nullptr;
    switch (i % 4) {
      case 0: t = &tweens.scale(n, {1.2f, 1.2f, 1}, seconds); break;
      case 1: t = &tweens.move_local(n, {3, 4, 0}, seconds); break;
      case 2: t = &tweens.rotate(n, 30, seconds); break;
      case 3: t = &tweens.move_local_x(n, 8, seconds); break;
    }
    t->set_loops(-1, eng::LoopType::Yoyo).set_ease(eases[i % 5]);
  }
  tweens.step(kFrame);
  const size_t before = bench::allocations();
  for (auto _ : state) tweens.step(kFrame);
  bench::report_allocations(state, bench::allocations() - before, "allocs_per_step");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepMixedTweens)->Arg(10000);

// 10,000 running tweens of which a hundred end on each step (with a completion callback) and
// a hundred new ones start: the gaps left behind are closed as the step goes.
void BM_StepWithEnds(benchmark::State& state) {
  constexpr int kRunning = 10000, kEnding = 100;
  Scene scene(kRunning);
  eng::TweenManager& tweens = scene.world->tweens();
  int completed = 0;
  // The first ones last 1..100 steps, a hundred of each length; every later one lasts 100.
  auto start = [&](eng::Node& n, int steps) {
    tweens.scale(n, {1.1f, 1.1f, 1}, static_cast<float>(steps * kFrame)).on_complete([&] { ++completed; });
  };
  for (int i = 0; i < kRunning; ++i) start(*scene.nodes[static_cast<size_t>(i)], 1 + i / kEnding);
  int next = 0;
  for (auto _ : state) {
    tweens.step(kFrame);
    for (int i = 0; i < kEnding; ++i, ++next) start(*scene.nodes[static_cast<size_t>(next % kRunning)], 100);
  }
  benchmark::DoNotOptimize(completed);
  state.SetItemsProcessed(state.iterations() * kRunning);
}
BENCHMARK(BM_StepWithEnds);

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
