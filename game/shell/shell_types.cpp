// Registers the component types of the game's shell folder.
#include "game/shell/shell_types.h"

#include "engine/tree/reflect.h"
#include "game/shell/game_manager.h"
#include "game/shell/grown_ups.h"
#include "game/shell/parental_gate.h"
#include "game/shell/scene_flow.h"
#include "game/shell/selection_scene.h"

namespace salon {

// Hands each component class to the registry the caller passes in and keeps nothing itself. A new
// component of this folder needs its own add call here and its header included above, because add
// takes the class as its template argument.
void register_shell_types(eng::Registry& registry) {
  registry.add<GameManager>();
  registry.add<GotoScene>();
  registry.add<Splash>();
  registry.add<Loading>();
  registry.add<LoadScene>();
  registry.add<ParentalGate>();
  registry.add<GateShape>();
  registry.add<GatedButton>();
  registry.add<PlayTime>();
  registry.add<BreakTime>();
  registry.add<AdvertsOffText>();
  registry.add<SelectionScene>();
  registry.add<LeaveAsk>();
}

}  // namespace salon
