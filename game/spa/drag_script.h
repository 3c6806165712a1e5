// DragScript: picking a spa tool up from the tray. On a press the tool in hand (DragObj) is
// shown just above the finger in place of the tray picture (HideIt) and follows the finger
// until it lifts; the hint (Indicator) shows while the tool is available and not held.
#pragma once
#include "engine/tree/component.h"
#include "engine/tree/reflect.h"
#include "engine/input/work_point.h"
#include "engine/ui/hit_group.h"
#include "engine/ui/particle_effect.h"

namespace salon {

class DragScript : public eng::Component, public eng::DragFollower {
  ENG_COMPONENT(DragScript)
 public:
  eng::Ref<eng::PointerHitGroup> canvasgroup;  // fetched from the node when created
  eng::Ref<eng::Node> DragObj;
  eng::Ref<eng::Node> HideIt;
  eng::Ref<eng::Node> Indicator;
  eng::Ref<eng::ParticleEffect> particle;  // optional

  // How high the finger may press before the tool in hand is held down, as a share of the
  // screen height (pointer down only), and how far above the finger it sits, in world units.
  static constexpr float kPressHeight = 0.7f;
  static constexpr float kAboveFinger = 0.5f;
  static constexpr float kDepth = 50;

  eng::Node* drag_follower() const override { return DragObj.get(); }

  void on_awake() override;
  void on_enable() override;
  void on_disable() override;
  unsigned pointer_events() const override {
    return eng::pointer::Down | eng::pointer::Up | eng::pointer::AllDrag;
  }
  void on_pointer_down(const eng::PointerEvent&) override;
  void on_begin_drag(const eng::PointerEvent&) override;
  void on_drag(const eng::PointerEvent&) override;
  void on_end_drag(const eng::PointerEvent&) override;
  void on_pointer_up(const eng::PointerEvent&) override;
  static void reflect(eng::TypeBuilder<DragScript>& t);

 private:
  // Puts the tool in hand above the primary pointer; clamp_height on pointer down only.
  void place(bool clamp_height);
  // The shared part of a release and a switch-off.
  void put_down();
};

}  // namespace salon
