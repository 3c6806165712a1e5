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
// Tweens live by value in one pool of fixed blocks (a slot is reused once its tween has
// ended), and handles name a slot and its generation. What a step reads of a running tween
// (when its loop began, ease, start and end values, what it writes to) is kept apart from the
// slot, in one cache line per tween, packed side by side in the order the tweens were made: a
// step walks them front to back, and once ended tweens have left enough holes it closes them
// as it goes. A step that only moves a tween along writes nothing to its record (the record
// keeps when its loop began, the manager keeps the time), and reads nothing of its target but
// what it writes there, unless a watched object (see Object::watch) has gone since the last
// step. The common tweens (node moves, scales and turns, fades, colours, fills, plain values)
// are driven by a switch on their kind: stepping a running tween allocates nothing and calls
// nothing indirect unless it has callbacks.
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
class TweenManager;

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

// What a tween drives, chosen once when it is made: the step switches on it and writes the
// value straight to its target (no callable per tween).
enum class TweenKind : uint8_t {
  Driver, Custom, Value, Move, MoveLocal, MoveLocalX, Scale, RotateFast, RotateBeyond, Fade, Colour, Fill
};

// A running tween, kept by value in its manager's pool. The reference that the manager's
// starters return is for setting it up at once (the fluent setters); keep a TweenHandle to
// reach it later.
class Tween {
 public:
  Tween() = default;  // an empty pool slot
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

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

  const std::string& id() const;
  uint64_t target_id() const { return target_id_; }
  float duration() const { return duration_; }
  float delay() const { return delay_; }
  Ease ease() const { return ease_; }
  int loops() const { return loops_; }
  LoopType loop_type() const { return loop_type_; }
  bool snapping() const { return snap_; }
  TweenKind kind() const { return kind_; }

 private:
  friend class TweenManager;
  friend class TweenHandle;
  struct Extras;  // what few tweens use: id, callbacks, setters, a driver object
  static constexpr uint32_t kNotRunning = ~0u;
  Extras& extras() const;

  // The slot keeps how the tween was set up and what it holds; what a step reads and writes
  // sits in its running record (TweenManager::Run), packed with the others in the order they
  // were made, at position run_.
  TweenManager* manager_ = nullptr;
  uint32_t index_ = 0, generation_ = 0;
  uint32_t run_ = kNotRunning;  // kNotRunning once it has ended
  std::shared_ptr<ObjectHandle> target_;
  uint64_t target_id_ = 0;
  double delay_left_ = 0;
  float duration_ = 0;
  float delay_ = 0;
  int loops_ = 1;
  TweenKind kind_ = TweenKind::Custom;
  Ease ease_ = kDefaultEase;
  LoopType loop_type_ = LoopType::Restart;
  bool snap_ = false;
  uint8_t callbacks_ = 0;  // which of the extras' callbacks are set, and whether an id is
};

// ---- TweenHandle ----------------------------------------------------------------------------

// Weak handle to a tween (its pool slot and the slot's generation); safe to use after the
// tween ended, was killed, its slot was reused, or its manager died.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(Tween& tween);
  bool active() const;
  void kill(bool complete = false) const;
  // The tween while it is active, else null.
  Tween* get() const;

 private:
  std::weak_ptr<TweenManager*> manager_;
  uint32_t index_ = 0, generation_ = 0;
};

// ---- TweenManager ---------------------------------------------------------------------------

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Advances every tween by dt seconds, in the order they were made. Tweens made during the
  // step start with the next one.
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
  // Slots in the pool (running, ended and free): it grows to the most tweens alive at once.
  size_t pool_size() const { return chunks_.size() * kChunk; }

 private:
  friend class Tween;
  friend class TweenHandle;
  static constexpr uint32_t kChunk = 256;  // slots (and running records) per block; blocks never move
  struct Chunk;
  struct Run;
  struct RunBlock;
  Tween& make(const Object& target, float seconds, TweenKind kind, void* subject);
  Tween& slot(uint32_t index) const;
  Tween::Extras& extras(uint32_t index) const;
  Run& run_at(uint32_t position) const;
  Run& run_of(const Tween& t) const { return run_at(t.run_); }
  void release(uint32_t index);
  // A running record moves to position to (to < its position, or it is the same).
  void move_run(uint32_t from, uint32_t to);
  void end_run(Run& r);
  static constexpr uint32_t kHole = ~0u;  // the slot of a record whose tween has ended
  // The record at position p belongs to a tween that still counts as running there.
  bool holds(uint32_t p) const;
  bool target_alive(const Run& r) const;
  bool moves_along(const Run& r, float& t) const;
  static void fetch_ahead(const Run& r);
  void fetch_target_ahead(uint32_t position, uint32_t count) const;
  bool advance(Run& r, double dt);
  bool start_after_delay(Run& r, double& dt);
  void start(Run& r);
  void begin_values(Run& r);
  void apply(Run& r, float t);
  void apply_progress(Run& r, double p);
  void next_loops(Run& r);
  bool zero_length(Run& r);
  void complete(Run& r);
  void call(Run& r, uint8_t which);
  void kill(Run& r, bool complete);
  template <class Fn>
  int kill_where(Fn&& match, bool complete);

  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::vector<uint32_t> free_;   // released slots, reused last in first out
  std::vector<std::unique_ptr<RunBlock>> runs_;  // running records by position, in the order made
  double now_ = 0;                // seconds stepped so far
  uint64_t gone_seen_ = 0;        // Object::watched_gone() when every target was last seen alive
  uint32_t run_count_ = 0;        // records in use, holes included
  uint32_t holes_ = 0;            // records whose tweens have ended, not yet closed over
  std::vector<uint32_t> ended_;  // slots whose tweens ended in this step; reused by every step
  int walking_ = 0;              // inside step or a kill walk
  bool stepping_ = false;
  bool killed_in_step_ = false;  // a tween the step has passed may have been stopped
  uint64_t user_calls_ = 0;      // counts callbacks, setters and drivers run: they may change any tween
  std::shared_ptr<TweenManager*> self_;  // handles hold it weakly
};

}  // namespace eng
