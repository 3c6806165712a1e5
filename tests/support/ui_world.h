// An engine test world with the interface components of engine/ui registered, and a helper
// that builds nodes from scene JSON the way a scene file would.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/scene/scene_library.h"
#include "engine/ui/ui_types.h"
#include "tests/support/engine_world.h"

namespace test {

struct UiWorld : EngineWorld {
  explicit UiWorld(eng::Services services = {}, eng::WorldConfig config = {}) : EngineWorld(services, std::move(config)) {}
  // Builds the nodes (a JSON array) under an inactive "/Holder", then shows it.
  eng::Node* build(const std::string& nodes_json) {
    eng::Node* holder = world->create_node("Holder");
    holder->set_active(false);
    const auto errors = world->scenes().build_text(*world, "ui.json", "{\"nodes\": " + nodes_json + "}", *holder);
    for (const auto& e : errors) ADD_FAILURE() << e.to_string();
    holder->set_active(true);
    return holder;
  }
  eng::Node* find(const std::string& path) { return world->find("/Holder/" + path); }
};

}  // namespace test
