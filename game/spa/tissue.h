// Tissue: the wipe tool's tool in hand. Every new touch of a water drop ("Drop") fades it by
// 0.15; a touch of a drop that has faded out takes it away, and the fifth drop taken away
// ends the wipe step: the tool is put down, the BottomBar enters the next step and ticks the
// checklist board.
#pragma once
#include "engine/tree/component.h"
#include "engine/tree/reflect.h"
#include "engine/ui/image.h"

namespace salon {

class BottomBar;
class DragScript;

class Tissue : public eng::Component {
  ENG_COMPONENT(Tissue)
 public:
  static constexpr int kDropsPerWipe = 5;
  static constexpr float kFade = 0.15f;
  static constexpr float kFillPerFade = 0.02595f;

  eng::Ref<BottomBar> Bar;
  eng::Ref<eng::Node> Slider;
  eng::Ref<DragScript> Drag;

  int taken() const { return i; }
  void on_awake() override;
  void on_disable() override;
  void on_trigger_enter(eng::Collider2D& other) override;
  static void reflect(eng::TypeBuilder<Tissue>& t);

 private:
  eng::Ref<eng::Image> fill;
  int i = 0;
};

}  // namespace salon
