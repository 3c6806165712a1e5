// Registers the component types of the game's spa folder.
#include "game/spa/spa_types.h"

#include "engine/core/registry.h"

namespace salon {

void register_spa_types(eng::Registry& registry) { (void)registry; }

}  // namespace salon
