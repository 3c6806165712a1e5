// Pointer gestures: screen boxes of nodes, and the paths that taps, holds, drags, scrubs and
// rubs follow, one pointer event per frame.
#include "engine/script/gestures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/tree/world.h"
#include "engine/input/input.h"
#include "engine/input/work_point.h"
#include "engine/physics/collider.h"
#include "engine/script/script_values.h"
#include "engine/ui/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite_catalog.h"

namespace eng {

// The first point sets both corners, so the zero defaults of min and max do not count as a point.
// Adding (5,7) to a new box gives a box from (5,7) to (5,7), not one that reaches back to (0,0).
void ScreenBox::add(Vec2 p) {
  if (empty) {
    min = max = p;
    empty = false;
    return;
  }
  min = {std::min(min.x, p.x), std::min(min.y, p.y)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y)};
}

// Each corner is projected first and boxed afterwards, so a turned node gives the upright box
// around it. A node that adds no point returns an empty box, which callers must check before they
// use its corners.
ScreenBox screen_box(const Camera& camera, const Node& node, bool with_shapes) {
  ScreenBox box;
  auto add_world = [&](Vec2 w) { box.add(camera.world_to_screen(w)); };
  if (node.has_rect()) {
    Vec2 k[4];
    node.world_corners(k);
    for (Vec2 p : k) add_world(p);
  } else if (auto* img = node.get_component<Image>()) {
    const SpriteInfo& s = node.world().sprites().info(img->sprite.name);
    if (s.size.x > 0 && s.size.y > 0) {
      // Half the size in world units: a 200 px wide sprite at 100 pixels per unit gives hw = 1, so
      // its corners lie at -1 and 1 around the node's origin.
      const float hw = s.size.x / s.pixels_per_unit * 0.5f, hh = s.size.y / s.pixels_per_unit * 0.5f;
      for (Vec2 p : {Vec2{-hw, -hh}, Vec2{hw, -hh}, Vec2{hw, hh}, Vec2{-hw, hh}}) add_world(node.local_to_world(p));
    }
  }
  if (with_shapes)
    for (auto& c : node.components())
      if (auto* shape = dynamic_cast<const Collider2D*>(c.get()); shape && shape->is_active_and_enabled()) {
        Vec2 centre;
        float r = 0;
        shape->bounds(centre, r);
        // Two opposite corners stand for the whole square around the shape, which holds while
        // world and screen axes stay aligned.
        add_world(centre - Vec2{r, r});
        add_world(centre + Vec2{r, r});
      }
  return box;
}

Vec2 screen_point(const Camera& camera, const Node& node) {
  const ScreenBox box = screen_box(camera, node, false);
  return box.empty ? camera.world_to_screen(node.position().xy()) : box.centre();
}

// The 1e-6 absorbs rounding in the division: a quotient of 30.0000000001 gives 30 frames, not 31.
// A quotient smaller than that rounds to 0 and is raised to 1 on the last line.
int frames_for(double seconds, double frame_time) {
  // Written as negated comparisons so that NaN also ends here with 0 frames.
  if (!(seconds > 0) || !(frame_time > 0)) return 0;
  const double frames = std::ceil(seconds / frame_time - 1e-6);
  // Converting a double beyond the int range is undefined, so large values are capped before the
  // cast.
  if (!(frames < static_cast<double>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
  return std::max(1, static_cast<int>(frames));
}

namespace {
// Returns `to` itself once it is within reach, so loops that compare with == come to an end. From
// 0 to 70 with steps of 32 the stops are 32, 64 and 70.
Vec2 toward(Vec2 from, Vec2 to, float most) {
  const Vec2 d = to - from;
  const float len = d.length();
  return len > most ? from + d * (most / len) : to;
}

// The box of a node and its active descendants, shapes included: all of a tool in hand.
void add_subtree_box(const Camera& cam, const Node& n, ScreenBox& box) {
  const ScreenBox own = screen_box(cam, n, true);
  // An empty box still holds zero corners, and adding them would stretch the result to the
  // screen's origin.
  if (!own.empty) {
    box.add(own.min);
    box.add(own.max);
  }
  for (auto& ch : n.children())
    if (ch->active_in_hierarchy()) add_subtree_box(cam, *ch, box);
}

// The first component of the node or its children that tells where a drag works.
Ref<Component> find_work_area_below(const Node& n) {
  for (auto& c : n.components())
    if (dynamic_cast<const WorkArea*>(c.get())) return Ref<Component>(c.get());
  for (auto& ch : n.children())
    if (Ref<Component> r = find_work_area_below(*ch)) return r;
  return {};
}

// The work area in the node or below it, else the one the node lies in (a part of a layer).
Ref<Component> find_work_area(const Node& n) {
  if (Ref<Component> r = find_work_area_below(n)) return r;
  // Only the ancestors' own components are looked at, nearest ancestor first; their other children
  // are not searched.
  for (const Node* up = n.parent(); up; up = up->parent())
    for (auto& c : up->components())
      if (dynamic_cast<const WorkArea*>(c.get())) return Ref<Component>(c.get());
  return {};
}
}  // namespace

Gestures::Gestures(World& world, std::function<void()> step_frame, double frame_time)
    : world_(world), step_(std::move(step_frame)), dt_(frame_time) {}

Camera& Gestures::camera() {
  Camera* cam = world_.main_camera();
  if (!cam) throw ScriptError("no active camera to aim the pointer with");
  return *cam;
}

void Gestures::need_active(const Node& node) const {
  if (!node.active_in_hierarchy()) throw ScriptError(fmt::format("{} is not active", node.path()));
}

// Like move and release, this sends one event and then runs one frame, so two events do not share
// a frame. The position is kept because release and start_drag work from it.
void Gestures::press(Vec2 p) {
  pointer_ = p;
  world_.input().pointer_down(kPointer, p);
  step_();
}

void Gestures::move(Vec2 p) {
  pointer_ = p;
  world_.input().pointer_move(kPointer, p);
  step_();
}

void Gestures::release() {
  world_.input().pointer_up(kPointer, pointer_);
  step_();
}

void Gestures::start_drag(Vec2 towards) {
  Vec2 d = towards - pointer_;
  const float len = d.length();
  // A target within 0.001 px gives no usable direction, so the pointer goes straight up instead of
  // dividing by almost zero.
  d = len > 1e-3f ? d * (1.0f / len) : Vec2{0, 1};
  // With a threshold of 10 px the pointer jumps 14 px in one frame, which is enough to turn the
  // press into a drag.
  move(pointer_ + d * (world_.input().drag_threshold + 4));
}

void Gestures::tap(const Node& node) {
  need_active(node);
  press(screen_point(node));
  release();
}

void Gestures::wheel(const Node& node, Vec2 notches) {
  need_active(node);
  world_.input().pointer_scroll(screen_point(node), notches);
  step_();
}

// For 0 seconds the loop does not run, and the hold becomes a tap.
void Gestures::hold(const Node& node, double seconds) {
  need_active(node);
  press(screen_point(node));
  // The press frame is the first of the hold: the release comes `frames` frames after it.
  for (int i = 1; i < frames_for(seconds, dt_); ++i) step_();
  release();
}

void Gestures::drag(const Node& from, Vec2 to, double seconds) {
  need_active(from);
  const Vec2 start = screen_point(from);
  press(start);
  // At least one step, otherwise the pointer would never reach `to`. Half a second at 60 frames
  // per second makes 30 moves, plus one frame each for press and release.
  const int steps = std::max(1, frames_for(seconds, dt_));
  for (int i = 1; i <= steps; ++i) move(lerp(Vec3{start.x, start.y, 0}, Vec3{to.x, to.y, 0}, float(i) / steps).xy());
  release();
}

bool Gestures::scrub(const Node& pressed, const Node& area, const std::function<bool()>& until, double timeout) {
  need_active(pressed);
  const ScreenBox box = screen_box(camera(), area, false);
  if (box.empty) throw ScriptError(fmt::format("{} has no rectangle or image to cover", area.path()));
  // A condition that already holds ends the gesture before anything is pressed.
  if (until && until()) return true;

  // One pass: rows from bottom to top, both edges included, alternating direction.
  const float h = box.max.y - box.min.y;
  // A box 100 px high gives ceil(100 / 32) = 4 gaps and so 5 rows, 25 px apart. A flat box still
  // gets 2 rows, which keeps rows - 1 from being zero below.
  const int rows = std::max(1, static_cast<int>(std::ceil(h / kScrubStep))) + 1;
  std::vector<Vec2> pass;
  for (int r = 0; r < rows; ++r) {
    const float y = box.min.y + h * static_cast<float>(r) / static_cast<float>(rows - 1);
    const bool rightwards = r % 2 == 0;
    pass.push_back({rightwards ? box.min.x : box.max.x, y});
    pass.push_back({rightwards ? box.max.x : box.min.x, y});
  }

  const Ref<Component> work_area = find_work_area(area);
  Vec2 offset{};
  auto read_offset = [&] {
    // When there is no work area to ask, offset keeps its last value, which is zero at the start.
    if (auto* w = dynamic_cast<const WorkArea*>(work_area.get())) offset = w->work_offset_screen();
  };

  double elapsed = 0;
  bool held = false, out_of_time = false;
  press(screen_point(pressed));
  try {
    start_drag(pass.front());
    // Counts the frames of the press and of the first drag move.
    elapsed += 2 * dt_;
    read_offset();
    Vec2 work = pointer_ + offset;
    for (int n = 0; !held && !out_of_time; ++n) {
      for (Vec2 target : pass) {
        while (!held && !out_of_time && !(work == target)) {
          work = toward(work, target, kScrubStep);
          read_offset();  // the offset belongs to the drag under way and may change with it
          move(work - offset);
          elapsed += dt_;
          // Tested after each frame and independently of the clock, so a condition that comes true
          // on the very last frame still counts as held.
          held = until && until();
          out_of_time = elapsed >= timeout - 1e-9;
        }
      }
      if (!until) break;
      // The next pass runs backwards from where this one ended, so the work point does not jump
      // across the area.
      std::reverse(pass.begin(), pass.end());
    }
  } catch (...) {
    // A query or a frame may throw while the pointer is down; letting go first keeps the press
    // from leaking into later commands.
    release();
    throw;
  }
  release();
  return held || !until;
}

void Gestures::rub(const Node& pressed, const Node& target, int times) {
  need_active(pressed);
  Camera& cam = camera();
  const ScreenBox t = screen_box(cam, target, true);
  if (t.empty) throw ScriptError(fmt::format("{} has no rectangle, image or trigger shape to rub", target.path()));
  Ref<Component> holder;
  // The loop does not stop at a match, so the last matching component is used.
  for (auto& c : pressed.components())
    if (dynamic_cast<const DragFollower*>(c.get())) holder = Ref<Component>(c.get());
  if (!holder) throw ScriptError(fmt::format("nothing on {} says what follows its drag", pressed.path()));

  press(screen_point(pressed));
  try {
    start_drag(t.centre());
    // Asked only now, with the drag under way, and cast again because frames have run since the
    // component was found.
    auto* follower_of = dynamic_cast<const DragFollower*>(holder.get());
    Node* f = follower_of ? follower_of->drag_follower() : nullptr;
    if (!f) throw ScriptError(fmt::format("nothing follows the drag of {}", pressed.path()));
    Vec2 at = cam.world_to_screen(f->position().xy());
    // Taken once and treated as fixed: the pointer goes to at - offset to bring the follower to
    // `at`.
    const Vec2 offset = at - pointer_;
    ScreenBox fb;
    add_subtree_box(cam, *f, fb);
    if (fb.empty) fb.add(at);
    // Follower positions at which it stays clear of the target, however it is shaped.
    const float left = t.min.x - (fb.max.x - at.x) - kClearance;
    // For a target ending at x = 300 and a follower reaching 20 px left of its own position, this
    // is 300 + 20 + 8 = 328.
    const float right = t.max.x + (at.x - fb.min.x) + kClearance;
    const float row = t.centre().y;
    const bool from_left = at.x < (left + right) * 0.5f;
    const Vec2 near_side{from_left ? left : right, row}, far_side{from_left ? right : left, row};
    auto walk = [&](Vec2 to) {
      while (!(at == to)) {
        at = toward(at, to, kRubStep);
        move(at - offset);
      }
    };
    walk({near_side.x, at.y});  // sideways first: the way to the start stays clear
    walk(near_side);
    // Even turns go to the far side and odd ones back, so three crossings end on the far side.
    for (int i = 0; i < times; ++i) walk(i % 2 == 0 ? far_side : near_side);
  } catch (...) {
    release();
    throw;
  }
  release();
}

}  // namespace eng
