// MixerAudio: clips as Mix_Chunks, voices as owned mixer channels.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/headless/silent_audio.h"

namespace eng {

namespace {
// Sizes of the channel pool: play() starts from the first and doubles 32, 64, 128, so it stops
// growing exactly at the second.
constexpr int kFirstChannels = 32;
constexpr int kMostChannels = 128;
}  // namespace

struct MixerAudio::State {
  std::filesystem::path assets;
  // Set when open() started SDL's audio itself; the destructor then shuts it down, and otherwise
  // leaves it to whoever started it.
  bool own_subsystem = false;
  bool opened = false;  // the device is open: the mixer is ours to close
  struct ClipData {
    std::string name;
    Mix_Chunk* chunk = nullptr;
    float length = 0;
  };
  std::vector<ClipData> clips;                          // ClipId = index + 1
  std::map<std::string, ClipId, std::less<>> by_name;   // failures too (0), to log once
  struct Voice {
    int channel = -1;
    float volume = 1;
  };
  std::unordered_map<VoiceId, Voice> voices;  // only voices that still own their channel
  std::vector<VoiceId> owner;                 // per channel
  VoiceId next_voice = 1;
  // Output byte rate of the opened device; it turns a chunk's byte count into seconds.
  int bytes_per_second = 0;

  // Returns -1 for an unknown voice, 0 included, or for one whose channel has passed to a later
  // voice. stop, is_playing and set_muted all go through this check before touching a channel.
  int channel_of(VoiceId v) const {
    auto it = voices.find(v);
    return it != voices.end() && owner[it->second.channel] == v ? it->second.channel : -1;
  }
  // Maps 0..1 onto the mixer's 0..128, clamping first: 0.5 gives 64, and 1.7 gives 128.
  static int mix_volume(float volume, bool muted) {
    return muted ? 0 : static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  }
};

MixerAudio::MixerAudio() : s_(std::make_unique<State>()) {}

std::unique_ptr<MixerAudio> MixerAudio::open(std::filesystem::path assets_dir) {
  // From here on an early return destroys the half-built object, and the two flags tell the
  // destructor what there is to undo.
  std::unique_ptr<MixerAudio> a(new MixerAudio());
  State& s = *a->s_;
  s.assets = std::move(assets_dir);
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      spdlog::warn("audio: SDL audio does not start: {}", SDL_GetError());
      return nullptr;
    }
    s.own_subsystem = true;
  }
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    spdlog::warn("audio: no sound device: {}", Mix_GetError());
    return nullptr;
  }
  s.opened = true;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // Asks for the values really in use. For 44100 Hz, 2 channels and 16 bits the rate below is
  // 44100 * 2 * 2 = 176400 bytes per second.
  Mix_QuerySpec(&freq, &format, &channels);
  s.bytes_per_second = freq * channels * (SDL_AUDIO_BITSIZE(format) / 8);
  // Owner 0 means the channel was never used; voice ids start at 1, so the two cannot be confused.
  s.owner.assign(Mix_AllocateChannels(kFirstChannels), 0);
  return a;
}

MixerAudio::~MixerAudio() {
  if (s_->opened) {
    // Channels stop before their chunks are freed, and the chunks go while the mixer is still
    // open.
    Mix_HaltChannel(-1);
    for (auto& c : s_->clips) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
  }
  if (s_->own_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

ClipId MixerAudio::load_clip(std::string_view name) {
  // A name that failed before also ends here with 0, so the disk is not tried again for it.
  if (auto it = s_->by_name.find(name); it != s_->by_name.end()) return it->second;
  const std::filesystem::path file = s_->assets / "sounds" / (std::string(name) + ".wav");
  ClipId id = 0;
  SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
  if (!rw) {
    spdlog::error("audio: clip \"{}\": cannot open {}", name, file.string());
  } else if (Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1); !chunk) {
    spdlog::error("audio: clip \"{}\": {} does not decode: {}", name, file.string(), Mix_GetError());
  } else {
    // The chunk is already in the device's format, so bytes over byte rate gives seconds: 88200 /
    // 176400 = 0.5.
    const float length = s_->bytes_per_second > 0 ? chunk->alen / static_cast<float>(s_->bytes_per_second) : 0;
    s_->clips.push_back({std::string(name), chunk, length});
    // The size after the push is index + 1, which leaves 0 free to mean failure.
    id = static_cast<ClipId>(s_->clips.size());
  }
  s_->by_name.emplace(std::string(name), id);
  return id;
}

std::string MixerAudio::clip_name(ClipId clip) {
  return clip >= 1 && clip <= static_cast<ClipId>(s_->clips.size()) ? s_->clips[clip - 1].name : std::string();
}

float MixerAudio::clip_length(ClipId clip) {
  return clip >= 1 && clip <= static_cast<ClipId>(s_->clips.size()) ? s_->clips[clip - 1].length : 0.0f;
}

VoiceId MixerAudio::play(ClipId clip, bool loop, float volume, bool muted) {
  if (clip < 1 || clip > static_cast<ClipId>(s_->clips.size())) return 0;
  Mix_Chunk* chunk = s_->clips[clip - 1].chunk;
  // Channel -1 asks for the first free one; a loop count of -1 repeats without end, and 0 plays
  // once.
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  while (channel < 0 && static_cast<int>(s_->owner.size()) < kMostChannels) {
    // owner must stay as long as the mixer's channel list, because channel numbers index it.
    s_->owner.resize(Mix_AllocateChannels(static_cast<int>(s_->owner.size()) * 2), 0);
    channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  }
  if (channel < 0) {
    spdlog::warn("audio: all {} channels busy, \"{}\" not played", s_->owner.size(), s_->clips[clip - 1].name);
    return 0;
  }
  // A channel keeps its volume from one sound to the next, so it is set on every play, or a muted
  // predecessor would silence this one.
  Mix_Volume(channel, State::mix_volume(volume, muted));
  // The former owner is dropped before its id is overwritten; otherwise its entry would stay in
  // voices for good.
  if (VoiceId previous = s_->owner[channel]) s_->voices.erase(previous);
  const VoiceId id = s_->next_voice++;
  s_->owner[channel] = id;
  s_->voices[id] = {channel, volume};
  return id;
}

void MixerAudio::stop(VoiceId voice) {
  if (const int c = s_->channel_of(voice); c >= 0) Mix_HaltChannel(c);
}

bool MixerAudio::is_playing(VoiceId voice) {
  const int c = s_->channel_of(voice);
  return c >= 0 && Mix_Playing(c) != 0;
}

void MixerAudio::set_muted(VoiceId voice, bool muted) {
  // The lookup cannot insert, since channel_of has just found the voice. The stored volume is what
  // unmuting restores.
  if (const int c = s_->channel_of(voice); c >= 0) Mix_Volume(c, State::mix_volume(s_->voices[voice].volume, muted));
}

void MixerAudio::set_paused(bool paused) {
  if (paused) Mix_Pause(-1);
  else Mix_Resume(-1);
}

std::unique_ptr<AudioService> open_desktop_audio(const std::filesystem::path& assets_dir) {
  // A null result has already released what open() started and logged the reason, so callers get a
  // usable service either way.
  if (auto mixer = MixerAudio::open(assets_dir)) return mixer;
  spdlog::warn("audio: playing without sound (silent audio)");
  return std::make_unique<SilentAudio>(assets_dir);
}

}  // namespace eng
