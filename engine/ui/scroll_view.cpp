// ScrollView: dragging, limits and the glide after a fling.
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/tree/world.h"
#include "engine/ui/camera.h"

namespace eng {

namespace {
// The move along one axis that keeps the content over the viewport. Content that fits is
// put against the top (keep_max) or the left.
float limit(float d, float view_min, float view_max, float content_min, float content_max, bool keep_max) {
  // Here d is ignored and the result is the move that lines the edges up. The test must come
  // first, since std::clamp needs its lower bound not above the upper, which holds only for longer
  // content. With a view of 0 to 100 and content from -50 to 150, d is held between -50 and 50.
  if (content_max - content_min <= view_max - view_min) return keep_max ? view_max - content_max : view_min - content_min;
  return std::clamp(d, view_max - content_max, view_min - content_min);
}

float normalized(float view_min, float view_max, float content_min, float content_max) {
  // 0 means the content's left or bottom edge is on the viewport's, 1 the opposite edges. Content
  // 300 long in a view of 100 has a range of 200, so 50 hidden before view_min reads 0.25. Content
  // that fits reads 0.
  const float range = (content_max - content_min) - (view_max - view_min);
  return range > 0 ? clamp01((view_min - content_min) / range) : 0.0f;
}

// How far content_min must move for the normalized position n.
float move_for(float n, float view_min, float view_max, float content_min, float content_max) {
  // The inverse of normalized(): with view_min 0, a range of 200 and n 0.25, content_min belongs
  // at -50, and the result is the distance there from where it is now.
  const float range = (content_max - content_min) - (view_max - view_min);
  return range > 0 ? (view_min - clamp01(n) * range) - content_min : 0.0f;
}
}  // namespace

bool ScrollView::bounds(Bounds& b) const {
  const Node* c = content.get();
  const Node& v = node();
  if (!c || c == &v || !c->has_rect() || !v.has_rect()) return false;
  const RectData& r = v.rect();
  // The pivot is the origin of the node's space, so a width of 200 with pivot 0.5 runs from -100
  // to 100.
  b.view_min = {-r.pivot.x * r.size.x, -r.pivot.y * r.size.y};
  b.view_max = b.view_min + r.size;
  Vec2 w[4];
  c->world_corners(w);
  // All four corners are taken into the viewport's space, so content rotated or scaled against it
  // still gets a box that encloses it.
  b.content_min = b.content_max = v.world_to_local(w[0]);
  for (int i = 1; i < 4; ++i) {
    const Vec2 p = v.world_to_local(w[i]);
    b.content_min = {std::min(b.content_min.x, p.x), std::min(b.content_min.y, p.y)};
    b.content_max = {std::max(b.content_max.x, p.x), std::max(b.content_max.y, p.y)};
  }
  return true;
}

// Returns the move really made, in viewport units. on_drag() sums it, and on_update() compares it
// with its request to notice a limit. Even a zero request can move content that lies outside its
// limits.
Vec2 ScrollView::move_by(Vec2 d) {
  Bounds b;
  if (!bounds(b)) return {};
  d.x = horizontal ? limit(d.x, b.view_min.x, b.view_max.x, b.content_min.x, b.content_max.x, false) : 0.0f;
  d.y = vertical ? limit(d.y, b.view_min.y, b.view_max.y, b.content_min.y, b.content_max.y, true) : 0.0f;
  if (d.x == 0 && d.y == 0) return d;
  const Node& v = node();
  const Vec2 w = v.local_to_world(d) - v.local_to_world({0, 0});
  Node* c = content.get();
  c->set_position(c->position() + Vec3{w.x, w.y, 0});
  return d;
}

Vec2 ScrollView::screen_delta_to_view(const PointerEvent& e) const {
  Camera* cam = world().main_camera();
  if (!cam) return {};
  const Vec3 now = cam->screen_to_world({e.position.x, e.position.y, 0});
  // The earlier pointer position is rebuilt from the delta and goes through the same conversions,
  // so the subtraction leaves pure movement in viewport units.
  const Vec3 before = cam->screen_to_world({e.position.x - e.delta.x, e.position.y - e.delta.y, 0});
  return node().world_to_local(now.xy()) - node().world_to_local(before.xy());
}

void ScrollView::set_content(Node* n) {
  content = Ref<Node>(n);
  // A fling of the old content must not carry on with the new one.
  velocity_ = {};
}

Vec2 ScrollView::normalized_position() const {
  Bounds b;
  if (!bounds(b)) return {};
  return {normalized(b.view_min.x, b.view_max.x, b.content_min.x, b.content_max.x),
          normalized(b.view_min.y, b.view_max.y, b.content_min.y, b.content_max.y)};
}

void ScrollView::set_normalized_position(Vec2 p) {
  Bounds b;
  if (!bounds(b)) return;
  // move_by() still applies the limits and drops the part for an axis that is switched off.
  move_by({move_for(p.x, b.view_min.x, b.view_max.x, b.content_min.x, b.content_max.x),
           move_for(p.y, b.view_min.y, b.view_max.y, b.content_min.y, b.content_max.y)});
}

bool ScrollView::gliding() const {
  if (dragging_ || !node().has_rect()) return false;
  const Vec2 size = node().rect().size;
  // The threshold is a tenth of the longer side per second: 80 units per second for a 400 x 800
  // view. It lies above the cut-off in on_update(), so the slow tail of a glide no longer counts.
  return velocity_.length() > 0.1f * std::max(size.x, size.y);
}

void ScrollView::on_begin_drag(const PointerEvent&) {
  dragging_ = true;
  velocity_ = {};
  frame_drag_ = {};
}

// Moves are summed because several events may come between two updates. It is the limited move
// that counts, so pulling against an edge builds up no fling.
void ScrollView::on_drag(const PointerEvent& e) { frame_drag_ = frame_drag_ + move_by(screen_delta_to_view(e)); }

void ScrollView::on_end_drag(const PointerEvent& e) {
  // This last move shifts the content but does not enter the speed; the glide starts from the
  // velocity_ of the latest update.
  move_by(screen_delta_to_view(e));
  dragging_ = false;
  frame_drag_ = {};
  if (!inertia) velocity_ = {};
}

void ScrollView::on_scroll(const PointerEvent& e) {
  if (dragging_) return;  // a finger or the mouse button holds the list
  velocity_ = {};
  Vec2 n = e.scroll;
  if (horizontal && !vertical && n.x == 0) n = {-n.y, 0};  // down the wheel: on to the right
  // Content moves against the way the view goes: away from the player shows what is above.
  move_by({-n.x * scroll_sensitivity, -n.y * scroll_sensitivity});
}

void ScrollView::on_update() {
  const float dt = static_cast<float>(world().delta_time());
  // Besides skipping a paused frame, this protects the division by dt below.
  if (dt <= 0) return;
  if (dragging_) {
    // The fling speed follows the last few frames of the drag.
    const float k = std::min(1.0f, dt * 20);
    // At 1/60 s k is a third, so each frame closes a third of the gap to the current drag speed. A
    // finger held still adds nothing, and the speed fades before release. From 0.05 s upwards k is
    // 1 and the latest frame alone decides.
    velocity_ = velocity_ + (frame_drag_ * (1 / dt) - velocity_) * k;
    frame_drag_ = {};
    return;
  }
  if (velocity_.x == 0 && velocity_.y == 0) return;
  const Vec2 want = velocity_ * dt;
  const Vec2 moved = move_by(want);
  // An axis held back by a limit stops there.
  if (std::abs(moved.x - want.x) > 1e-4f) velocity_.x = 0;
  if (std::abs(moved.y - want.y) > 1e-4f) velocity_.y = 0;
  // The rate is the share of speed left after one second, whatever the frame rate: at 0.25, two
  // steps of half a second each halve it.
  velocity_ = velocity_ * std::pow(std::clamp(deceleration_rate, 0.0f, 1.0f), dt);
  const Vec2 size = node().rect().size;
  // The decay alone approaches zero without a clear end, so a speed below a hundredth of the
  // longer side per second is cut off and later updates return early.
  if (velocity_.length() < 0.01f * std::max(size.x, size.y)) velocity_ = {};
}

void ScrollView::on_disable() {
  // Left true, this would block the wheel and the glide once the view is switched on again.
  dragging_ = false;
  velocity_ = {};
  frame_drag_ = {};
}

void ScrollView::reflect(TypeBuilder<ScrollView>& t) {
  t.field("content", &ScrollView::content)
      .field("horizontal", &ScrollView::horizontal)
      .field("vertical", &ScrollView::vertical)
      .field("inertia", &ScrollView::inertia)
      .field("deceleration_rate", &ScrollView::deceleration_rate)
      .field("scroll_sensitivity", &ScrollView::scroll_sensitivity)
      .method("stop_movement", &ScrollView::stop_movement);
}

// The walk goes on past the nearest scroll view, so with nested lists a point inside the inner one
// but outside the outer one still counts as outside. A view matters only to nodes under its
// content; others beneath it, such as a frame beside the list, are not affected.
bool outside_scroll_viewport(const Node& node, Vec2 world_point) {
  for (const Node* p = node.parent(); p; p = p->parent()) {
    auto* s = p->get_component<ScrollView>();
    if (s && s->is_active_and_enabled() && s->content && node.is_descendant_of(s->content.get()) && p->has_rect() &&
        !p->rect_contains_world(world_point))
      return true;
  }
  return false;
}

}  // namespace eng
