// LateAudio: the windowed game's audio, with the sound device opened on a worker thread so
// that the first frame never waits for it (a machine without sound spends a tenth of a second
// finding that out).
//
// What it does
//  [x] Until the device is open, sounds go to silent audio: one-shots played then are not
//      heard; loops (the music) still playing when the device opens start on it then.
//  [x] Clip ids are its own and stay the same once the device is open; clips are loaded on
//      the device the first time they play there.
//  [x] No device: silent audio for the rest of the run (logged), as open_desktop_audio does.
//  [x] Nothing blocks: the frame loop only looks whether the worker is done, and joins it
//      once it is.
//  [ ] No way to open the device again later (a headset plugged in mid-game).
#pragma once
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/services/services.h"

namespace eng {

class MixerAudio;
class SilentAudio;

class LateAudio final : public AudioService {
 public:
  explicit LateAudio(std::filesystem::path assets_dir);
  ~LateAudio() override;
  LateAudio(const LateAudio&) = delete;
  LateAudio& operator=(const LateAudio&) = delete;

  ClipId load_clip(std::string_view name) override;
  std::string clip_name(ClipId clip) override;
  float clip_length(ClipId clip) override;
  VoiceId play(ClipId clip, bool loop, float volume, bool muted) override;
  void stop(VoiceId voice) override;
  bool is_playing(VoiceId voice) override;
  void set_muted(VoiceId voice, bool muted) override;
  void advance(double dt) override;

  void set_paused(bool paused);
  // Whether the worker has finished (with a device or without one).
  bool settled();
  // Whether sounds now reach a real device.
  bool on_device();

 private:
  struct Clip {
    std::string name;
    ClipId silent = 0, device = 0;
    bool device_tried = false;
  };
  struct Voice {
    bool on_device = false;
    VoiceId id = 0;  // in the backend it plays on
    ClipId clip = 0;
    bool loop = false, muted = false;
    float volume = 1;
  };
  void poll();
  ClipId device_clip(ClipId clip);

  std::filesystem::path assets_;
  std::unique_ptr<SilentAudio> silent_;
  std::unique_ptr<MixerAudio> mixer_;  // set by the worker, read after it is joined
  std::thread worker_;
  std::atomic<bool> worker_done_{false};
  bool joined_ = false;
  bool paused_ = false;
  std::vector<Clip> clips_;  // ClipId = index + 1
  std::unordered_map<std::string, ClipId> by_name_;
  std::unordered_map<VoiceId, Voice> voices_;
  VoiceId next_voice_ = 1;
};

}  // namespace eng
