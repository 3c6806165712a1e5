// SoundManager: cue requests, tool loops and the music mute.
#include "game/audio/sound_manager.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "game/shell/keys.h"

namespace salon {


// Turns numbered sound requests into calls on three sound players, checking the stored switches
// each time. The instance that wins claim_single on waking also becomes the world's cue player.
// Single cues overlap and go into a bounded history, a tool cue replaces the one before it, and
// the music is only muted or unmuted.
void SoundManager::on_awake() {
  // The kept one is also the world's cue player, which every part's play_cue reaches.
  if (world().claim_single(*this)) world().set_single(*this, kCuePlayer);
}

// Without a store both switches count as on, so sound still works.
bool SoundManager::SoundCheck(bool isSound) {
  eng::ProgressStore* store = services().store;
  if (!store) return true;
  return store->get_int(isSound ? keys::Sound : keys::Music) == keys::kSwitchOn;
}

void SoundManager::PlaySingleSound(int i, bool CompPlay) {
  if (!SoundCheck(true)) return;
  eng::SoundPlayer* other = audio_src_Other.get();
  if (!other) return;
  // Comes before the range check, so a bad number asked for while a cue is sounding is dropped
  // without a warning.
  if (CompPlay && other->is_playing()) return;
  if (i < 0 || i >= static_cast<int>(SoundClips.size())) {
    world().log().warn(fmt::format("SoundManager: no single cue {} (the scene sets {})", i, SoundClips.size()));
    return;
  }
  other->play_one_shot(SoundClips[i]);
  // Drops the oldest number once the history is full: with 1000 kept, the 1001st cue pushes out
  // the first, while cues_total_ goes on to 1001.
  if (cues_played_.size() >= kCueHistory) cues_played_.erase(cues_played_.begin());
  cues_played_.push_back(i);
  ++cues_total_;
}

void SoundManager::PlayToolSound(int i, bool isPlay) {
  if (!SoundCheck(true)) return;
  eng::SoundPlayer* tool = audio_src_Tool.get();
  if (!tool) return;
  if (!isPlay) {
    tool->stop();
    tool_cue_ = -1;
    return;
  }
  if (i < 0 || i >= static_cast<int>(ToolSoundClips.size())) {
    world().log().warn(fmt::format("SoundManager: no tool cue {} (the scene sets {})", i, ToolSoundClips.size()));
    return;
  }
  // Set before play(), which reads clip and restarts the main voice from it.
  tool->clip = ToolSoundClips[i];
  tool->play();
  tool_cue_ = i;
}

void SoundManager::StopSingleSound() {
  if (eng::SoundPlayer* other = audio_src_Other.get()) other->stop();
}

// Reads the stored switch, so a caller changing it must store the new value first, as
// SounOnOff::MusicSet does.
void SoundManager::BGSound() {
  if (eng::SoundPlayer* bg = audio_src_Bg.get()) bg->set_mute(!SoundCheck(false));
}

int SoundManager::tool_cue() const {
  const eng::SoundPlayer* tool = audio_src_Tool.get();
  // Asks the player as well, because tool_cue_ keeps its number when the voice ends by itself or
  // the player is switched off.
  return tool && tool->is_playing() ? tool_cue_ : -1;
}

bool SoundManager::music_muted() const {
  const eng::SoundPlayer* bg = audio_src_Bg.get();
  return bg && bg->mute;
}

void SoundManager::reflect(eng::TypeBuilder<SoundManager>& t) {
  t.instance("Instance")
      .field("SoundClips", &SoundManager::SoundClips)
      .field("ToolSoundClips", &SoundManager::ToolSoundClips)
      .field("audio_src_Bg", &SoundManager::audio_src_Bg)
      .field("audio_src_Tool", &SoundManager::audio_src_Tool)
      .field("audio_src_Other", &SoundManager::audio_src_Other)
      .method("StopSingleSound", &SoundManager::StopSingleSound)
      .method("BGSound", &SoundManager::BGSound)
      .method("SoundCheck", &SoundManager::SoundCheck)
      .method("PlaySingleSound", &SoundManager::PlaySingleSound)
      .method("PlayToolSound", &SoundManager::PlayToolSound);
}


}  // namespace salon
