// A bare world for engine tests: engine types plus the probe, no services, fixed frames.
#pragma once
#include <memory>

#include "engine/tree/world.h"
#include "engine/input/input.h"
#include "engine/ui/camera.h"
#include "tests/support/probe.h"

namespace test {

constexpr double kFrame = 1.0 / 60.0;

struct EngineWorld {
  eng::Registry registry;
  std::unique_ptr<eng::World> world;

  explicit EngineWorld(eng::Services services = {}, eng::WorldConfig config = {}) {
    eng::register_engine_types(registry);
    registry.add<Probe>();
    world = std::make_unique<eng::World>(services, registry, std::move(config));
  }
  eng::World& w() { return *world; }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world->frame(kFrame);
  }
  // A camera of orthographic size 5 at the origin: 192 screen pixels per world unit on
  // the default 1080 x 1920 screen.
  eng::Camera& add_camera() {
    eng::Node* n = world->create_node("Camera");
    return n->add_component<eng::Camera>();
  }
};

}  // namespace test
