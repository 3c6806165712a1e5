// NailArt: the nail art scene's controller. The hand offers one finger button at a time, in
// finger order; choosing it swaps the hand for the large working nail and brings in the
// working tools (colours and stickers). Once a tool has been used the Done button shows;
// Done fits a copy of the decorated nail onto the finger's slot, clears the working nail and
// brings the hand back with the next finger. After the fifth finger the closing sequence
// runs: the camera animation, the screenshot, Pic and Fadepart shown in turn, the fade out.
//
// Timings: init 2 s after the start; `wait` 1 s, then the copy, 0.5 s, the next finger;
// `End` 3 s, camera, 8.3 s, screenshot, 1 s, Pic, 3 s, Fadepart, 3 s, "FadeOut".
//
// Each fitted nail is stored for its finger (keys::nail_look, NailRecord), the first of a visit
// clearing the earlier visit's set, so that the finished girl (NailLook) wears them.
#pragma once
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/tree/world.h"
#include "engine/tween/named_tweens.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace salon {

class TakeScreenshot;

class NailArt : public eng::Component {
  ENG_COMPONENT(NailArt)
 public:
  eng::Ref<eng::Node> DoneButton;
  eng::Ref<TakeScreenshot> capture;
  eng::Ref<eng::Node> Pic;
  eng::Ref<eng::Animator> Camera;
  eng::Ref<eng::NamedTweens> Fade;
  eng::Ref<eng::Node> Fadepart;
  eng::Ref<eng::NamedTweens> Hand;
  eng::Ref<eng::NamedTweens> Finger;
  std::vector<eng::Ref<eng::Node>> Fingers;
  std::vector<eng::Ref<eng::Button>> FingersBtns;
  eng::Ref<eng::Image> WorkingNail;
  eng::Ref<eng::Node> InstantiateObj;
  eng::Ref<eng::Node> ImagePoint;
  int Finger_index = 0;
  std::vector<eng::Ref<eng::NamedTweens>> Finger_Items;
  std::vector<eng::Ref<eng::NamedTweens>> Hand_items;
  int workingTool = 0;
  bool Done = false;
  int countFinger = -1;

  static constexpr double kInitDelay = 2.0;

  void selectFinger(int i);
  void FitWorkingNail();
  void PlaySound();
  void init();
  void disableBtns();
  void Change_Items(bool isHand);

  // Whether the closing sequence has started, and how many fittings were made (scripts).
  bool ending() const { return ending_; }

  void on_awake() override;
  void on_start() override;
  void on_update() override;
  static void reflect(eng::TypeBuilder<NailArt>& t);

 private:
  eng::Routine wait();
  eng::Routine End();
  // Stores the working nail for its finger (keys::nail_look), for the finished girl.
  void keep_nail();
  bool ending_ = false;
  int fitted_ = 0;
};

// The scene's NailArt (the one that set itself when it was created), or null.
NailArt* nail_art(eng::World& world);

}  // namespace salon
