// LateAudio: silent audio until the worker has opened the mixer, then the mixer.
#include "platform/sdl/late_audio.h"

#include <spdlog/spdlog.h>

#include "platform/headless/silent_audio.h"
#include "platform/sdl/sdl_audio.h"

namespace eng {

LateAudio::LateAudio(std::filesystem::path assets_dir)
    : assets_(std::move(assets_dir)), silent_(std::make_unique<SilentAudio>(assets_)) {
  worker_ = std::thread([this] {
    mixer_ = MixerAudio::open(assets_);
    worker_done_.store(true, std::memory_order_release);
  });
}

LateAudio::~LateAudio() {
  // The worker writes mixer_, so it must have ended before the mixer is torn down; a device still
  // being opened is waited for here.
  if (worker_.joinable()) worker_.join();
  voices_.clear();
  mixer_.reset();
}

void LateAudio::poll() {
  // Until the flag is set this is one atomic load, so the frame loop can call it freely. Once it
  // is set, the join below has only the thread's last steps to wait for.
  if (joined_ || !worker_done_.load(std::memory_order_acquire)) return;
  worker_.join();
  joined_ = true;
  if (!mixer_) {
    spdlog::warn("audio: playing without sound (silent audio)");
    return;
  }
  // A pause asked for before the device was there was only remembered; it is applied before any
  // loop starts on the mixer.
  if (paused_) mixer_->set_paused(true);
  // Loops that began before the device was there (the music) carry on on it.
  for (auto& [id, v] : voices_) {
    // One-shots still running are not moved: they finish on silent audio's clock, so is_playing()
    // stays true for their full length.
    if (v.on_device || !v.loop || !silent_->is_playing(v.id)) continue;
    const ClipId clip = device_clip(v.clip);
    const VoiceId dv = clip ? mixer_->play(clip, true, v.volume, v.muted) : 0;
    silent_->stop(v.id);
    v.on_device = true;
    // Only the backend's id changes. The caller's id is the map key, so a handle from before the
    // switch can still stop or mute the loop.
    v.id = dv;
  }
  std::erase_if(voices_, [this](const auto& e) { return !e.second.on_device && !silent_->is_playing(e.second.id); });
}

bool LateAudio::settled() {
  poll();
  return joined_;
}

bool LateAudio::on_device() {
  poll();
  return joined_ && mixer_ != nullptr;
}

ClipId LateAudio::device_clip(ClipId clip) {
  if (clip < 1 || clip > static_cast<ClipId>(clips_.size()) || !mixer_) return 0;
  Clip& c = clips_[clip - 1];
  // Remembers the attempt as well as its result, so a clip the device could not load is not tried
  // again at each play.
  if (!c.device_tried) {
    c.device_tried = true;
    c.device = mixer_->load_clip(c.name);
  }
  return c.device;
}

ClipId LateAudio::load_clip(std::string_view name) {
  const std::string key(name);
  if (auto it = by_name_.find(key); it != by_name_.end()) return it->second;
  // As the device would: a clip whose file is not there is 0. Silent audio gives its length.
  const std::filesystem::path file = assets_ / "sounds" / (key + ".wav");
  std::error_code ec;
  const bool there = std::filesystem::is_regular_file(file, ec);
  if (!there) spdlog::error("audio: clip \"{}\": cannot open {}", name, file.string());
  const ClipId silent = there ? silent_->load_clip(name) : 0;
  ClipId id = 0;
  if (silent) {
    clips_.push_back({key, silent, 0, false});
    id = static_cast<ClipId>(clips_.size());
  }
  // Failures are stored too, as 0, so a missing file is looked for and logged once per name.
  by_name_.emplace(key, id);
  return id;
}

std::string LateAudio::clip_name(ClipId clip) {
  return clip >= 1 && clip <= static_cast<ClipId>(clips_.size()) ? clips_[clip - 1].name : std::string();
}

float LateAudio::clip_length(ClipId clip) {
  if (clip < 1 || clip > static_cast<ClipId>(clips_.size())) return 0;
  // Asking for a length may load the clip on the device; if that fails, the length silent audio
  // holds is used.
  if (on_device())
    if (const ClipId d = device_clip(clip)) return mixer_->clip_length(d);
  return silent_->clip_length(clips_[clip - 1].silent);
}

VoiceId LateAudio::play(ClipId clip, bool loop, float volume, bool muted) {
  if (clip < 1 || clip > static_cast<ClipId>(clips_.size())) return 0;
  Voice v{false, 0, clip, loop, muted, volume};
  // on_device() polls first, so waiting loops move to the mixer before this sound picks its
  // backend.
  if (on_device()) {
    const ClipId d = device_clip(clip);
    v.on_device = true;
    v.id = d ? mixer_->play(d, loop, volume, muted) : 0;
    if (!v.id) return 0;
  } else {
    v.id = silent_->play(clips_[clip - 1].silent, loop, volume, muted);
    if (!v.id) return 0;
  }
  const VoiceId id = next_voice_++;
  voices_.emplace(id, v);
  // Ended device voices are not removed elsewhere unless stopped, so ids 64, 128 and so on trigger
  // a sweep that keeps the map from growing with each sound played.
  if (id % 64 == 0)  // forget the one-shots that have ended
    std::erase_if(voices_, [this](const auto& e) {
      return e.second.on_device ? !mixer_->is_playing(e.second.id) : !silent_->is_playing(e.second.id);
    });
  return id;
}

void LateAudio::stop(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  if (it->second.on_device) mixer_->stop(it->second.id);
  else silent_->stop(it->second.id);
  voices_.erase(it);
}

bool LateAudio::is_playing(VoiceId voice) {
  poll();
  auto it = voices_.find(voice);
  if (it == voices_.end()) return false;
  return it->second.on_device ? mixer_->is_playing(it->second.id) : silent_->is_playing(it->second.id);
}

void LateAudio::set_muted(VoiceId voice, bool muted) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  // Kept here as well as in the backend, because poll() starts a moved loop with this value.
  it->second.muted = muted;
  if (it->second.on_device) mixer_->set_muted(it->second.id, muted);
  else silent_->set_muted(it->second.id, muted);
}

void LateAudio::advance(double dt) {
  // Runs even with a device open, as one-shots begun on silent audio still need its clock to end.
  silent_->advance(dt);
  poll();
}

void LateAudio::set_paused(bool paused) {
  paused_ = paused;
  // joined_ is tested first: until the join, the worker may still be writing mixer_.
  if (joined_ && mixer_) mixer_->set_paused(paused);
}

}  // namespace eng
