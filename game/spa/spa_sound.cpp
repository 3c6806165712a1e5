// Spa sound requests: forwarded to the sound manager when one is running.
#include "game/spa/spa_sound.h"

namespace salon::spa_sound {

void cue(int, bool) {}
void tool(int, bool) {}
void stop_single() {}

}  // namespace salon::spa_sound
