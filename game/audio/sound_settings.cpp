// SounOnOff: the settings panel's switches, its gear and its exit button.
#include "game/audio/sound_settings.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "game/shell/cues.h"
#include "game/audio/sound_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/keys.h"

namespace salon {

void SounOnOff::on_start() {
  eng::ProgressStore* store = services().store;
  s_val = !store || store->get_int(keys::Sound) == keys::kSwitchOn;
  m_val = !store || store->get_int(keys::Music) == keys::kSwitchOn;
  SoundsSet(s_val);
  MusicSet(m_val);
}

// Writes the switch and reads it back: a write the store could not keep (a full disk) leaves
// the switch as stored, with a log line, so what shows is always what is kept.
bool SounOnOff::store_switch(std::string_view key, bool on) {
  eng::ProgressStore* store = services().store;
  if (!store) return on;
  store->set_int(key, on ? keys::kSwitchOn : keys::kSwitchOff);
  const bool stored = store->get_int(key) == keys::kSwitchOn;
  if (stored != on)
    world().log().error(fmt::format("settings: the {} switch could not be saved; it stays {}", key, stored ? "on" : "off"));
  return stored;
}

void SounOnOff::show_switch(eng::Image* image, const std::vector<eng::Sprite>& sprites, bool on) {
  const size_t i = on ? 1 : 0;
  if (image && i < sprites.size()) image->set_sprite(sprites[i]);
}

void SounOnOff::SoundsSet(bool val) {
  s_val = store_switch(keys::Sound, val);
  show_switch(Sound.get(), s_Button, s_val);
}

void SounOnOff::MusicSet(bool val) {
  m_val = store_switch(keys::Music, val);
  show_switch(Music.get(), m_Button, m_val);
  if (SoundManager* sm = world().single<SoundManager>()) sm->BGSound();
}

void SounOnOff::SoundOnOff() {
  const bool was_on = s_val;
  s_val = !s_val;
  // The click still sounds when switching off: the new state is not stored yet.
  if (was_on) play_cue(*this, cue::Click, false);
  SoundsSet(s_val);
}

void SounOnOff::MusicOnOff() {
  m_val = !m_val;
  play_cue(*this, cue::Click, false);
  MusicSet(m_val);
}

void SounOnOff::Settings() {
  if (!isDone) return;
  isDone = false;
  play_cue(*this, cue::Click, false);
  start_routine(wait());
  const bool was_shown = setting;
  setting = !setting;
  const char* id = was_shown ? "Out" : "In";
  for (auto& b : Btns)
    if (eng::NamedTweens* t = b.get()) t->restart(id);
}

eng::Routine SounOnOff::wait() {
  co_await eng::Seconds(0.3);
  isDone = true;
}

void SounOnOff::Exit() {
  if (GameManager* gm = world().single<GameManager>()) gm->OpenPopup(3);
}

void SounOnOff::reflect(eng::TypeBuilder<SounOnOff>& t) {
  t.field("Btns", &SounOnOff::Btns)
      .field("s_Button", &SounOnOff::s_Button)
      .field("Sound", &SounOnOff::Sound)
      .field("m_Button", &SounOnOff::m_Button)
      .field("Music", &SounOnOff::Music)
      .field("s_val", &SounOnOff::s_val)
      .field("m_val", &SounOnOff::m_val)
      .field("setting", &SounOnOff::setting)
      .field("isDone", &SounOnOff::isDone)
      .method("SoundOnOff", &SounOnOff::SoundOnOff)
      .method("MusicOnOff", &SounOnOff::MusicOnOff)
      .method("Settings", &SounOnOff::Settings)
      .method("Exit", &SounOnOff::Exit)
      .method("SoundsSet", &SounOnOff::SoundsSet)
      .method("MusicSet", &SounOnOff::MusicSet);
}

}  // namespace salon
