// SoundPlayer: the main voice, the one-shots and their mute.
#include "engine/ui/sound_player.h"

#include <algorithm>

#include "engine/tree/world.h"

namespace eng {

// Starts, mutes and stops voices of the world's audio service for one node, keeping only their
// ids: main_ for the replaceable voice, where 0 means none, and one_shots_ for the overlapping
// ones. Starting a sound needs the player active and enabled, and disabling it stops them all.
// Each update drops the ids of voices that have ended.
void SoundPlayer::play() {
  AudioService* audio = services().audio;
  if (!audio || !is_active_and_enabled()) return;
  if (main_) audio->stop(main_);
  // Cleared before the lookup, so a clip that does not load leaves no id of the voice just
  // stopped.
  main_ = 0;
  if (const ClipId id = world().clip(clip)) main_ = audio->play(id, loop, volume, mute);
}

void SoundPlayer::play_one_shot(const Clip& one_shot) {
  AudioService* audio = services().audio;
  if (!audio || !is_active_and_enabled()) return;
  forget_ended();
  const ClipId id = world().clip(one_shot);
  if (!id) return;
  if (const VoiceId v = audio->play(id, false, volume, mute)) one_shots_.push_back(v);
}

void SoundPlayer::stop() {
  if (AudioService* audio = services().audio) {
    if (main_) audio->stop(main_);
    for (VoiceId v : one_shots_) audio->stop(v);
  }
  main_ = 0;
  one_shots_.clear();
}

// Asks the service about the ids it holds, because an ended voice stays listed until the next
// forget_ended().
bool SoundPlayer::is_playing() const {
  AudioService* audio = services().audio;
  if (!audio) return false;
  if (main_ && audio->is_playing(main_)) return true;
  return std::any_of(one_shots_.begin(), one_shots_.end(), [audio](VoiceId v) { return audio->is_playing(v); });
}

void SoundPlayer::set_mute(bool muted) {
  // Stored before the service is looked up: play() and play_one_shot() pass this field to the
  // voices they start later.
  mute = muted;
  AudioService* audio = services().audio;
  if (!audio) return;
  if (main_) audio->set_muted(main_, muted);
  for (VoiceId v : one_shots_) audio->set_muted(v, muted);
}

void SoundPlayer::forget_ended() {
  AudioService* audio = services().audio;
  if (!audio) return;
  if (main_ && !audio->is_playing(main_)) main_ = 0;
  std::erase_if(one_shots_, [audio](VoiceId v) { return !audio->is_playing(v); });
}

void SoundPlayer::on_enable() {
  if (play_on_enable) play();
}

void SoundPlayer::on_update() { forget_ended(); }

void SoundPlayer::on_disable() { stop(); }

void SoundPlayer::reflect(TypeBuilder<SoundPlayer>& t) {
  t.field("clip", &SoundPlayer::clip)
      .field("loop", &SoundPlayer::loop)
      .field("mute", &SoundPlayer::mute)
      .field("volume", &SoundPlayer::volume)
      .field("play_on_enable", &SoundPlayer::play_on_enable)
      .method("play", &SoundPlayer::play)
      .method("stop", &SoundPlayer::stop)
      .method("set_mute", &SoundPlayer::set_mute)
      .method("play_one_shot", &SoundPlayer::play_one_shot_named);
}

}  // namespace eng
