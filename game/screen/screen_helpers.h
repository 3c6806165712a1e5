// Screen-level helpers that scenes attach to their nodes: backgrounds stretched over the whole
// screen (CameraFill, and CameraAdjust, which also moves the view between authored camera
// positions), the hold-to-activate listener of buttons and stickers, the finishing of placed
// stickers (Delparticles), and the decorations (ChangeBG, CatMove, Rotate, PlayAllAnim,
// PlayParticles, Board, SideBar). None of them keeps anything in the progress store.
#pragma once
#include <string>
#include <vector>

#include "engine/tree/event.h"
#include "engine/tree/reflect.h"
#include "engine/core/value.h"
#include "engine/tween/named_tweens.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/particle_effect.h"

namespace salon {

// The local scale that stretches a picture of w x h world units over a view whose height is
// four times the camera's orthographic size, at the screen's own shape: (W / w, H / h, 0).
// Each axis gets its own factor (stretched, not cropped). Zero sizes give a zero factor.
eng::Vec3 background_fit(eng::Vec2 sprite_world_size, float orthographic_size, eng::Vec2i screen);

// Fits BG when created (see background_fit); its own node's scale becomes (1, 1, 1).
class CameraFill : public eng::Component {
  ENG_COMPONENT(CameraFill)
 public:
  eng::Ref<eng::Image> BG;
  void on_awake() override;
  static void reflect(eng::TypeBuilder<CameraFill>& t);
};

// Fits BG like CameraFill, and moves the view between camera positions: SelectCamera(i) fires
// AnimationIn[i] on CameraAnim; SelectCamera(7) fires the way back from the previous choice.
class CameraAdjust : public eng::Component {
  ENG_COMPONENT(CameraAdjust)
 public:
  static constexpr int kWholeView = 7;  // the selection that goes back out

  eng::Ref<eng::Image> BG;
  eng::Ref<eng::Animator> CameraAnim;
  std::vector<std::string> AnimationIn;
  std::vector<std::string> AnimationOut;
  int current = -1;
  int previous = -1;

  void SelectCamera(int i);
  void EnableBG() {}
  void on_awake() override;
  static void reflect(eng::TypeBuilder<CameraAdjust>& t);
};

// Hold-to-activate: fires onLongPress once per press held for holdDuration seconds, filling
// Slider by the seconds held. The indicator (Slider's parent) shows 200 px above the finger.
class ButtonLongPressListener : public eng::Component {
  ENG_COMPONENT(ButtonLongPressListener)
 public:
  static constexpr float kPressHeight = 0.7f;    // share of the screen height the finger may reach
  static constexpr float kAboveFinger = 200;     // screen pixels
  static constexpr float kDepth = 50;

  float holdDuration = 0.5f;
  eng::Event onLongPress;
  eng::Ref<eng::Image> Slider;
  bool isPointerDown = false;
  bool isLongPressed = false;
  float elapsedTime = 0;
  eng::Ref<eng::Button> button;

  void on_awake() override;
  void on_update() override;
  unsigned pointer_events() const override { return eng::pointer::Down | eng::pointer::Up; }
  void on_pointer_down(const eng::PointerEvent& e) override;
  void on_pointer_up(const eng::PointerEvent& e) override;
  static void reflect(eng::TypeBuilder<ButtonLongPressListener>& t);

 private:
  void show_indicator(bool on);
};

// On a placed sticker: EnableOptions brings its edit controls back on top; DelPart plays the
// sparkle and 2.1 s later DestroyIt takes away everything that makes it editable.
class Delparticles : public eng::Component {
  ENG_COMPONENT(Delparticles)
 public:
  static constexpr double kFinishDelay = 2.1;

  eng::Ref<eng::Node> part;
  eng::Ref<eng::Node> EditOptions;
  bool isAttach = false;

  void EnableOptions();
  void DelPart();
  void DestroyIt();
  static void reflect(eng::TypeBuilder<Delparticles>& t);
};

// Cycles Bg through Bgs_sp; the first press shows the second background.
class ChangeBG : public eng::Component {
  ENG_COMPONENT(ChangeBG)
 public:
  std::vector<eng::Sprite> Bgs_sp;
  eng::Ref<eng::Image> Bg;
  int indexno = 0;
  void BGChange();
  static void reflect(eng::TypeBuilder<ChangeBG>& t);
};

// Rises one world unit a second; above y 4 it counts one up on its first child's text, takes
// a random colour and starts again at y -4.
class CatMove : public eng::Component {
  ENG_COMPONENT(CatMove)
 public:
  static constexpr float kTop = 4.0f, kBottom = -4.0f;
  void on_update() override;
  static void reflect(eng::TypeBuilder<CatMove>&) {}
};

enum class Rotation { ClockWise = 0, AntiClockWise = 1 };

// Turns its node about z by speed degrees a second.
class Rotate : public eng::Component {
  ENG_COMPONENT(Rotate)
 public:
  salon::Rotation Rotation = salon::Rotation::ClockWise;
  float speed = 0;
  void on_update() override;
  static void reflect(eng::TypeBuilder<Rotate>& t);
};

// Restarts its tweens from the start (every entry of each NamedTweens, in list order) each
// time it is enabled, and on PlayAnim. Empty entries are skipped.
class PlayAllAnim : public eng::Component {
  ENG_COMPONENT(PlayAllAnim)
 public:
  std::vector<eng::Ref<eng::NamedTweens>> Anim;
  void PlayAnim();
  void on_enable() override { PlayAnim(); }
  static void reflect(eng::TypeBuilder<PlayAllAnim>& t);
};

// Starts its effects with the sparkle cue each time it is enabled; silences every single
// cue when it is disabled.
class PlayParticles : public eng::Component {
  ENG_COMPONENT(PlayParticles)
 public:
  std::vector<eng::Ref<eng::ParticleEffect>> part;
  bool isSound = false;
  void on_enable() override;
  void on_disable() override;
  static void reflect(eng::TypeBuilder<PlayParticles>& t);
};

// A board or panel that a button or an animation event puts away.
class Board : public eng::Component {
  ENG_COMPONENT(Board)
 public:
  void DisableObj();
  static void reflect(eng::TypeBuilder<Board>& t);
};

// Marks a side panel; no behaviour of its own.
class SideBar : public eng::Component {
  ENG_COMPONENT(SideBar)
 public:
  static void reflect(eng::TypeBuilder<SideBar>&) {}
};

void register_screen_types(eng::Registry& registry);

}  // namespace salon
