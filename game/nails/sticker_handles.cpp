// Resize and rotate handles, and the configurable interface drag.
#include "game/nails/sticker_handles.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/camera.h"
#include "game/nails/nail_tools.h"
#include "game/shell/scene_refs.h"

namespace salon {

namespace {
// Turns pointer events into changes of scale, angle or position, for a sticker's handles and for
// freely dragged interface elements. Each handle computes one value from the pointer and gives it
// to both the controls and the sticker, so the two stay matched. A press switches the controls'
// InstantiateDrag off through switch_parent() and the release switches it back on. The rotate
// handle must see a press before a drag, because the press stores the centre and the offset that
// the drag reads; the resize handle carries nothing from one event to the next. MyDragScript
// collects its start positions and references in on_awake(), and its later handlers rely on them.
void switch_parent(const eng::Ref<InstantiateDrag>& p, bool on) {
  if (p) p->set_enabled(on);
}
}  // namespace

// ---- resize ----------------------------------------------------------------------------------

void IncreaseSize::on_start() {
  // scale_step() adds the y of this value to the number it logs; the scale it sets does not depend
  // on it.
  if (Dragparent) {
    const eng::Vec3 s = Dragparent->node().local_scale();
    initScale = {s.x, s.y};
  }
}

// The scale is absolute, not relative to the size at the press. With the centre at (1, 2) and the
// pointer at world (4, 6), d = hypot(3, 4) = 5, so x and y scale both become 5. Without a camera
// or controls nothing changes.
void IncreaseSize::scale_step(eng::Vec2 screen) {
  eng::Camera* cam = world().main_camera();
  if (!cam || !Dragparent) return;
  const eng::Vec3 w = cam->screen_to_world({screen.x, screen.y, 0});
  const eng::Vec3 c = Dragparent->node().position();
  const float d = std::hypot(w.x - c.x, w.y - c.y);
  world().log().info(fmt::format("({}, {})", d, d + initScale.y));
  Dragparent->node().set_local_scale({d, d, 0});
  if (Sticker) Sticker->set_local_scale({d, d, 0});
}

// The size follows the pointer from the press itself, before any movement.
void IncreaseSize::on_pointer_down(const eng::PointerEvent& e) {
  scale_step(e.position);
  switch_parent(Dragparent, false);
}

void IncreaseSize::on_drag(const eng::PointerEvent& e) { scale_step(e.position); }

void IncreaseSize::on_pointer_up(const eng::PointerEvent&) { switch_parent(Dragparent, true); }

void IncreaseSize::reflect(eng::TypeBuilder<IncreaseSize>& t) {
  t.field("Dragparent", &IncreaseSize::Dragparent).required().field("Sticker", &IncreaseSize::Sticker).field("initScale", &IncreaseSize::initScale);
}

// ---- rotate ----------------------------------------------------------------------------------

void ObjectRotate::on_start() {
  if (eng::Camera* cam = world().main_camera()) myCam = eng::Ref<eng::Node>(&cam->node());
}

void ObjectRotate::on_pointer_down(const eng::PointerEvent& e) {
  // The node saved in on_start() is preferred; if there was no main camera then, the current one
  // is looked up.
  eng::Camera* cam = myCam ? myCam->get_component<eng::Camera>() : world().main_camera();
  if (!cam || !Dragparent) return;
  const eng::Node& n = Dragparent->node();
  // The centre is taken to screen space because both pointer angles are measured there, in pixels.
  // It is stored once per press, and on_drag() does not compute it again.
  const eng::Vec2 s = cam->world_to_screen(n.position().xy());
  screenPos = {s.x, s.y, 0};
  const float rad = n.rotation() / kDegreesPerRadian;
  // Going through sine and cosine wraps the rotation into -180..180 degrees, the range atan2 gives
  // for the pointer: 270 becomes -90.
  const float a0 = std::atan2(std::sin(rad), std::cos(rad));
  const float a1 = std::atan2(e.position.y - screenPos.y, e.position.x - screenPos.x);
  // Keeping the difference stops the controls from jumping to the pointer's angle. Controls at 30
  // degrees pressed at 50 give an offset of -20; dragging to 80 then sets 60.
  angleOffset = (a0 - a1) * kDegreesPerRadian;
  switch_parent(Dragparent, false);
}

void ObjectRotate::on_drag(const eng::PointerEvent& e) {
  if (!Dragparent) return;
  const float a = std::atan2(e.position.y - screenPos.y, e.position.x - screenPos.x) * kDegreesPerRadian;
  // When the pointer crosses the ±180 line the sum jumps by 360 degrees, which is the same
  // orientation on screen.
  Dragparent->node().set_rotation(a + angleOffset);
  if (Sticker) Sticker->set_rotation(a + angleOffset);
}

void ObjectRotate::on_pointer_up(const eng::PointerEvent&) { switch_parent(Dragparent, true); }

void ObjectRotate::reflect(eng::TypeBuilder<ObjectRotate>& t) {
  t.field("Dragparent", &ObjectRotate::Dragparent).required()
      .field("Sticker", &ObjectRotate::Sticker)
      .field("screenPos", &ObjectRotate::screenPos)
      .field("angleOffset", &ObjectRotate::angleOffset)
      .field("myCam", &ObjectRotate::myCam);
}

// ---- interface drag --------------------------------------------------------------------------

void MyDragScript::on_awake() {
  // Both positions are saved because Type decides only later, in go_to_start(), which one is used.
  StartPosition = node().position();
  LocalPosition = node().local_position();
  show_held(false);
  // An element with no DragObj drags itself. RT is then overwritten, so a value set for it
  // beforehand does not last past this point.
  if (!DragObj) DragObj = eng::Ref<eng::Node>(&node());
  RT = DragObj;
  canvasgroup = eng::Ref<eng::PointerHitGroup>(get_component<eng::PointerHitGroup>());
  if (!canvas) canvas = eng::Ref<eng::Canvas>(eng::canvas_of(node()));
}

// Swaps the two pictures so that one shows while the other hides. With IsSpriteChange at No
// neither is touched, whatever their state.
void MyDragScript::show_held(bool held) {
  if (IsSpriteChange != ChangeSprt::Yes) return;
  if (Def) Def->node().set_active(!held);
  if (ChangerImag) ChangerImag->node().set_active(held);
}

void MyDragScript::on_enable() {
  if (canvasgroup) canvasgroup->blocks_hits = true;
}

// Being switched off in the middle of a drag must end like a release, so the resting picture and
// the start position are restored here too. on_enable() turns blocks_hits on again.
void MyDragScript::on_disable() {
  show_held(false);
  if (canvasgroup) canvasgroup->blocks_hits = false;
  if (Position == OnUpPosition::StartPosition) go_to_start();
}

void MyDragScript::on_pointer_down(const eng::PointerEvent& e) {
  if (Indicate == Indicator::Yes && IndicatorImg) IndicatorImg->set_active(false);
  if (GrabArea == GrabPoint::Pivot) {
    eng::Camera* cam = world().main_camera();
    if (cam) {
      const eng::Vec3 w = cam->screen_to_world({e.position.x, e.position.y, 0});
      // The element's own z is kept, so the move to the pointer does not change its depth.
      world().tweens().move(node(), {w.x, w.y, node().position().z}, kGrabSeconds);
    }
  }
  show_held(true);
}

void MyDragScript::on_begin_drag(const eng::PointerEvent&) {
  // Off for as long as the drag lasts; on_end_drag() turns it back on.
  if (canvasgroup) canvasgroup->blocks_hits = false;
}

void MyDragScript::on_drag(const eng::PointerEvent& e) {
  if (!RT) return;
  // Pointer deltas are in screen pixels and local positions in canvas units. At a scale factor of
  // 2, a 10 pixel move shifts the element by 5. With no canvas, or a factor of 0, the delta is
  // used as it is.
  const float k = canvas && canvas->scale_factor() > 0 ? canvas->scale_factor() : 1.0f;
  eng::Vec3 p = RT->local_position();
  RT->set_local_position({p.x + e.delta.x / k, p.y + e.delta.y / k, p.z});
  // Clamping follows the move, so it corrects the new position: with X1 = -2 and X2 = 2, an x of
  // 2.5 becomes 2. The bounds must be in the space Type names, with X1 <= X2 and Y1 <= Y2, and z
  // is always set to Z. Bounds left at 0 pin the element to (0, 0, Z).
  if (ClampType != Clamping::Clamp) return;
  const bool local = Type == PositionType::LocalPosition;
  const eng::Vec3 at = local ? node().local_position() : node().position();
  const auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
  const eng::Vec3 to{clamp(at.x, X1, X2), clamp(at.y, Y1, Y2), Z};
  if (local) RT->set_local_position(to);
  else RT->set_position(to);
}

void MyDragScript::on_end_drag(const eng::PointerEvent&) {
  if (canvasgroup) canvasgroup->blocks_hits = true;
}

void MyDragScript::on_pointer_up(const eng::PointerEvent&) { Point_Up(true); }

// Fast sets the position at once and Smooth tweens it over kReturnSeconds. Type picks which of the
// two positions saved in on_awake() is the target.
void MyDragScript::go_to_start() {
  const bool local = Type == PositionType::LocalPosition;
  if (MovetoStart == Movement::Fast) {
    if (local) node().set_local_position(LocalPosition);
    else node().set_position(StartPosition);
    return;
  }
  if (local) world().tweens().move_local(node(), LocalPosition, kReturnSeconds);
  else world().tweens().move(node(), StartPosition, kReturnSeconds);
}

// Also callable by name through reflect(). The ray argument becomes the final blocks_hits value,
// so a caller passing false leaves the group not blocking hits after the release.
void MyDragScript::Point_Up(bool ray) {
  if (Indicate == Indicator::Yes && IndicatorImg) IndicatorImg->set_active(true);
  show_held(false);
  if (Position == OnUpPosition::StartPosition) go_to_start();
  if (canvasgroup) canvasgroup->blocks_hits = ray;
}

void MyDragScript::reflect(eng::TypeBuilder<MyDragScript>& t) {
  t.field("Indicate", &MyDragScript::Indicate)
      .field("IndicatorImg", &MyDragScript::IndicatorImg)
      .field("GrabArea", &MyDragScript::GrabArea)
      .field("MovetoStart", &MyDragScript::MovetoStart)
      .field("ClampType", &MyDragScript::ClampType)
      .field("Position", &MyDragScript::Position)
      .field("Type", &MyDragScript::Type)
      .field("X1", &MyDragScript::X1)
      .field("X2", &MyDragScript::X2)
      .field("Y1", &MyDragScript::Y1)
      .field("Y2", &MyDragScript::Y2)
      .field("Z", &MyDragScript::Z)
      .field("canvas", &MyDragScript::canvas)
      .field("RT", &MyDragScript::RT)
      .field("canvasgroup", &MyDragScript::canvasgroup)
      .field("StartPosition", &MyDragScript::StartPosition)
      .field("LocalPosition", &MyDragScript::LocalPosition)
      .field("DragObj", &MyDragScript::DragObj)
      .field("IsSpriteChange", &MyDragScript::IsSpriteChange)
      .field("Def", &MyDragScript::Def)
      .field("ChangerImag", &MyDragScript::ChangerImag)
      .method("Point_Up", &MyDragScript::Point_Up);
}

}  // namespace salon
