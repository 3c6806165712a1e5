// Registers the component types of the game's audio folder.
#include "game/audio/audio_types.h"

#include "engine/tree/reflect.h"
#include "game/audio/sound_manager.h"
#include "game/audio/sound_settings.h"

namespace salon {

void register_audio_types(eng::Registry& registry) {
  registry.add<SoundManager>();
  registry.add<SounOnOff>();
}

}  // namespace salon
