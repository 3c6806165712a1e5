// Trigger contacts: one frame (no renderer) of a scene with n trigger circles drifting over a
// portrait screen, as coins in flight and stickers over a face do, so that some pairs begin
// to overlap every frame. The figure is the frame; with a few shapes it is the rest of the
// frame, from a hundred on it is the contact step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/tree/world.h"
#include "engine/physics/collider.h"

namespace {

class Counter final : public eng::Component {
  ENG_COMPONENT(Counter)
 public:
  int* enters = nullptr;
  void on_trigger_enter(eng::Collider2D&) override { ++*enters; }
};

struct Field {
  eng::Registry registry;
  std::unique_ptr<eng::World> world;
  std::vector<eng::Node*> nodes;
  std::vector<eng::Vec2> velocity;
  int enters = 0;
  explicit Field(int count) {
    eng::register_engine_types(registry);
    world = std::make_unique<eng::World>(eng::Services{}, registry, eng::WorldConfig{});
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0, 1080), y(0, 1920), v(-3, 3);
    for (int i = 0; i < count; ++i) {
      eng::Node* n = world->create_node("Coin");
      n->set_local_position({x(rng), y(rng), 0});
      auto& c = n->add_component<eng::CircleCollider2D>();
      c.radius = 12;
      n->add_component<Counter>().enters = &enters;
      nodes.push_back(n);
      velocity.push_back({v(rng), v(rng)});
    }
    world->frame(1.0 / 60);
  }
  void drift() {
    for (size_t i = 0; i < nodes.size(); ++i) {
      eng::Vec3 p = nodes[i]->local_position();
      p.x = std::fmod(p.x + velocity[i].x + 1080, 1080.0f);
      p.y = std::fmod(p.y + velocity[i].y + 1920, 1920.0f);
      nodes[i]->set_local_position(p);
    }
  }
};

void BM_TriggerFrame(benchmark::State& state) {
  Field f(static_cast<int>(state.range(0)));
  f.enters = 0;
  for (auto _ : state) {
    f.drift();
    f.world->frame(1.0 / 60);
  }
  state.counters["enters_per_frame"] = benchmark::Counter(f.enters, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TriggerFrame)->Arg(10)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
