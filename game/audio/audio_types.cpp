// Registers the component types of the game's audio folder.
#include "game/audio/audio_types.h"

#include "engine/core/registry.h"

namespace salon {

void register_audio_types(eng::Registry& registry) { (void)registry; }

}  // namespace salon
