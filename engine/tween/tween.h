// Tweens: values that move over time towards a goal (node moves, scales and turns, graphic
// fades, colours and fills, any float), owned and advanced by the world's TweenManager.
//
//   world.tweens().move_local(node, {0, 2, 0}, 0.5f).set_ease(Ease::OutBack).on_complete(done);
//   TweenHandle h = world.tweens().fade(image, 0, 0.3f).set_delay(1);
//   ...
//   h.kill();  // safe whether or not the tween is still running
//
// Timing is kept apart from the easing maths: the manager's step(dt) advances every tween's
// clock, and a tween hands its driver eased progress t (0..1 at the ends of each loop).
// Time left over when a delay or a loop ends in the middle of a step flows into what comes
// next, so a 0.5 s tween stepped at 1/60 s ends on step 30 exactly, on its exact end value.
//
// A tween keeps a weak hold on its target object: when the target is destroyed the tween
// stops quietly (no value, no callback). Callbacks may start and kill tweens, their own
// included, while the manager steps.
//
// Sections: drivers, Tween, TweenHandle, TweenManager (generic, node, graphic, kills).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/easing.h"

namespace eng {

class Node;
class Graphic;
class Image;

enum class LoopType { Restart, Yoyo };

// Fast: the shortest way round from the current angle to the goal (350 -> 10 turns +20;
// exactly half a turn apart goes the positive, counter-clockwise way, so 0 -> 180 and
// 0 -> -180 both turn +180), ending on the goal angle as given.
// Beyond: plain numbers, so 0 -> 720 turns twice.
enum class RotateMode { Fast, Beyond };

// ---- drivers --------------------------------------------------------------------------------

// What a tween drives. begin() runs once when the tween starts (after its delay) and reads
// the start values; apply() sets the value for eased progress t. snap asks for whole units.
class TweenDriver {
 public:
  virtual ~TweenDriver() = default;
  virtual void begin() {}
  virtual void apply(float t, bool snap) = 0;
};

// ---- Tween ----------------------------------------------------------------------------------

class Tween : public std::enable_shared_from_this<Tween> {
  struct Key {};

 public:
  Tween(Key, const Object& target, float seconds, std::unique_ptr<TweenDriver> driver);

  // Fluent setters; set them before the tween starts (in the same frame as it is made).
  Tween& set_ease(Ease e);
  // count: times to play (1 = once, 0 counts as 1), -1 plays for ever. Yoyo plays every
  // second loop backwards.
  Tween& set_loops(int count, LoopType type = LoopType::Restart);
  Tween& set_snapping(bool snap = true);  // round driven values to whole units
  Tween& set_delay(float seconds);
  Tween& set_id(std::string id);
  Tween& on_start(std::function<void()> fn);     // once, after the start values were read
  Tween& on_update(std::function<void()> fn);    // each step that applied a value
  Tween& on_complete(std::function<void()> fn);  // once, after the last loop's final value

  // Running: not completed, not killed, and its target still exists (also while delayed).
  bool active() const;
  // Stops the tween. complete = true first applies its final value (for endless loops: the
  // end of the loop it is in) and runs completion; a tween still in its delay starts first.
  void kill(bool complete = false);

  const std::string& id() const { return id_; }
  uint64_t target_id() const { return target_id_; }
  float duration() const { return duration_; }
  float delay() const { return delay_; }
  Ease ease() const { return ease_; }
  int loops() const { return loops_; }
  LoopType loop_type() const { return loop_type_; }
  bool snapping() const { return snap_; }

 private:
  friend class TweenManager;
  void advance(double dt);
  void start();
  void apply_loop_progress(double p);
  void complete();
  bool target_alive() const { return target_ && target_->target; }
  bool last_loop() const { return loops_ >= 0 && loop_ >= loops_ - 1; }

  std::shared_ptr<ObjectHandle> target_;
  uint64_t target_id_;
  std::unique_ptr<TweenDriver> driver_;
  std::string id_;
  float duration_;
  float delay_ = 0;
  Ease ease_ = kDefaultEase;
  int loops_ = 1;
  LoopType loop_type_ = LoopType::Restart;
  bool snap_ = false;
  bool alive_ = true;
  bool started_ = false;
  double delay_left_ = 0;
  double elapsed_ = 0;  // in the current loop
  long long loop_ = 0;
  std::function<void()> on_start_, on_update_, on_complete_;
};

// ---- TweenHandle ----------------------------------------------------------------------------

// Weak handle to a tween; safe to use after the tween ended, was killed or its manager died.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(Tween& tween) : tween_(tween.weak_from_this()) {}
  bool active() const;
  void kill(bool complete = false) const;
  // The tween while it is active, else null.
  Tween* get() const;

 private:
  std::weak_ptr<Tween> tween_;
};

// ---- TweenManager ---------------------------------------------------------------------------

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Advances every tween by dt seconds. Tweens made during the step start with the next one.
  void step(double dt);

  // ---- generic ------------------------------------------------------------------------------
  // A tween of target over seconds, driving driver.
  Tween& start(const Object& target, float seconds, std::unique_ptr<TweenDriver> driver);
  // Calls apply with eased progress (snapping does not apply).
  Tween& custom(const Object& target, float seconds, std::function<void(float t)> apply);
  // Calls setter with a float going from..to; target is what the tween belongs to.
  Tween& value(const Object& target, float from, float to, float seconds, std::function<void(float)> setter);

  // ---- node: start values are read when the tween starts ------------------------------------
  Tween& move(Node& node, Vec3 to, float seconds);  // world position
  Tween& move_local(Node& node, Vec3 to, float seconds);
  Tween& move_local_x(Node& node, float to, float seconds);
  Tween& scale(Node& node, Vec3 to, float seconds);  // local scale
  Tween& rotate(Node& node, float degrees, float seconds, RotateMode mode = RotateMode::Fast);  // local z

  // ---- graphic (values 0..1: snapping does not apply) ---------------------------------------
  Tween& fade(Graphic& graphic, float alpha, float seconds);
  Tween& colour(Graphic& graphic, Color to, float seconds);
  Tween& fill(Image& image, float amount, float seconds);

  // ---- kills --------------------------------------------------------------------------------
  // Stops every tween of target without completing it; returns how many.
  int kill_tweens_of(const Object& target);
  // Stops every tween with this id; returns how many.
  int kill_id(std::string_view id, bool complete = false);
  void kill_all();
  // Active tweens (of a target).
  size_t active_count() const;
  bool is_tweening(const Object& target) const;

 private:
  template <class Fn>
  int kill_where(Fn&& match, bool complete);
  std::vector<std::shared_ptr<Tween>> tweens_;
  std::vector<std::shared_ptr<Tween>> added_;  // made during a walk; join at the next step
  int walking_ = 0;                            // inside step or a kill walk
};

}  // namespace eng
