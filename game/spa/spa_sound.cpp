// Spa sound requests: forwarded to the sound manager when one is running.
#include "game/spa/spa_sound.h"

#include "game/audio/sound_manager.h"

namespace salon::spa_sound {

void cue(int number, bool comp_play) {
  if (SoundManager* s = SoundManager::Instance.get()) s->PlaySingleSound(number, comp_play);
}

void tool(int number, bool play) {
  if (SoundManager* s = SoundManager::Instance.get()) s->PlayToolSound(number, play);
}

void stop_single() {
  if (SoundManager* s = SoundManager::Instance.get()) s->StopSingleSound();
}

}  // namespace salon::spa_sound
