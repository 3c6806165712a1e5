// MixerAudio: the engine's AudioService over SDL2_mixer, for the windowed game.
//
// What it does
//  [x] Clips: <assets>/sounds/<name>.wav read through SDL_RWops, decoded once; a missing or
//      broken file is logged once and gives clip 0. Lengths from the decoded samples.
//  [x] One-shots overlap: every play takes a free mixer channel (32 at first; when all are
//      busy the pool doubles, up to 128). Loops play until stopped.
//  [x] A voice owns its channel until the channel is given to a later voice, so
//      is_playing/stop/set_muted of a finished voice never touch somebody else's sound.
//  [x] Mute per voice keeps it playing at volume 0, so unmuting resumes in step.
//  [x] set_paused pauses every channel (the window went away) and resumes them.
//  [x] open_desktop_audio: this, or SilentAudio with a log line when no device opens.
//  [ ] No music stream: the music is a looping clip like any other.
//  [ ] No formats other than what Mix_LoadWAV reads (WAV; the game ships only WAV).
//  [ ] advance(dt) does nothing: the device keeps real time.
#pragma once
#include <filesystem>
#include <memory>

#include "engine/services/services.h"

namespace eng {

class MixerAudio final : public AudioService {
 public:
  // Opens the default device (starting SDL's audio part if needed); null when it cannot.
  static std::unique_ptr<MixerAudio> open(std::filesystem::path assets_dir);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  ClipId load_clip(std::string_view name) override;
  std::string clip_name(ClipId clip) override;
  float clip_length(ClipId clip) override;
  VoiceId play(ClipId clip, bool loop, float volume, bool muted) override;
  void stop(VoiceId voice) override;
  bool is_playing(VoiceId voice) override;
  void set_muted(VoiceId voice, bool muted) override;

  void set_paused(bool paused);

 private:
  MixerAudio();
  struct State;
  std::unique_ptr<State> s_;
};

// The real audio when a device opens, else silent audio (logged).
std::unique_ptr<AudioService> open_desktop_audio(const std::filesystem::path& assets_dir);

}  // namespace eng
