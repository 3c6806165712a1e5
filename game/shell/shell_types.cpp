// Registers the component types of the game's shell folder.
#include "game/shell/shell_types.h"

#include "engine/core/registry.h"
#include "game/shell/game_manager.h"
#include "game/shell/scene_flow.h"
#include "game/shell/selection_scene.h"

namespace salon {

void register_shell_types(eng::Registry& registry) {
  registry.add<GameManager>();
  registry.add<GotoScene>();
  registry.add<Splash>();
  registry.add<Loading>();
  registry.add<LoadScene>();
  registry.add<SelectionScene>();
  registry.add<LeaveAsk>();
}

}  // namespace salon
