// Registers the component types of the game's shell folder.
#include "game/shell/shell_types.h"

#include "engine/core/registry.h"

namespace salon {

void register_shell_types(eng::Registry& registry) { (void)registry; }

}  // namespace salon
