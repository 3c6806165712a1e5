// Sound requests of the spa components. Each goes to the run-wide sound manager of the
// asker's world when there is one and does nothing when there is not (a spa scene started on
// its own in a test).
#pragma once

namespace eng {
class Component;
}

namespace salon::spa_sound {

// A single cue by number (0 click, 3 tissue wipe, 5 step done); comp_play: only when the
// single-sound player is silent.
void cue(const eng::Component& asker, int number, bool comp_play);
// Starts tool cue `number` (0 scratch tools, 1 shower) or stops the tool player.
void tool(const eng::Component& asker, int number, bool play);
// Stops every single cue still sounding.
void stop_single(const eng::Component& asker);

}  // namespace salon::spa_sound
