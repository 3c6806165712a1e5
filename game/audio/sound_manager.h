// SoundManager: the run-wide home of every sound. Single cues by number on audio_src_Other
// (one-shots that overlap), tool loops on audio_src_Tool (one at a time), and the background
// music on audio_src_Bg, which plays all the time and is only muted or unmuted by the music
// switch. The switches are read from the progress store on every request (keys "Sound" and
// "Music"); nothing is cached.
//
// Also answers what automation scripts ask: the cues played so far, the tool loop sounding,
// whether the music is muted.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/core/value.h"
#include "engine/ui/sound_player.h"
#include "game/shell/cues.h"

namespace salon {

class SoundManager : public eng::Component, public CuePlayer {
  ENG_COMPONENT(SoundManager)
 public:

  std::vector<eng::Clip> SoundClips;      // single cues, by cue number (game/audio/cues.h)
  std::vector<eng::Clip> ToolSoundClips;  // tool loops, by tool cue number
  eng::Ref<eng::SoundPlayer> audio_src_Bg;
  eng::Ref<eng::SoundPlayer> audio_src_Tool;
  eng::Ref<eng::SoundPlayer> audio_src_Other;

  // True when the stored switch ("Sound" if isSound, else "Music") holds 0.
  bool SoundCheck(bool isSound);
  // Plays cue i, unless sound is off, or CompPlay and a single cue is still playing.
  void PlaySingleSound(int i, bool CompPlay) override;
  // Starts tool cue i from its beginning (isPlay) or stops the tool player. Both are ignored
  // while sound is off.
  void PlayToolSound(int i, bool isPlay);
  // Silences every single cue still playing.
  void StopSingleSound();
  // Mutes the music when the music switch is off, unmutes it when on.
  void BGSound();

  // ---- for automation scripts -------------------------------------------------------------
  // The latest single cue numbers actually started (at most kCueHistory), oldest first
  // (dropped requests are not here); cues_total() counts every one.
  static constexpr size_t kCueHistory = 1000;
  const std::vector<int>& cues_played() const { return cues_played_; }
  uint64_t cues_total() const { return cues_total_; }
  // The tool cue sounding on the tool player, or -1 when it is silent.
  int tool_cue() const;
  bool music_muted() const;

  void on_awake() override;
  void on_enable() override { BGSound(); }
  static void reflect(eng::TypeBuilder<SoundManager>& t);

 private:
  std::vector<int> cues_played_;
  uint64_t cues_total_ = 0;
  int tool_cue_ = -1;
};

}  // namespace salon
