// Sound requests of the spa components. Each goes to the run-wide sound manager when there
// is one and does nothing when there is not (a spa scene started on its own in a test).
#pragma once

namespace salon::spa_sound {

// A single cue by number (0 click, 3 tissue wipe, 5 step done); comp_play: only when the
// single-sound player is silent.
void cue(int number, bool comp_play);
// Starts tool cue `number` (0 scratch tools, 1 shower) or stops the tool player.
void tool(int number, bool play);
// Stops every single cue still sounding.
void stop_single();

}  // namespace salon::spa_sound
