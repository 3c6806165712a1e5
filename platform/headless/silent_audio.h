// SilentAudio: an AudioService that plays nothing and remembers everything it was asked to
// play. Used headless (no sound device) and as the audio double of tests and scripts.
// Plain C++: no SDL, so tests can use it on its own.
//
// What it does
//  [x] Clips by name; the length comes from <assets>/sounds/<name>.wav's header when that
//      file exists and reads, else 0.5 s (a file that exists but does not read is logged).
//      With no assets folder every clip is 0.5 s, so tests can name any clip.
//  [x] Voices live in game time: advance(dt) (called by the world each frame) moves the
//      clock; a one-shot plays while less than its length has passed since it started, a
//      loop until it is stopped.
//  [x] The latest kPlayHistory plays are recorded (clip name, game time, loop, volume,
//      muted) oldest first, and every play is counted: a long run keeps flat memory.
//  [ ] No sound, no mixing, no channel limit.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/services.h"

namespace eng {

struct PlayRecord {
  std::string clip;
  double time = 0;  // game time when it started
  bool loop = false;
  float volume = 1;
  bool muted = false;
  VoiceId voice = 0;
};

// Length in seconds of a PCM WAV file from its header; nullopt when it is not one.
std::optional<float> wav_length(const std::filesystem::path& file);

class SilentAudio final : public AudioService {
 public:
  static constexpr float kDefaultLength = 0.5f;
  static constexpr size_t kPlayHistory = 1000;
  explicit SilentAudio(std::filesystem::path assets_dir = {});

  ClipId load_clip(std::string_view name) override;  // never 0 for a non-empty name
  std::string clip_name(ClipId clip) override;
  float clip_length(ClipId clip) override;
  VoiceId play(ClipId clip, bool loop, float volume, bool muted) override;  // 0 for clip 0
  void stop(VoiceId voice) override;
  bool is_playing(VoiceId voice) override;
  void set_muted(VoiceId voice, bool muted) override;
  void advance(double dt) override;

  // ---- queries for tests and scripts ------------------------------------------------------
  // The latest plays (at most kPlayHistory), oldest first; plays_total() counts them all.
  const std::vector<PlayRecord>& plays() const { return plays_; }
  uint64_t plays_total() const { return plays_total_; }
  std::vector<VoiceId> playing_voices() const;  // oldest first
  bool is_muted(VoiceId voice) const;           // false for a voice that is not playing
  double time() const { return time_; }

 private:
  struct ClipInfo {
    std::string name;
    float length = kDefaultLength;
  };
  struct Voice {
    ClipId clip = 0;
    double end = 0;  // game time it stops; loops never
    bool loop = false;
    bool muted = false;
  };
  bool alive(const Voice& v) const { return v.loop || time_ < v.end; }

  std::filesystem::path assets_dir_;
  std::vector<ClipInfo> clips_;  // ClipId = index + 1
  std::map<VoiceId, Voice> voices_;
  std::vector<PlayRecord> plays_;
  uint64_t plays_total_ = 0;
  VoiceId next_voice_ = 1;
  double time_ = 0;
};

}  // namespace eng
