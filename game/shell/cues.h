// The cue numbers every part of the game requests sounds by, and the request itself. The clips
// behind them are set in the scene that carries the SoundManager (SoundClips and
// ToolSoundClips, in this order).
//
// A request goes to the world's cue player (the run-wide SoundManager, which registers itself
// under kCuePlayer), so the parts that only ask for sounds need nothing from the audio folder.
#pragma once
#include <string_view>

namespace eng {
class Component;
}

namespace salon {

// What plays the single cues: implemented by the SoundManager.
class CuePlayer {
 public:
  virtual ~CuePlayer() = default;
  virtual void PlaySingleSound(int i, bool CompPlay) = 0;
};
inline constexpr std::string_view kCuePlayer = "CuePlayer";

// Single cue i through the asker's world; CompPlay: only when no other single cue sounds.
// Without a cue player (a scene tested on its own) nothing plays.
void play_cue(const eng::Component& asker, int i, bool CompPlay);

}  // namespace salon

namespace salon::cue {

// Single cues, played as overlapping one-shots (SoundManager::PlaySingleSound).
inline constexpr int Click = 0;      // buttons
inline constexpr int Coin = 1;       // a coin animation lands
inline constexpr int WheelTick = 2;  // the prize wheel turns past a piece
inline constexpr int Wipe = 3;       // the tissue fades a drop
inline constexpr int Popup = 4;      // a popup opens, a paged view moves on
inline constexpr int StepDone = 5;   // a spa step is done
inline constexpr int Shutter = 6;    // a screen capture
inline constexpr int Sparkle = 7;    // a particle effect is shown
inline constexpr int Wrong = 8;      // a spa tool that is not for now is touched
inline constexpr int Jingle = 9;     // the spa treatment is finished
inline constexpr int kSingleCount = 10;

// Tool loops, one at a time on the tool player (SoundManager::PlayToolSound).
inline constexpr int ToolScratch = 0;  // Cleaner, Scrub, Mask, Shinner
inline constexpr int ToolShower = 1;   // Shower
inline constexpr int kToolCount = 2;

}  // namespace salon::cue
