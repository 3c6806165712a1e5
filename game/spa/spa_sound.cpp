// Spa sound requests: forwarded to the sound manager when one is running.
#include "game/spa/spa_sound.h"

#include "engine/tree/world.h"
#include "game/audio/sound_manager.h"

namespace salon::spa_sound {

void cue(const eng::Component& asker, int number, bool comp_play) {
  if (SoundManager* s = asker.world().single<SoundManager>()) s->PlaySingleSound(number, comp_play);
}

void tool(const eng::Component& asker, int number, bool play) {
  if (SoundManager* s = asker.world().single<SoundManager>()) s->PlayToolSound(number, play);
}

void stop_single(const eng::Component& asker) {
  if (SoundManager* s = asker.world().single<SoundManager>()) s->StopSingleSound();
}

}  // namespace salon::spa_sound
