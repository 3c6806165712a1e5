// Feeds arbitrary bytes to the scene loader as a scene file: it must report errors, never
// crash, and leave nothing built when it fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <spdlog/spdlog.h>

#include "engine/tree/world.h"
#include "engine/scene/scene_library.h"
#include "game/register.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static eng::Registry* registry = [] {
    auto* r = new eng::Registry();
    spdlog::set_level(spdlog::level::off);  // millions of refused inputs, each logged, would be most of the time
    eng::register_engine_types(*r);
    salon::register_game_types(*r);
    return r;
  }();
  eng::World world(eng::Services{}, *registry, eng::WorldConfig{});
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto errors = world.scenes().build_text(world, "fuzz.json", text, world.scene_root());
  if (!errors.empty() && world.scene_root().child_count() != 0) std::abort();
  for (size_t i = 0; i < world.scene_root().child_count(); ++i) world.activate_tree(*world.scene_root().child(i));
  world.frame(1.0 / 60);
  return 0;
}
