// Graphic base, camera and canvas: the pieces that turn scene nodes into screen positions.
#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/tree/world.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/hit_group.h"

namespace eng {

Vec2 DrawContext::camera_to_screen(Vec2 world_point) const { return camera.world_to_screen(world_point); }

// Copies what Camera::world_to_screen reads, so to_screen() gives the same result from stored
// values. The two formulas must stay in step, and a camera moved after this call is not noticed
// until the next one.
void DrawContext::prepare() {
  const float k = camera.world_per_pixel();
  if (k == 0) return;  // the camera maps everything to the origin: ask it each time
  const Vec3 c = camera.node().position();
  const Vec2i s = camera.world().screen_size();
  centre = {c.x, c.y};
  half = {s.x * 0.5f, s.y * 0.5f};
  world_per_pixel = k;
  prepared = true;
}

bool Graphic::cache_current() const {
  // Version 0 marks a graphic that the walk has not filled in yet; its null pointers must not be
  // taken for "no group, no button".
  return cache_version_ != 0 && cache_version_ == node().world().structure_version();
}

// The cached branch and the climb below it must give the same colour. Alphas multiply: a disabled
// button's default 0.7 under a group with alpha 0.5 leaves 0.35 of the graphic's own alpha.
Color Graphic::effective_color() const {
  Color c = color;
  if (cache_current()) {
    if (button_ && button_->enabled()) {
      const Color t = button_->tint();
      c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
    }
    // The enabled flag is read at each draw, so a disabled group in the chain is skipped without
    // ending the walk.
    for (const PointerHitGroup* g = group_; g; g = g->parent_group())
      if (g->enabled()) c.a *= g->alpha;
    return c;
  }
  if (auto* b = node().get_component<Button>(); b && b->enabled()) {
    const Color t = b->tint();
    c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
  }
  for (const Node* n = &node(); n; n = n->parent())
    if (auto* g = n->get_component<PointerHitGroup>(); g && g->enabled()) c.a *= g->alpha;
  return c;
}

// One enabled group with blocks_hits off is enough to return true, whatever the groups above or
// below it say. As in effective_color(), the climb through the nodes stands in while the cached
// links are out of date.
bool Graphic::hits_blocked() const {
  if (cache_current()) {
    for (const PointerHitGroup* g = group_; g; g = g->parent_group())
      if (g->enabled() && !g->blocks_hits) return true;
    return false;
  }
  for (const Node* p = &node(); p; p = p->parent())
    if (auto* g = p->get_component<PointerHitGroup>(); g && g->enabled() && !g->blocks_hits) return true;
  return false;
}

// A node without a rectangle is never hit by default; Image overrides this to test its sprite's
// size instead.
bool Graphic::hit(Vec2 world_point) const { return node().has_rect() && node().rect_contains_world(world_point); }

void Graphic::reflect(TypeBuilder<Graphic>& t) {
  t.field("color", &Graphic::color).field("raycast_target", &Graphic::raycast_target).field("sorting_order", &Graphic::sorting_order);
}

// ---- camera ---------------------------------------------------------------------------------

float Camera::world_per_pixel() const {
  const Vec2i s = const_cast<Camera*>(this)->world().screen_size();
  // Size 5 on a screen 1920 pixels high gives 10 / 1920, about 0.0052 units per pixel. A screen
  // without height gives 0, which callers must check before dividing by it.
  return s.y > 0 ? 2.0f * orthographic_size / static_cast<float>(s.y) : 0.0f;
}

Vec3 Camera::screen_to_world(Vec3 p) const {
  const Vec2i s = const_cast<Camera*>(this)->world().screen_size();
  const float k = world_per_pixel();
  const Vec3 c = node().position();
  // The inverse of world_to_screen(): half the screen is taken off first because pixels count from
  // the bottom-left corner while the camera looks at its node's position. With k at 0 every point
  // lands on that position.
  return {c.x + (p.x - s.x * 0.5f) * k, c.y + (p.y - s.y * 0.5f) * k, 0};
}

Vec2 Camera::world_to_screen(Vec2 w) const {
  const Vec2i s = const_cast<Camera*>(this)->world().screen_size();
  const float k = world_per_pixel();
  const Vec3 c = node().position();
  if (k == 0) return {};
  return {(w.x - c.x) / k + s.x * 0.5f, (w.y - c.y) / k + s.y * 0.5f};
}

void Camera::reflect(TypeBuilder<Camera>& t) {
  t.field("orthographic_size", &Camera::orthographic_size).field("background", &Camera::background);
}

// ---- canvas ---------------------------------------------------------------------------------

float Canvas::scale_factor() const { return scale_factor_; }

void Canvas::fit() {
  // This and the early returns below leave the node and the last scale factor as they were.
  if (mode != CanvasMode::ScreenSpaceCamera) return;
  Camera* cam = camera ? camera.get() : world().main_camera();
  if (!cam) return;
  const Vec2i s = world().screen_size();
  if (s.x <= 0 || s.y <= 0 || reference_resolution.x <= 0 || reference_resolution.y <= 0) return;
  // The reference rectangle fits inside the screen: at 9:16 it is the screen; a taller phone
  // gets more height and a tablet more width, which edge anchors (ScreenAnchor) hand out.
  scale_factor_ = std::min(static_cast<float>(s.y) / reference_resolution.y, static_cast<float>(s.x) / reference_resolution.x);
  Node& n = node();
  // A 1536 x 2048 screen with the default reference has ratios 1.067 (height) and 1.422 (width);
  // the smaller one wins, and the rectangle becomes 1440 x 1920.
  n.set_rect({{static_cast<float>(s.x) / scale_factor_, static_cast<float>(s.y) / scale_factor_}, {0.5f, 0.5f}});
  // On that screen a camera of size 5 gives 10 / 2048 * 1.067, about 0.0052, so 1920 reference
  // pixels span the camera's full 10 units.
  const float k = cam->world_per_pixel() * scale_factor_;  // world units per reference pixel
  n.set_local_rotation(0);
  n.set_local_scale({k, k, 1});
  const Vec3 c = cam->node().position();
  n.set_position({c.x, c.y, 0});
}

void Canvas::reflect(TypeBuilder<Canvas>& t) {
  t.field("reference_resolution", &Canvas::reference_resolution)
      .field("sort_order", &Canvas::sort_order)
      .field("mode", &Canvas::mode)
      .field("camera", &Canvas::camera);
}

// The enabled flag is not looked at, so a disabled canvas is returned as well.
Canvas* canvas_of(const Node& node) {
  for (const Node* n = &node; n; n = n->parent())
    if (auto* c = n->get_component<Canvas>()) return c;
  return nullptr;
}

}  // namespace eng
