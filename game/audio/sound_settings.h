// SounOnOff: the settings panel of a scene. A gear button shows and hides the panel's buttons
// (their "In" and "Out" tweens); the sound and music switches store their state ("Sound",
// "Music": 0 on, 1 off) and show it; the exit button opens the exit popup.
//
// The panel reads the stored switches when it starts; after that its switch state lives in
// s_val and m_val, while the sound manager reads the store on every request.
#pragma once
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/core/value.h"
#include "engine/tween/named_tweens.h"
#include "engine/ui/image.h"

namespace salon {

class SounOnOff : public eng::Component {
  ENG_COMPONENT(SounOnOff)
 public:
  std::vector<eng::Ref<eng::NamedTweens>> Btns;  // each with "In" (show) and "Out" (hide)
  std::vector<eng::Sprite> s_Button;  // sound switch pictures: 0 off, 1 on
  eng::Ref<eng::Image> Sound;
  std::vector<eng::Sprite> m_Button;  // music switch pictures: 0 off, 1 on
  eng::Ref<eng::Image> Music;
  bool s_val = true;     // sound effects on
  bool m_val = true;     // music on
  bool setting = false;  // the panel's buttons are shown
  bool isDone = true;    // the gear may be used again

  void SoundOnOff();
  void MusicOnOff();
  // Shows or hides the panel's buttons; the gear then rests for 0.3 s.
  void Settings();
  // Opens the exit popup.
  void Exit();
  void SoundsSet(bool val);
  void MusicSet(bool val);

  void on_start() override;
  static void reflect(eng::TypeBuilder<SounOnOff>& t);

 private:
  eng::Routine wait();
  void show_switch(eng::Image* image, const std::vector<eng::Sprite>& sprites, bool on);
  bool store_switch(std::string_view key, bool on);  // the state kept
};

}  // namespace salon
