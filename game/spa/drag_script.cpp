// Tool dragging: showing, placing and hiding the tool in hand.
#include "game/spa/drag_script.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/input/input.h"
#include "engine/ui/camera.h"
#include "game/shell/scene_refs.h"

namespace salon {

// Turns pointer events on a tray node into a tool held above the finger. A press hides the tray
// picture and the hint, places DragObj and shows it; each drag event only moves it. A release and
// a switch-off both go through put_down, so either way the tray picture is back and the tool
// hidden, but only a release brings the hint back.
void DragScript::on_awake() { canvasgroup = eng::Ref<eng::PointerHitGroup>(get_component<eng::PointerHitGroup>()); }

void DragScript::on_enable() { show(Indicator, true); }

void DragScript::on_disable() {
  show(Indicator, false);
  put_down();
}

void DragScript::put_down() {
  show(HideIt, true);
  if (particle) particle->stop();
  show(DragObj, false);
}

void DragScript::on_pointer_down(const eng::PointerEvent&) {
  world().log().info(fmt::format("tool picked up: {}", node().name()));
  show(HideIt, false);
  play(particle.get());
  show(Indicator, false);
  // Placed before it is shown, so the tool does not appear for a moment where it was last left.
  place(true);
  show(DragObj, true);
}

void DragScript::on_begin_drag(const eng::PointerEvent&) {
  if (canvasgroup) canvasgroup->blocks_hits = false;
}

void DragScript::on_drag(const eng::PointerEvent&) { place(false); }

void DragScript::on_end_drag(const eng::PointerEvent&) {
  if (canvasgroup) canvasgroup->blocks_hits = true;
}

void DragScript::on_pointer_up(const eng::PointerEvent&) {
  show(Indicator, true);
  put_down();
}

void DragScript::place(bool clamp_height) {
  eng::Camera* cam = world().main_camera();
  if (!cam || !DragObj) return;
  eng::Vec2 p = world().input().primary_position();
  // With a screen height of 1000 the limit is 700: a press at y = 800 is placed as if at 700,
  // while a later drag at 800 is followed as it is.
  const float top = kPressHeight * static_cast<float>(world().screen_size().y);
  if (clamp_height && p.y >= top) p.y = top;
  const eng::Vec3 w = cam->screen_to_world({p.x, p.y, kDepth});
  DragObj->set_position({w.x, w.y + kAboveFinger, 0});
}

void DragScript::reflect(eng::TypeBuilder<DragScript>& t) {
  t.field("canvasgroup", &DragScript::canvasgroup)
      .field("DragObj", &DragScript::DragObj)
      .field("HideIt", &DragScript::HideIt)
      .field("Indicator", &DragScript::Indicator)
      .field("particle", &DragScript::particle);
}

}  // namespace salon
