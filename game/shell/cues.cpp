/*
 * Forwards a cue request to whatever object under kCuePlayer casts to CuePlayer.
 */
#include "game/shell/cues.h"

#include "engine/tree/world.h"

namespace salon {

void play_cue(const eng::Component& asker, int i, bool CompPlay) {
  if (auto* player = dynamic_cast<CuePlayer*>(asker.world().single_of(kCuePlayer))) player->PlaySingleSound(i, CompPlay);
}

}  // namespace salon
