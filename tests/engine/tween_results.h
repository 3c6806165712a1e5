// Tween trajectories for the result table of tween_results_test.cpp: each case makes one
// tween (every kind, with eases, loops, yoyos, delays, snapping, odd step lengths and zero
// durations), steps a world's tween manager, and writes down what the tween drove after every
// step, followed by how often its callbacks ran. The table in tween_results_table.inc holds
// what these cases gave before the manager's step was rewritten for speed; the test holds
// every later build to it.
#pragma once
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/tree/node.h"
#include "engine/tree/reflect.h"
#include "engine/tree/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

namespace eng::tween_results {

// Plays one tween per case in a small world of its own and records what it drove as a flat list of
// floats. The case list supplies the settings, and the runner builds the scene, starts the tween
// its kind selects, steps the manager by hand and samples the property that kind drives. Each run
// makes a fresh registry and world, so nothing carries over between cases. The test matches cases
// to table rows, and numbers within a row, by position, so the order of both must hold.
enum class Kind { Value, Custom, Driver, Move, MoveLocal, MoveLocalX, Scale, RotateFast, RotateBeyond, Fade, Colour, Fill };

// The case list fills these fields by position, so moving or inserting one shifts the settings of
// every longer entry. The defaults give 40 steps of 1/60 s, about 0.67 s, so a single 0.5 s loop
// ends on step 30 and the last ten samples show that the value then rests.
struct Case {
  std::string name;
  Kind kind;
  Ease ease = Ease::Linear;
  float seconds = 0.5f;
  int loops = 1;
  LoopType loop_type = LoopType::Restart;
  float delay = 0;
  bool snap = false;
  double dt = 1.0 / 60;
  int steps = 40;
};

inline const char* kind_name(Kind k) {
  // Indexed by the enumerator's value, so the names must keep the order of Kind.
  static const char* const kNames[] = {"Value", "Custom",     "Driver",       "Move", "MoveLocal", "MoveLocalX",
                                       "Scale", "RotateFast", "RotateBeyond", "Fade", "Colour",    "Fill"};
  return kNames[static_cast<int>(k)];
}

// Every kind with a few settings, then every ease through the step (an endless yoyo of a
// value, stepped at an odd length so that loop ends fall inside steps).
inline std::vector<Case> cases() {
  std::vector<Case> out;
  auto add = [&](Case c) { out.push_back(std::move(c)); };
  add({"value_linear", Kind::Value});
  add({"value_outback_snap", Kind::Value, Ease::OutBack, 0.6f, 1, LoopType::Restart, 0, true, 1.0 / 60, 45});
  // Five steps reach 0.185 s, still inside the 0.2 s delay; the sixth reaches 0.222 s, so 0.022 s
  // of it flows into the first loop.
  add({"value_restart3_delay", Kind::Value, Ease::InOutQuad, 0.25f, 3, LoopType::Restart, 0.2f, false, 0.037, 40});
  // Each step spans more than two loops. The third reaches 2.13 s, or 7.1 loops, which is a tenth
  // into a backward one.
  add({"value_yoyo_forever_long_steps", Kind::Value, Ease::OutCubic, 0.3f, -1, LoopType::Yoyo, 0, false, 0.71, 30});
  add({"value_zero_length", Kind::Value, Ease::OutQuad, 0, 1, LoopType::Restart, 0.05f, false, 1.0 / 60, 6});
  add({"value_zero_length_forever", Kind::Value, Ease::OutQuad, 0, -1, LoopType::Yoyo, 0, false, 1.0 / 60, 6});
  // Two loops need 1 s but the steps cover only 0.67 s, so the record stops in the backward loop
  // with no completion.
  add({"custom_inoutsine", Kind::Custom, Ease::InOutSine, 0.5f, 2, LoopType::Yoyo});
  add({"driver_outelastic_snap", Kind::Driver, Ease::OutElastic, 0.5f, 1, LoopType::Restart, 0, true});
  add({"move_under_parent", Kind::Move, Ease::OutQuad, 0.5f});
  add({"move_yoyo_delay", Kind::Move, Ease::InOutCubic, 0.4f, 2, LoopType::Yoyo, 0.1f, false, 1.0 / 30, 40});
  add({"move_local_outback", Kind::MoveLocal, Ease::OutBack});
  add({"move_local_snap_yoyo_forever", Kind::MoveLocal, Ease::InOutSine, 0.8f, -1, LoopType::Yoyo, 0, true, 1.0 / 60, 60});
  add({"move_local_x_inbounce", Kind::MoveLocalX, Ease::InBounce, 0.5f, 2, LoopType::Restart});
  add({"scale_outelastic", Kind::Scale, Ease::OutElastic, 0.6f});
  add({"scale_yoyo3_odd_steps", Kind::Scale, Ease::InOutBack, 0.2f, 3, LoopType::Yoyo, 0, false, 0.047, 20});
  add({"rotate_fast", Kind::RotateFast, Ease::InOutQuart});
  add({"rotate_fast_snap_forever", Kind::RotateFast, Ease::Linear, 0.3f, -1, LoopType::Restart, 0, true, 1.0 / 60, 40});
  add({"rotate_beyond", Kind::RotateBeyond, Ease::OutExpo, 0.5f, 2, LoopType::Yoyo});
  // Rounding would leave alpha only 0 or 1, so this row shows that a fade takes no notice of
  // snapping.
  add({"fade_snap_ignored", Kind::Fade, Ease::InExpo, 0.5f, 1, LoopType::Restart, 0, true});
  add({"fade_yoyo_forever", Kind::Fade, Ease::InOutCirc, 0.35f, -1, LoopType::Yoyo, 0, false, 1.0 / 60, 50});
  add({"colour_outcirc_delay", Kind::Colour, Ease::OutCirc, 0.5f, 1, LoopType::Restart, 0.25f});
  add({"fill_inoutbounce", Kind::Fill, Ease::InOutBounce, 0.5f, 2, LoopType::Restart});
  for (int e = 0; e < kEaseCount; ++e) {
    const Ease ease = static_cast<Ease>(e);
    // Twenty steps make 1.4 s, a little over three loops of 0.45 s. Step 7 reaches 0.49 s, 0.04 s
    // into the first backward loop.
    add({"ease_" + std::string(ease_name(ease)), Kind::Value, ease, 0.45f, -1, LoopType::Yoyo, 0, false, 0.07, 20});
  }
  return out;
}

// Writes a float to a place: the driver object of Kind::Driver.
class FloatDriver : public TweenDriver {
 public:
  // The pointer is borrowed, so the float must outlive the last step that applies the driver.
  FloatDriver(float* out, float from, float to) : out_(out), from_(from), to_(to) {}
  void begin() override { ++begins; }
  void apply(float t, bool snap) override {
    // Progress is not clamped, so a curve that overshoots carries the value past its end. From 4
    // to -12.5, t = 1 gives -12.5, or -13 when snapped, since std::round takes halves away from
    // zero.
    const float v = from_ + (to_ - from_) * t;
    *out_ = snap ? std::round(v) : v;
  }
  int begins = 0;

 private:
  float* out_;
  float from_, to_;
};

// What the case's tween drove after each step (one to four numbers a step), then its
// starts, updates and completions.
inline std::vector<float> run(const Case& c) {
  Registry registry;
  register_engine_types(registry);
  World world(Services{}, registry, WorldConfig{});
  TweenManager& tweens = world.tweens();
  Node* parent = world.create_node("Parent");
  parent->set_local_position({10, -4, 0});
  // The turn and uneven scale make world and local positions differ, so a mix-up between them
  // shows in the numbers.
  parent->set_local_rotation(30);
  parent->set_local_scale({2, 0.5f, 1});
  Node* node = world.create_node("Subject", parent);
  node->set_local_position({1.5f, 2.25f, -1});
  node->set_local_scale({1, 1.5f, 1});
  // From 350 the fast turn to 20 climbs 30 degrees through 360, while the beyond turn to -400
  // falls 750.
  node->set_local_rotation(350);
  Image& image = node->add_component<Image>();
  image.set_color({0.2f, 0.4f, 0.6f, 0.9f});
  image.set_fill_amount(0.1f);
  // Lies outside the range the tweens drive, so samples taken during a delay show that nothing was
  // applied.
  float value = -100;
  float custom = -100;

  Tween* t = nullptr;
  switch (c.kind) {
    case Kind::Value: t = &tweens.value(*node, -3, 17.5f, c.seconds, [&](float v) { value = v; }); break;
    case Kind::Custom: t = &tweens.custom(*node, c.seconds, [&](float e) { custom = e; }); break;
    case Kind::Driver: t = &tweens.start(*node, c.seconds, std::make_unique<FloatDriver>(&value, 4, -12.5f)); break;
    case Kind::Move: t = &tweens.move(*node, {-7, 3.5f, 2}, c.seconds); break;
    case Kind::MoveLocal: t = &tweens.move_local(*node, {12.25f, -6.5f, 0.5f}, c.seconds); break;
    case Kind::MoveLocalX: t = &tweens.move_local_x(*node, -20.5f, c.seconds); break;
    case Kind::Scale: t = &tweens.scale(*node, {3, 0.25f, 1}, c.seconds); break;
    case Kind::RotateFast: t = &tweens.rotate(*node, 20, c.seconds, RotateMode::Fast); break;
    case Kind::RotateBeyond: t = &tweens.rotate(*node, -400, c.seconds, RotateMode::Beyond); break;
    case Kind::Fade: t = &tweens.fade(image, 0.05f, c.seconds); break;
    case Kind::Colour: t = &tweens.colour(image, {1, 0.1f, 0.3f, 0.25f}, c.seconds); break;
    case Kind::Fill: t = &tweens.fill(image, 0.95f, c.seconds); break;
  }
  int starts = 0, updates = 0, completes = 0;
  // Set before the first step; the pointer is not used after that, as the tween may have ended.
  t->set_ease(c.ease).set_loops(c.loops, c.loop_type).set_delay(c.delay).set_snapping(c.snap);
  t->on_start([&] { ++starts; }).on_update([&] { ++updates; }).on_complete([&] { ++completes; });

  std::vector<float> out;
  for (int i = 0; i < c.steps; ++i) {
    tweens.step(c.dt);
    switch (c.kind) {
      case Kind::Value:
      case Kind::Driver: out.push_back(value); break;
      case Kind::Custom: out.push_back(custom); break;
      case Kind::Move: {
        // The target is a world position, so the world position is sampled here, not the local
        // one.
        const Vec3 p = node->position();
        out.insert(out.end(), {p.x, p.y, p.z});
        break;
      }
      case Kind::MoveLocal:
      case Kind::MoveLocalX: {
        const Vec3 p = node->local_position();
        out.insert(out.end(), {p.x, p.y, p.z});
        break;
      }
      case Kind::Scale: {
        const Vec3 s = node->local_scale();
        out.insert(out.end(), {s.x, s.y, s.z});
        break;
      }
      case Kind::RotateFast:
      case Kind::RotateBeyond: out.push_back(node->local_rotation()); break;
      case Kind::Fade:
      case Kind::Colour: {
        const Color k = image.get_color();
        out.insert(out.end(), {k.r, k.g, k.b, k.a});
        break;
      }
      case Kind::Fill: out.push_back(image.fill_amount()); break;
    }
  }
  // The length depends on the kind: 40 steps give 43 numbers for a value, 123 for a move and 163
  // for a colour.
  out.insert(out.end(), {static_cast<float>(starts), static_cast<float>(updates), static_cast<float>(completes)});
  return out;
}

}  // namespace eng::tween_results
