// Fruits: the fruit mask and the nose strip. The player opens the side panel, lays a fruit
// slice on the face or picks a nose strip, and presses start; a slider fills over about two
// seconds, then the fruit (or the strip with the dirt on the nose) comes off with particles
// and the BottomBar's Next closes the activity (the strip also ticks the checklist board).
#pragma once
#include <vector>

#include "engine/tree/component.h"
#include "engine/tree/reflect.h"
#include "engine/core/value.h"
#include "engine/tween/named_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/particle_effect.h"

namespace salon {

class BottomBar;

class Fruits : public eng::Component {
  ENG_COMPONENT(Fruits)
 public:
  static constexpr float kFillStep = 0.005f;
  static constexpr double kFillWait = 0.01;
  static constexpr double kFullWait = 0.1;

  eng::Ref<BottomBar> bar;
  eng::Ref<eng::NamedTweens> SideBar;
  std::vector<eng::Ref<eng::Node>> Content;
  std::vector<eng::Ref<eng::Node>> FaceFruits;
  eng::Ref<eng::Image> NoseStrip;
  std::vector<eng::Sprite> NoseStrip_sp;
  eng::Ref<eng::Node> Slider;
  eng::Ref<eng::Node> Dirt;
  std::vector<eng::Ref<eng::ParticleEffect>> FaceParticles;
  std::vector<eng::Ref<eng::Button>> FruitsBtns;
  eng::Ref<eng::Button> NoseBtn;
  // The start buttons of the fruit page (0) and the nose page (1). A start button stops
  // responding once its fill has begun: it stays shown, and a second tap on it does nothing
  // (one strip, one star on the board).
  std::vector<eng::Ref<eng::Button>> StartButtons;

  void SidebarOpen(int i);
  void SelectFruit(int i);
  void SelectNoseStrip(int i);
  void ButtonStart(bool isNose);
  eng::Routine wait(bool val);
  void Remove();
  void RemoveNoseStrip();

  void on_start() override;
  static void reflect(eng::TypeBuilder<Fruits>& t);

 private:
  int previous = -1;
  int current = 0;
  eng::Ref<eng::Image> fill;
};

}  // namespace salon
