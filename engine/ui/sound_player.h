// SoundPlayer: plays sounds for its node through the world's audio service: one main voice
// (music, a tool loop) set with clip and play(), plus any number of one-shots (clicks,
// coins) that overlap each other and the main voice.
//
//   {"type": "SoundPlayer", "clip": "music_loop", "loop": true, "volume": 0.6,
//    "play_on_enable": true}
//
// play() replaces the main voice with clip from its start; play_one_shot adds a voice and
// leaves the others playing. is_playing() is true while the main voice or any one-shot is
// still sounding (one-shots end with their clip, by game time under silent audio). stop()
// stops them all. set_mute applies to the running voices at once and to later ones; volume
// applies to voices started after it is set. Switching the player off, hiding its node or
// destroying it stops its voices (a node kept across scene loads keeps playing), and
// play_on_enable starts clip each time it is switched on. While switched off, play and
// play_one_shot do nothing. Without an audio service, or with a clip that does not load,
// everything is a quiet no-op.
#pragma once
#include <string>
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/core/value.h"
#include "engine/services/services.h"

namespace eng {

class SoundPlayer : public Component {
  ENG_COMPONENT(SoundPlayer)
 public:
  Clip clip;
  bool loop = false;
  bool mute = false;
  float volume = 1;
  bool play_on_enable = false;

  void play();
  void play_one_shot(const Clip& one_shot);
  void stop();
  bool is_playing() const;
  void set_mute(bool muted);
  const std::string& clip_name() const { return clip.name; }

  void on_enable() override;
  void on_update() override;
  void on_disable() override;
  static void reflect(TypeBuilder<SoundPlayer>& t);

 private:
  void play_one_shot_named(std::string name) { play_one_shot(Clip{std::move(name)}); }  // bindable form
  void forget_ended();

  VoiceId main_ = 0;
  std::vector<VoiceId> one_shots_;
};

}  // namespace eng
