// Tween timing (delay, loops, leftover time, completion), the values each kind of tween
// drives, the pool of tweens and their running records, the handles, the manager's step and
// kills.
#include "engine/tween/tween.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/core/prefetch.h"
#include "engine/tree/node.h"
#include "engine/tween/curves.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace eng {
namespace {

// Steps of 1/60 s add up to a hair under or over a round duration (which is itself a float):
// within this much of the end of a delay or loop counts as being there.
constexpr double kTimeEpsilon = 1e-5;

// Exact at both ends (a + (b - a) * t is not exact at t = 1).
float mix(float a, float b, float t) { return a * (1 - t) + b * t; }

float snapped(float v) { return std::round(v); }

// Bits of Tween::callbacks_.
enum : uint8_t { kOnStart = 1, kOnUpdate = 2, kOnComplete = 4, kHasId = 8 };
// Bits of TweenManager::Run::flags. kLast: in its last loop (never for endless loops).
enum : uint8_t { kAlive = 1, kStarted = 2, kSnap = 4, kYoyo = 8, kUpdates = 16, kLast = 32 };

void store(float out[4], Vec3 v) { out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = 0; }
void store(float out[4], Color c) { out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a; }

// Eased progress with the ends pinned, as ease() gives it.
[[gnu::always_inline]] inline float eased(Ease e, float t) {
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  return curves::eased(e, t);
}

// Tweens a step takes together, within one block of records.
constexpr uint32_t kBatch = 64;
// How far ahead of the tween it writes a step asks for the next targets' cache lines: far
// enough for memory to answer, near enough that the lines are still there when needed (32
// gained 7 % with 100,000 tweens in the order of their nodes, and lost 10 % with 10,000 whose
// nodes are scattered but fit in the cache). The node's address comes from a record, so
// records are asked for further ahead still (two batches): their blocks lie apart in the
// heap, and the processor's own prefetching, which stops at the end of each page, left a step
// of 100,000 tweens waiting on them for a third of its time.
constexpr uint32_t kFetchAhead = 16;
constexpr uint32_t kRecordsAhead = 2 * kBatch;

// Eased progress of a batch of tweens that share a curve: one loop per curve, which the
// compiler can unroll or vectorise.
template <Ease E>
void ease_all(const float* t, float* out, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) out[i] = eased(E, t[i]);
}
using EaseAll = void (*)(const float*, float*, uint32_t);
template <int... I>
constexpr std::array<EaseAll, sizeof...(I)> ease_all_table(std::integer_sequence<int, I...>) {
  return {&ease_all<static_cast<Ease>(I)>...};
}
constexpr auto kEaseAll = ease_all_table(std::make_integer_sequence<int, kEaseCount>{});

}  // namespace

// ---- pool -----------------------------------------------------------------------------------

struct Tween::Extras {
  std::string id;
  std::function<void()> on_start, on_update, on_complete;
  std::function<void(float)> setter;    // Custom and Value
  std::unique_ptr<TweenDriver> driver;  // Driver
};

// What a step reads of a running tween: one cache line. Records sit side by side in the order
// their tweens were made; a step that closes the holes ended tweens left moves each one
// forward over them, and tells its slot where it went. A step that only moves the tween along
// its loop reads the record and writes nothing to it: the time in the loop is the manager's
// clock less the loop's beginning. How many loops to play, the target's handle and the rest
// stay in the slot, read when a loop ends or a target may have gone.
struct alignas(64) TweenManager::Run {
  double begin = 0;                // the manager's clock when the current loop began
  void* subject = nullptr;         // the Node, Graphic or Image written to
  float from[4] = {}, to[4] = {};  // a fast turn keeps the end it turns to in to[1]
  float duration = 0;
  uint32_t loop = 0;  // endless loops count on round 2^32, which keeps a yoyo's direction
  uint32_t slot = 0;
  TweenKind kind = TweenKind::Custom;
  uint8_t ease = static_cast<uint8_t>(kDefaultEase);
  uint8_t flags = 0;
};

struct TweenManager::Chunk {
  Tween tweens[kChunk];
  Tween::Extras extras[kChunk];
};

struct TweenManager::RunBlock {
  Run runs[kChunk];
};

Tween& TweenManager::slot(uint32_t index) const { return chunks_[index / kChunk]->tweens[index % kChunk]; }
Tween::Extras& TweenManager::extras(uint32_t index) const { return chunks_[index / kChunk]->extras[index % kChunk]; }
TweenManager::Run& TweenManager::run_at(uint32_t position) const {
  return runs_[position / kChunk]->runs[position % kChunk];
}
Tween::Extras& Tween::extras() const { return manager_->extras(index_); }

TweenManager::TweenManager() : self_(std::make_shared<TweenManager*>(this)) {
  static_assert(sizeof(Run) == 64, "a running record is one cache line");
}
TweenManager::~TweenManager() { self_.reset(); }  // handles read empty from here on

Tween& TweenManager::make(const Object& target, float seconds, TweenKind kind, void* subject) {
  if (free_.empty()) {
    const uint32_t base = static_cast<uint32_t>(chunks_.size()) * kChunk;
    chunks_.push_back(std::make_unique<Chunk>());
    for (uint32_t i = kChunk; i-- > 0;) free_.push_back(base + i);  // lowest first
  }
  const uint32_t index = free_.back();
  free_.pop_back();
  Tween& t = slot(index);
  const uint32_t generation = t.generation_;
  t.~Tween();
  new (&t) Tween();
  t.manager_ = this;
  t.index_ = index;
  t.generation_ = generation;
  t.target_ = target.handle();
  t.target_id_ = target.id();
  target.watch();  // the step checks on it only after a watched object has gone
  t.duration_ = std::max(0.0f, seconds);
  t.kind_ = kind;
  // Its record goes at the end: a step under way walks only the records it began with.
  if (run_count_ == runs_.size() * kChunk) runs_.push_back(std::make_unique<RunBlock>());
  t.run_ = run_count_++;
  Run& r = run_at(t.run_);
  r = Run{};
  r.subject = subject;
  r.duration = t.duration_;
  r.slot = index;
  r.kind = kind;
  r.flags = kAlive | kLast;  // one loop until set_loops says more
  return t;
}

// The slot's tween has ended and no record names it: its generation moves on, so handles to
// it read empty, and what it held (callbacks, the target's handle) goes now.
void TweenManager::release(uint32_t index) {
  Tween& t = slot(index);
  ++t.generation_;
  t.run_ = Tween::kNotRunning;
  t.target_.reset();
  t.callbacks_ = 0;
  extras(index) = Tween::Extras{};
  free_.push_back(index);
}

void TweenManager::move_run(uint32_t from, uint32_t to) {
  Run& r = run_at(to);
  r = run_at(from);
  slot(r.slot).run_ = to;
}

// Holes name no slot; in the middle of a step that closes gaps, the records between those it
// kept and the one it is at are left behind (moved forward or ended): their slots no longer
// name them.
bool TweenManager::holds(uint32_t p) const {
  const Run& r = run_at(p);
  return r.slot != kHole && slot(r.slot).run_ == p;
}

// ---- Tween ----------------------------------------------------------------------------------

Tween& Tween::set_ease(Ease e) {
  ease_ = e;
  if (run_ != kNotRunning) manager_->run_of(*this).ease = static_cast<uint8_t>(e);
  return *this;
}
Tween& Tween::set_loops(int count, LoopType type) {
  loops_ = count < 0 ? -1 : std::max(1, count);
  loop_type_ = type;
  if (run_ != kNotRunning) {
    TweenManager::Run& r = manager_->run_of(*this);
    r.flags = type == LoopType::Yoyo ? r.flags | kYoyo : r.flags & ~kYoyo;
    const bool last = loops_ >= 0 && r.loop >= static_cast<uint32_t>(loops_ - 1);
    r.flags = last ? r.flags | kLast : r.flags & ~kLast;
  }
  return *this;
}
Tween& Tween::set_snapping(bool snap) {
  snap_ = snap;
  if (run_ != kNotRunning) {
    TweenManager::Run& r = manager_->run_of(*this);
    r.flags = snap ? r.flags | kSnap : r.flags & ~kSnap;
  }
  return *this;
}
Tween& Tween::set_delay(float seconds) {
  delay_ = std::max(0.0f, seconds);
  delay_left_ = delay_;
  return *this;
}
Tween& Tween::set_id(std::string id) {
  if (id.empty()) callbacks_ &= ~kHasId;
  else callbacks_ |= kHasId;
  extras().id = std::move(id);
  return *this;
}
Tween& Tween::on_start(std::function<void()> fn) {
  callbacks_ = fn ? callbacks_ | kOnStart : callbacks_ & ~kOnStart;
  extras().on_start = std::move(fn);
  return *this;
}
Tween& Tween::on_update(std::function<void()> fn) {
  callbacks_ = fn ? callbacks_ | kOnUpdate : callbacks_ & ~kOnUpdate;
  extras().on_update = std::move(fn);
  if (run_ != kNotRunning) {
    TweenManager::Run& r = manager_->run_of(*this);
    r.flags = callbacks_ & kOnUpdate ? r.flags | kUpdates : r.flags & ~kUpdates;
  }
  return *this;
}
Tween& Tween::on_complete(std::function<void()> fn) {
  callbacks_ = fn ? callbacks_ | kOnComplete : callbacks_ & ~kOnComplete;
  extras().on_complete = std::move(fn);
  return *this;
}

const std::string& Tween::id() const {
  static const std::string kNone;
  return manager_ && (callbacks_ & kHasId) ? extras().id : kNone;
}

bool Tween::active() const {
  if (run_ == kNotRunning) return false;
  return (manager_->run_of(*this).flags & kAlive) && target_->target;
}

void Tween::kill(bool complete_it) {
  if (run_ != kNotRunning) manager_->kill(manager_->run_of(*this), complete_it);
}

// ---- running a tween ------------------------------------------------------------------------
//
// Everything below holds a reference to a record across callbacks. That is safe: records
// live in blocks that never move, a tween made meanwhile goes after every record, and records
// move only in a step's walk, between tweens, which no callback can start (a step asked for
// from a callback does nothing: the running step, or the next one, covers it).

// Runs a start or update callback without letting the callback's own changes to it (setting
// a new one, or killing the tween) pull the running function out from under it. Moving a
// std::function does not allocate, and the extras stay put: blocks never move, and a slot is
// reused only after the step that saw its tween end.
void TweenManager::call(Run& r, uint8_t which) {
  if (!(slot(r.slot).callbacks_ & which)) return;
  Tween::Extras& x = extras(r.slot);
  std::function<void()>& fn_slot = which == kOnStart ? x.on_start : x.on_update;
  std::function<void()> fn = std::move(fn_slot);
  ++user_calls_;
  fn();
  if (!fn_slot) fn_slot = std::move(fn);
}

// Reads the start values of what the tween drives.
void TweenManager::begin_values(Run& r) {
  switch (r.kind) {
    case TweenKind::Driver:
      ++user_calls_;
      if (auto& d = extras(r.slot).driver) d->begin();
      break;
    case TweenKind::Custom:
    case TweenKind::Value: break;  // Value's start was given
    case TweenKind::Move: store(r.from, static_cast<Node*>(r.subject)->position()); break;
    case TweenKind::MoveLocal: store(r.from, static_cast<Node*>(r.subject)->local_position()); break;
    case TweenKind::MoveLocalX: r.from[0] = static_cast<Node*>(r.subject)->local_position().x; break;
    case TweenKind::Scale: store(r.from, static_cast<Node*>(r.subject)->local_scale()); break;
    case TweenKind::RotateFast:
      r.from[0] = static_cast<Node*>(r.subject)->local_rotation();
      r.to[1] = r.from[0] + wrap_degrees(r.to[0] - r.from[0]);  // wrap_degrees gives (-180, 180]
      break;
    case TweenKind::RotateBeyond: r.from[0] = static_cast<Node*>(r.subject)->local_rotation(); break;
    case TweenKind::Fade: r.from[0] = static_cast<Graphic*>(r.subject)->get_color().a; break;
    case TweenKind::Colour: store(r.from, static_cast<Graphic*>(r.subject)->get_color()); break;
    case TweenKind::Fill: r.from[0] = static_cast<Image*>(r.subject)->fill_amount(); break;
  }
}

// Sets the driven value for eased progress t. Alpha, colour channels and fill amounts run
// 0..1: whole units would only flip them between the ends, so those ignore snapping.
[[gnu::always_inline]] inline void TweenManager::apply(Run& r, float t) {
  const bool snap = r.flags & kSnap;
  auto one = [&] {
    const float v = mix(r.from[0], r.to[0], t);
    return snap ? snapped(v) : v;
  };
  auto three = [&] {
    Vec3 v{mix(r.from[0], r.to[0], t), mix(r.from[1], r.to[1], t), mix(r.from[2], r.to[2], t)};
    if (snap) v = {snapped(v.x), snapped(v.y), snapped(v.z)};
    return v;
  };
  switch (r.kind) {
    case TweenKind::Driver:
      ++user_calls_;
      if (auto& d = extras(r.slot).driver) d->apply(t, snap);
      break;
    case TweenKind::Custom:
      ++user_calls_;
      if (auto& f = extras(r.slot).setter) f(t);
      break;
    case TweenKind::Value:
      ++user_calls_;
      if (auto& f = extras(r.slot).setter) {
        const float v = one();
        f(v);
      }
      break;
    case TweenKind::Move: static_cast<Node*>(r.subject)->set_position(three()); break;
    case TweenKind::MoveLocal: static_cast<Node*>(r.subject)->set_local_position(three()); break;
    case TweenKind::MoveLocalX: {
      Node* n = static_cast<Node*>(r.subject);
      Vec3 p = n->local_position();
      p.x = one();
      n->set_local_position(p);
      break;
    }
    case TweenKind::Scale: static_cast<Node*>(r.subject)->set_local_scale(three()); break;
    case TweenKind::RotateFast: {
      const float v = t == 1.0f ? r.to[0] : mix(r.from[0], r.to[1], t);
      static_cast<Node*>(r.subject)->set_local_rotation(snap ? snapped(v) : v);
      break;
    }
    case TweenKind::RotateBeyond: static_cast<Node*>(r.subject)->set_local_rotation(one()); break;
    case TweenKind::Fade: {
      Graphic* g = static_cast<Graphic*>(r.subject);
      Color c = g->get_color();
      c.a = mix(r.from[0], r.to[0], t);
      g->set_color(c);
      break;
    }
    case TweenKind::Colour:
      static_cast<Graphic*>(r.subject)->set_color(
          {mix(r.from[0], r.to[0], t), mix(r.from[1], r.to[1], t), mix(r.from[2], r.to[2], t), mix(r.from[3], r.to[3], t)});
      break;
    case TweenKind::Fill: static_cast<Image*>(r.subject)->set_fill_amount(mix(r.from[0], r.to[0], t)); break;
  }
}

// p is progress through the current loop, 0..1; odd loops of a yoyo run backwards.
[[gnu::always_inline]] inline void TweenManager::apply_progress(Run& r, double p) {
  float t = static_cast<float>(std::clamp(p, 0.0, 1.0));
  if ((r.flags & kYoyo) && (r.loop & 1)) t = 1.0f - t;
  apply(r, eased(static_cast<Ease>(r.ease), t));
}

void TweenManager::start(Run& r) {
  r.flags |= kStarted;
  begin_values(r);
  call(r, kOnStart);
}

// The delay counts down; once it is over the tween starts and dt becomes what is left of the
// step for the tween itself. False while it waits, or when its start callback ended it.
bool TweenManager::start_after_delay(Run& r, double& dt) {
  Tween& t = slot(r.slot);
  t.delay_left_ -= dt;
  if (t.delay_left_ > kTimeEpsilon) return false;
  r.begin = now_ - std::max(0.0, -t.delay_left_);  // the rest of the step goes to the tween itself
  start(r);
  return r.flags & kAlive;
}

void TweenManager::complete(Run& r) {
  r.flags &= ~kAlive;  // before the callback, so that it sees this tween as ended
  Tween& t = slot(r.slot);
  if (!(t.callbacks_ & kOnComplete)) return;
  t.callbacks_ &= ~kOnComplete;
  std::function<void()> fn = std::move(extras(r.slot).on_complete);
  ++user_calls_;
  if (fn) fn();
}

// A zero-length tween shows its end at once; an endless one holds it.
bool TweenManager::zero_length(Run& r) {
  apply_progress(r, 1);
  if (r.flags & kUpdates) call(r, kOnUpdate);
  if ((r.flags & kAlive) && slot(r.slot).loops_ >= 0) complete(r);
  return r.flags & kAlive;
}

// Past the end of this loop: whole loops passed go by, the rest flows into the next one.
void TweenManager::next_loops(Run& r) {
  const int loops = slot(r.slot).loops_;
  long long passed = static_cast<long long>(std::ceil((now_ - r.begin - kTimeEpsilon) / r.duration)) - 1;
  if (loops >= 0) passed = std::min(passed, loops - 1 - static_cast<long long>(r.loop));
  r.begin += static_cast<double>(passed) * r.duration;
  r.loop = static_cast<uint32_t>(r.loop + static_cast<unsigned long long>(passed));
  if (loops >= 0 && r.loop >= static_cast<uint32_t>(loops - 1)) r.flags |= kLast;
}

// Advances a tween by dt (the clock has moved on by it); true while it still runs.
[[gnu::always_inline]] inline bool TweenManager::advance(Run& r, double dt) {
  if (!(r.flags & kAlive)) [[unlikely]]
    return false;
  if (!target_alive(r)) [[unlikely]] {
    r.flags &= ~kAlive;
    return false;
  }
  if (!(r.flags & kStarted)) [[unlikely]] {
    if (!start_after_delay(r, dt)) return r.flags & kAlive;
  }
  if (r.duration <= 0) [[unlikely]]
    return zero_length(r);
  // A step that lands on a loop's end shows that end; the next loop begins on the next step.
  if (!(r.flags & kLast) && now_ - r.begin > r.duration + kTimeEpsilon) [[unlikely]]
    next_loops(r);
  const double elapsed = now_ - r.begin;
  const bool done = (r.flags & kLast) && elapsed >= r.duration - kTimeEpsilon;
  apply_progress(r, done ? 1.0 : elapsed / r.duration);
  if (r.flags & kUpdates) [[unlikely]]
    call(r, kOnUpdate);
  if (done && (r.flags & kAlive)) [[unlikely]]
    complete(r);
  return r.flags & kAlive;
}

void TweenManager::kill(Run& r, bool complete_it) {
  if (!(r.flags & kAlive)) return;
  if (stepping_) killed_in_step_ = true;
  if (!complete_it || !target_alive(r)) {
    r.flags &= ~kAlive;
    return;
  }
  ++walking_;  // its callbacks may not start a step while this record is in hand
  if (!(r.flags & kStarted)) start(r);
  if (r.flags & kAlive) {
    if (const int loops = slot(r.slot).loops_; loops >= 0) {
      r.loop = static_cast<uint32_t>(loops - 1);
      r.flags |= kLast;
    }
    apply_progress(r, 1);
    complete(r);
  }
  --walking_;
}

// ---- TweenHandle ----------------------------------------------------------------------------

TweenHandle::TweenHandle(Tween& tween) : index_(tween.index_), generation_(tween.generation_) {
  if (tween.manager_) manager_ = tween.manager_->self_;
}

Tween* TweenHandle::get() const {
  const auto m = manager_.lock();
  if (!m) return nullptr;
  Tween& t = (*m)->slot(index_);
  return t.generation_ == generation_ && t.active() ? &t : nullptr;
}

bool TweenHandle::active() const { return get() != nullptr; }

void TweenHandle::kill(bool complete) const {
  if (Tween* t = get()) t->kill(complete);
}

// ---- TweenManager ---------------------------------------------------------------------------

bool TweenManager::target_alive(const Run& r) const { return slot(r.slot).target_->target != nullptr; }

// Whether this step only moves the tween along its loop (no start, loop end, end, callback
// or setter): then t is its progress in the loop after the step.
inline bool TweenManager::moves_along(const Run& r, float& t) const {
  if ((r.flags & (kAlive | kStarted | kUpdates)) != (kAlive | kStarted)) return false;
  if (r.kind == TweenKind::Driver || r.kind == TweenKind::Custom || r.kind == TweenKind::Value) return false;
  if (!(r.duration > 0)) return false;
  const double elapsed = now_ - r.begin;
  if ((r.flags & kLast) ? elapsed >= r.duration - kTimeEpsilon : elapsed > r.duration + kTimeEpsilon) return false;
  t = static_cast<float>(std::clamp(elapsed / r.duration, 0.0, 1.0));
  if ((r.flags & kYoyo) && (r.loop & 1)) t = 1.0f - t;
  return true;
}

// Asks for the cache lines a step will write for this tween: the values it drives and, for a
// node, the dirty mark beside them.
[[gnu::always_inline]] inline void TweenManager::fetch_ahead(const Run& r) {
  switch (r.kind) {
    case TweenKind::Move:
    case TweenKind::MoveLocal:
    case TweenKind::MoveLocalX: prefetch_write(&static_cast<const Node*>(r.subject)->local_position_); break;
    case TweenKind::Scale: {
      const Node* n = static_cast<const Node*>(r.subject);
      prefetch_write(&n->local_position_);
      prefetch_write(&n->local_scale_);
      break;
    }
    case TweenKind::RotateFast:
    case TweenKind::RotateBeyond: {
      const Node* n = static_cast<const Node*>(r.subject);
      prefetch_write(&n->local_position_);
      prefetch_write(&n->local_rotation_);
      break;
    }
    case TweenKind::Fade:
    case TweenKind::Colour:
    case TweenKind::Fill: prefetch_write(&static_cast<const Graphic*>(r.subject)->color); break;
    default: break;
  }
}

// When targets are looked at, the slots of the tweens 2 * kFetchAhead on and then the
// handles of those kFetchAhead on (whose slots are in by then), as the look will read them.
[[gnu::always_inline]] inline void TweenManager::fetch_target_ahead(uint32_t p, uint32_t n) const {
  if (const uint32_t ahead = p + 2 * kFetchAhead; ahead < n)
    if (const uint32_t s = run_at(ahead).slot; s != kHole) prefetch_read(&slot(s).target_);
  if (const uint32_t ahead = p + kFetchAhead; ahead < n)
    if (const uint32_t s = run_at(ahead).slot; s != kHole) prefetch_read(slot(s).target_.get());
}

// The record's tween has ended: its slot no longer names it, and the slot is reused after the
// walk. The record stays behind as a hole until a step closes the gaps.
void TweenManager::end_run(Run& r) {
  slot(r.slot).run_ = Tween::kNotRunning;
  ended_.push_back(r.slot);
  r = Run{};
  r.slot = kHole;
  ++holes_;
}

void TweenManager::step(double dt) {
  if (walking_ > 0) return;  // called from a tween callback: the running step covers it
  ++walking_;
  stepping_ = true;
  now_ += dt;
  // One pass, a batch of records at a time, advancing each tween. Ended tweens leave holes;
  // once a quarter of the records are holes, this step also moves the running ones forward
  // over them, so an ended tween costs a few moves, not a move of every record after it.
  // Tweens made meanwhile go after the last record and wait for the next step; the slots of
  // ended tweens are reused only after the walk.
  const uint32_t n = run_count_;
  const bool close_gaps = holes_ > 0 && holes_ * 4 >= n;
  const uint64_t gone_at_start = Object::watched_gone();
  uint32_t kept = 0;
  float t[kBatch], e[kBatch];
  for (uint32_t b = 0; b < n; b += kBatch) {
    const uint32_t m = std::min(kBatch, n - b);
    Run* batch = &run_at(b);  // kBatch divides kChunk: a batch lies in one block
    // 1. The loop progress of the tweens that only move along.
    uint64_t along = 0;
    int ease = -1;
    bool mixed = false;
    for (uint32_t i = 0; i < m; ++i) {
      t[i] = 0;
      if (!moves_along(batch[i], t[i])) continue;
      along |= uint64_t{1} << i;
      if (ease != batch[i].ease) {
        mixed = ease >= 0;
        ease = batch[i].ease;
      }
    }
    // 2. Their eased progress: all at once when they share a curve.
    if (along && !mixed) {
      kEaseAll[ease < kEaseCount ? ease : 0](t, e, m);
    } else {
      for (uint32_t i = 0; i < m; ++i)
        if (along >> i & 1) e[i] = eased(static_cast<Ease>(batch[i].ease), t[i]);
    }
    // 3. In order: their values, and the rest of the tweens stepped in full. Once a callback
    // or setter has run it may have changed any tween, so the rest of the batch is stepped in
    // full too. Their targets need no check unless a watched object has gone since every
    // target was last seen alive. Meanwhile the records two batches on are fetched, and what
    // the tween kFetchAhead records on writes.
    const uint64_t calls = user_calls_;
    const bool check = Object::watched_gone() != gone_seen_;
    for (uint32_t i = 0; i < m; ++i) {
      if (const uint32_t ahead = b + i + kRecordsAhead; ahead < n) prefetch_read(&run_at(ahead));
      if (const uint32_t ahead = b + i + kFetchAhead; ahead < n)
        fetch_ahead(i + kFetchAhead < m ? batch[i + kFetchAhead] : run_at(ahead));
      if (check) fetch_target_ahead(b + i, n);
      Run& r = batch[i];
      if (r.slot == kHole) continue;
      bool runs = true;
      if ((along >> i & 1) && user_calls_ == calls && (!check || target_alive(r))) {
        apply(r, e[i]);
      } else {
        runs = advance(r, dt);
      }
      if (!runs) {
        end_run(r);
      } else if (close_gaps) {
        if (kept != b + i) move_run(b + i, kept);
        ++kept;
      }
    }
  }
  // Every target was seen alive in this step, or before it with nothing gone since (tweens
  // made meanwhile have live targets): unless something went during the step, the next one
  // need not look.
  if (Object::watched_gone() == gone_at_start) gone_seen_ = gone_at_start;
  if (close_gaps) {
    for (uint32_t p = n; p < run_count_; ++p, ++kept)  // made during the walk, in the order made
      if (kept != p) move_run(p, kept);
    run_count_ = kept;
    holes_ = 0;
  }
  // A tween killed by a later tween's callback ends here (one whose target went ends at the
  // next step, which sees it first: it counts as ended already).
  if (killed_in_step_)
    for (uint32_t p = 0; p < run_count_; ++p)
      if (Run& r = run_at(p); r.slot != kHole && !(r.flags & kAlive)) end_run(r);
  while (run_count_ > 0 && run_at(run_count_ - 1).slot == kHole) {  // holes at the end go now
    --run_count_;
    --holes_;
  }
  killed_in_step_ = false;
  stepping_ = false;
  --walking_;
  for (uint32_t index : ended_) release(index);
  ended_.clear();
}

Tween& TweenManager::start(const Object& target, float seconds, std::unique_ptr<TweenDriver> driver) {
  Tween& t = make(target, seconds, TweenKind::Driver, nullptr);
  extras(t.index_).driver = std::move(driver);
  return t;
}

Tween& TweenManager::custom(const Object& target, float seconds, std::function<void(float t)> apply) {
  Tween& t = make(target, seconds, TweenKind::Custom, nullptr);
  extras(t.index_).setter = std::move(apply);
  return t;
}

Tween& TweenManager::value(const Object& target, float from, float to, float seconds,
                           std::function<void(float)> setter) {
  Tween& t = make(target, seconds, TweenKind::Value, nullptr);
  Run& r = run_of(t);
  r.from[0] = from;
  r.to[0] = to;
  extras(t.index_).setter = std::move(setter);
  return t;
}

Tween& TweenManager::move(Node& node, Vec3 to, float seconds) {
  Tween& t = make(node, seconds, TweenKind::Move, &node);
  store(run_of(t).to, to);
  return t;
}

Tween& TweenManager::move_local(Node& node, Vec3 to, float seconds) {
  Tween& t = make(node, seconds, TweenKind::MoveLocal, &node);
  store(run_of(t).to, to);
  return t;
}

Tween& TweenManager::move_local_x(Node& node, float to, float seconds) {
  Tween& t = make(node, seconds, TweenKind::MoveLocalX, &node);
  run_of(t).to[0] = to;
  return t;
}

Tween& TweenManager::scale(Node& node, Vec3 to, float seconds) {
  Tween& t = make(node, seconds, TweenKind::Scale, &node);
  store(run_of(t).to, to);
  return t;
}

Tween& TweenManager::rotate(Node& node, float degrees, float seconds, RotateMode mode) {
  Tween& t = make(node, seconds, mode == RotateMode::Fast ? TweenKind::RotateFast : TweenKind::RotateBeyond, &node);
  run_of(t).to[0] = degrees;
  return t;
}

Tween& TweenManager::fade(Graphic& graphic, float alpha, float seconds) {
  Tween& t = make(graphic, seconds, TweenKind::Fade, &graphic);
  run_of(t).to[0] = alpha;
  return t;
}

Tween& TweenManager::colour(Graphic& graphic, Color to, float seconds) {
  Tween& t = make(graphic, seconds, TweenKind::Colour, &graphic);
  store(run_of(t).to, to);
  return t;
}

Tween& TweenManager::fill(Image& image, float amount, float seconds) {
  Tween& t = make(image, seconds, TweenKind::Fill, &image);
  run_of(t).to[0] = amount;
  return t;
}

// ---- kills ----------------------------------------------------------------------------------

template <class Fn>
int TweenManager::kill_where(Fn&& match, bool complete) {
  // Completion callbacks may add tweens: walk the records there are now, by position.
  ++walking_;
  int count = 0;
  const uint32_t n = run_count_;
  for (uint32_t p = 0; p < n; ++p) {
    if (!holds(p)) continue;
    Run& r = run_at(p);
    if (!(r.flags & kAlive) || !target_alive(r) || !match(slot(r.slot))) continue;
    kill(r, complete);
    ++count;
  }
  --walking_;
  return count;
}

int TweenManager::kill_tweens_of(const Object& target) {
  const uint64_t id = target.id();
  return kill_where([id](const Tween& t) { return t.target_id_ == id; }, false);
}

int TweenManager::kill_id(std::string_view id, bool complete) {
  if (id.empty()) return kill_where([](const Tween& t) { return !(t.callbacks_ & kHasId); }, complete);
  return kill_where([this, id](const Tween& t) { return (t.callbacks_ & kHasId) && extras(t.index_).id == id; },
                    complete);
}

void TweenManager::kill_all() { kill_where([](const Tween&) { return true; }, false); }

size_t TweenManager::active_count() const {
  size_t n = 0;
  for (uint32_t p = 0; p < run_count_; ++p)
    if (holds(p) && slot(run_at(p).slot).active()) ++n;
  return n;
}

bool TweenManager::is_tweening(const Object& target) const {
  for (uint32_t p = 0; p < run_count_; ++p)
    if (holds(p))
      if (const Tween& t = slot(run_at(p).slot); t.active() && t.target_id_ == target.id()) return true;
  return false;
}

}  // namespace eng
