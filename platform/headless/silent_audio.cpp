// SilentAudio: clip lengths from WAV headers, voices timed by game time, a record of plays.
#include "platform/headless/silent_audio.h"

#include <spdlog/spdlog.h>

#include <cstdint>
#include <fstream>

namespace eng {

namespace {
// The top byte is widened to uint32_t before its shift, since 24 places could push a set bit into
// the sign of an int. Bytes 44 AC 00 00 give 0xAC44, which is 44100.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
}  // namespace

// Walks the RIFF chunks until it meets "data", taking the byte rate from the "fmt " chunk on the
// way. At 176400 bytes a second, a data chunk of 88200 bytes lasts 0.5 s. The size is the one the
// header states; the samples are not read.
std::optional<float> wav_length(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), sizeof riff)) return std::nullopt;
  if (std::string_view(reinterpret_cast<char*>(riff), 4) != "RIFF" ||
      std::string_view(reinterpret_cast<char*>(riff) + 8, 4) != "WAVE")
    return std::nullopt;
  uint32_t byte_rate = 0;
  unsigned char head[8];
  while (in.read(reinterpret_cast<char*>(head), sizeof head)) {
    const std::string_view id(reinterpret_cast<char*>(head), 4);
    const uint32_t size = le32(head + 4);
    if (id == "fmt ") {
      unsigned char fmt[16];
      if (size < sizeof fmt || !in.read(reinterpret_cast<char*>(fmt), sizeof fmt)) return std::nullopt;
      byte_rate = le32(fmt + 8);
      // A "fmt " chunk may be longer than the 16 bytes read: a size of 18 leaves 2 to skip, and an
      // odd 17 leaves 1 plus its pad byte.
      in.seekg(size - sizeof fmt + (size & 1), std::ios::cur);
    } else if (id == "data") {
      // No byte rate yet means "data" came before "fmt ", or the rate was zero; dividing by it
      // would give no usable length.
      if (byte_rate == 0) return std::nullopt;
      return static_cast<float>(size / static_cast<double>(byte_rate));
    } else {
      in.seekg(size + (size & 1), std::ios::cur);  // chunks are padded to an even size
    }
  }
  return std::nullopt;
}

SilentAudio::SilentAudio(std::filesystem::path assets_dir) : assets_dir_(std::move(assets_dir)) {}

ClipId SilentAudio::load_clip(std::string_view name) {
  if (name.empty()) return 0;
  // A known name gets its first id back, so its file is looked at only once. Clips are never
  // removed, which keeps index + 1 valid as an id.
  for (size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i].name == name) return static_cast<ClipId>(i + 1);
  ClipInfo c{std::string(name), kDefaultLength};
  if (!assets_dir_.empty()) {
    const std::filesystem::path file = assets_dir_ / "sounds" / (c.name + ".wav");
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
      if (auto len = wav_length(file)) c.length = *len;
      else spdlog::warn("audio: {} is not a WAV file I can read; taking {} s for it", file.string(), kDefaultLength);
    }
  }
  clips_.push_back(std::move(c));
  return static_cast<ClipId>(clips_.size());
}

std::string SilentAudio::clip_name(ClipId clip) {
  return clip >= 1 && clip <= static_cast<ClipId>(clips_.size()) ? clips_[clip - 1].name : std::string();
}

float SilentAudio::clip_length(ClipId clip) {
  return clip >= 1 && clip <= static_cast<ClipId>(clips_.size()) ? clips_[clip - 1].length : 0.0f;
}

VoiceId SilentAudio::play(ClipId clip, bool loop, float volume, bool muted) {
  if (clip < 1 || clip > static_cast<ClipId>(clips_.size())) return 0;
  const VoiceId id = next_voice_++;
  voices_[id] = Voice{clip, time_ + clips_[clip - 1].length, loop, muted};
  // The oldest record goes before the new one is added: play 1001 pushes out play 1, while
  // plays_total_ reaches 1001.
  if (plays_.size() >= kPlayHistory) plays_.erase(plays_.begin());
  plays_.push_back({clips_[clip - 1].name, time_, loop, volume, muted, id});
  ++plays_total_;
  return id;
}

void SilentAudio::stop(VoiceId voice) { voices_.erase(voice); }

bool SilentAudio::is_playing(VoiceId voice) {
  auto it = voices_.find(voice);
  // The clock is checked even though advance() drops ended voices: a clip of zero length has ended
  // as soon as it starts, yet stays in the map until the next advance().
  return it != voices_.end() && alive(it->second);
}

void SilentAudio::set_muted(VoiceId voice, bool muted) {
  // Changes the voice only; its PlayRecord keeps the muted flag it was started with.
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.muted = muted;
}

void SilentAudio::advance(double dt) {
  time_ += dt;
  // Runs after the clock has moved. A 0.5 s one-shot started at 2.0 ends at 2.5 and is dropped
  // once time_ reaches exactly 2.5.
  std::erase_if(voices_, [this](const auto& kv) { return !alive(kv.second); });
}

std::vector<VoiceId> SilentAudio::playing_voices() const {
  std::vector<VoiceId> out;
  // Voice ids only grow and the map is sorted by them, so this order is oldest first.
  for (const auto& [id, v] : voices_)
    if (alive(v)) out.push_back(id);
  return out;
}

bool SilentAudio::is_muted(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && alive(it->second) && it->second.muted;
}

}  // namespace eng
