// Registers the component types of the game's spa folder.
#include "game/spa/spa_types.h"

#include "engine/tree/reflect.h"
#include "game/spa/bottom_bar.h"
#include "game/spa/drag_script.h"
#include "game/spa/fruits.h"
#include "game/spa/scratch_tools.h"
#include "game/spa/spa_help.h"
#include "game/spa/tissue.h"

namespace salon {

// Adds the concrete spa components to the registry in one call; ScratchTool is left out because it
// is abstract, so a further tool built on it needs a line of its own here.
void register_spa_types(eng::Registry& registry) {
  registry.add<DragScript>();
  registry.add<BottomBar>();
  registry.add<Cleaner>();
  registry.add<Scrub>();
  registry.add<Mask>();
  registry.add<Shinner>();
  registry.add<Shower>();
  registry.add<Tissue>();
  registry.add<Fruits>();
  registry.add<FirstHelp>();
  registry.add<WrongTool>();
  registry.add<WashOff>();
  registry.add<PlayCue>();
}

}  // namespace salon
