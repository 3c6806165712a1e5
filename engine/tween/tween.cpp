// Tween timing (delay, loops, leftover time, completion), the values each kind of tween
// drives, the pool of tweens and its handles, the manager's step and kills.
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/tree/node.h"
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

void store(float out[4], Vec3 v) { out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = 0; }
void store(float out[4], Color c) { out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a; }

}  // namespace

// ---- pool -----------------------------------------------------------------------------------

struct Tween::Extras {
  std::string id;
  std::function<void()> on_start, on_update, on_complete;
  std::function<void(float)> setter;    // Custom and Value
  std::unique_ptr<TweenDriver> driver;  // Driver
};

struct TweenManager::Chunk {
  Tween tweens[kChunk];
  Tween::Extras extras[kChunk];
};

Tween& TweenManager::slot(uint32_t index) const { return chunks_[index / kChunk]->tweens[index % kChunk]; }
Tween::Extras& TweenManager::extras(uint32_t index) const { return chunks_[index / kChunk]->extras[index % kChunk]; }
Tween::Extras& Tween::extras() const { return manager_->extras(index_); }

TweenManager::TweenManager() : self_(std::make_shared<TweenManager*>(this)) {}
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
  t.subject_ = subject;
  t.target_ = target.handle();
  t.target_id_ = target.id();
  t.duration_ = std::max(0.0f, seconds);
  t.kind_ = kind;
  t.alive_ = true;
  (walking_ > 0 ? added_ : running_).push_back(index);
  return t;
}

// The slot's tween has ended and no list holds it: its generation moves on, so handles to it
// read empty, and what it held (callbacks, the target's handle) goes now.
void TweenManager::release(uint32_t index) {
  Tween& t = slot(index);
  ++t.generation_;
  t.alive_ = false;
  t.target_.reset();
  t.callbacks_ = 0;
  Tween::Extras& x = extras(index);
  x = Tween::Extras{};
  free_.push_back(index);
}

// ---- Tween ----------------------------------------------------------------------------------

Tween& Tween::set_ease(Ease e) {
  ease_ = e;
  return *this;
}
Tween& Tween::set_loops(int count, LoopType type) {
  loops_ = count < 0 ? -1 : std::max(1, count);
  loop_type_ = type;
  return *this;
}
Tween& Tween::set_snapping(bool snap) {
  snap_ = snap;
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

bool Tween::active() const { return alive_ && target_alive(); }

// Runs a start or update callback without letting the callback's own changes to it (setting
// a new one, or killing the tween) pull the running function out from under it. Moving a
// std::function does not allocate, and the slot stays put: blocks never move, and a slot is
// reused only after the step that saw its tween end.
void Tween::run(uint8_t which) {
  if (!(callbacks_ & which)) return;
  std::function<void()>& slot = which == kOnStart ? extras().on_start : extras().on_update;
  std::function<void()> fn = std::move(slot);
  fn();
  if (!slot) slot = std::move(fn);
}

// Reads the start values of what the tween drives.
void Tween::begin_values() {
  switch (kind_) {
    case TweenKind::Driver:
      if (auto& d = extras().driver) d->begin();
      break;
    case TweenKind::Custom:
    case TweenKind::Value: break;  // Value's start was given
    case TweenKind::Move: store(from_, static_cast<Node*>(subject_)->position()); break;
    case TweenKind::MoveLocal: store(from_, static_cast<Node*>(subject_)->local_position()); break;
    case TweenKind::MoveLocalX: from_[0] = static_cast<Node*>(subject_)->local_position().x; break;
    case TweenKind::Scale: store(from_, static_cast<Node*>(subject_)->local_scale()); break;
    case TweenKind::RotateFast:
      from_[0] = static_cast<Node*>(subject_)->local_rotation();
      rotate_end_ = from_[0] + wrap_degrees(to_[0] - from_[0]);  // wrap_degrees gives (-180, 180]
      break;
    case TweenKind::RotateBeyond: from_[0] = static_cast<Node*>(subject_)->local_rotation(); break;
    case TweenKind::Fade: from_[0] = static_cast<Graphic*>(subject_)->get_color().a; break;
    case TweenKind::Colour: store(from_, static_cast<Graphic*>(subject_)->get_color()); break;
    case TweenKind::Fill: from_[0] = static_cast<Image*>(subject_)->fill_amount(); break;
  }
}

// Sets the driven value for eased progress t. Alpha, colour channels and fill amounts run
// 0..1: whole units would only flip them between the ends, so those ignore snapping.
void Tween::apply(float t) {
  auto one = [&] {
    const float v = mix(from_[0], to_[0], t);
    return snap_ ? snapped(v) : v;
  };
  auto three = [&] {
    Vec3 v{mix(from_[0], to_[0], t), mix(from_[1], to_[1], t), mix(from_[2], to_[2], t)};
    if (snap_) v = {snapped(v.x), snapped(v.y), snapped(v.z)};
    return v;
  };
  switch (kind_) {
    case TweenKind::Driver:
      if (auto& d = extras().driver) d->apply(t, snap_);
      break;
    case TweenKind::Custom:
      if (auto& f = extras().setter) f(t);
      break;
    case TweenKind::Value:
      if (auto& f = extras().setter) {
        const float v = one();
        f(v);
      }
      break;
    case TweenKind::Move: static_cast<Node*>(subject_)->set_position(three()); break;
    case TweenKind::MoveLocal: static_cast<Node*>(subject_)->set_local_position(three()); break;
    case TweenKind::MoveLocalX: {
      Node* n = static_cast<Node*>(subject_);
      Vec3 p = n->local_position();
      p.x = one();
      n->set_local_position(p);
      break;
    }
    case TweenKind::Scale: static_cast<Node*>(subject_)->set_local_scale(three()); break;
    case TweenKind::RotateFast: {
      const float v = t == 1.0f ? to_[0] : mix(from_[0], rotate_end_, t);
      static_cast<Node*>(subject_)->set_local_rotation(snap_ ? snapped(v) : v);
      break;
    }
    case TweenKind::RotateBeyond: static_cast<Node*>(subject_)->set_local_rotation(one()); break;
    case TweenKind::Fade: {
      Graphic* g = static_cast<Graphic*>(subject_);
      Color c = g->get_color();
      c.a = mix(from_[0], to_[0], t);
      g->set_color(c);
      break;
    }
    case TweenKind::Colour:
      static_cast<Graphic*>(subject_)->set_color(
          {mix(from_[0], to_[0], t), mix(from_[1], to_[1], t), mix(from_[2], to_[2], t), mix(from_[3], to_[3], t)});
      break;
    case TweenKind::Fill: static_cast<Image*>(subject_)->set_fill_amount(mix(from_[0], to_[0], t)); break;
  }
}

void Tween::start() {
  started_ = true;
  begin_values();
  run(kOnStart);
}

// p is progress through the current loop, 0..1; odd loops of a yoyo run backwards.
void Tween::apply_loop_progress(double p) {
  float t = static_cast<float>(std::clamp(p, 0.0, 1.0));
  if (loop_type_ == LoopType::Yoyo && loop_ % 2 == 1) t = 1.0f - t;
  apply(eng::ease(ease_, t));
}

void Tween::complete() {
  alive_ = false;  // before the callback, so that it sees this tween as ended
  if (!(callbacks_ & kOnComplete)) return;
  callbacks_ &= ~kOnComplete;
  std::function<void()> fn = std::move(extras().on_complete);
  if (fn) fn();
}

void Tween::advance(double dt) {
  if (!alive_) return;
  if (!target_alive()) {
    alive_ = false;
    return;
  }
  if (!started_) {
    delay_left_ -= dt;
    if (delay_left_ > kTimeEpsilon) return;
    dt = std::max(0.0, -delay_left_);  // the rest of the step goes to the tween itself
    start();
    if (!alive_) return;
  }
  elapsed_ += dt;
  if (duration_ <= 0) {
    apply_loop_progress(1);
    run(kOnUpdate);
    if (alive_ && loops_ >= 0) complete();  // an endless zero-length tween holds its end value
    return;
  }
  // Past the end of this loop: whole loops passed go by, the rest flows into the next one.
  // A step that lands on a loop's end shows that end; the next loop begins on the next step.
  if (!last_loop() && elapsed_ > duration_ + kTimeEpsilon) {
    long long passed = static_cast<long long>(std::ceil((elapsed_ - kTimeEpsilon) / duration_)) - 1;
    if (loops_ >= 0) passed = std::min(passed, loops_ - 1 - loop_);
    elapsed_ -= static_cast<double>(passed) * duration_;
    loop_ += passed;
  }
  const bool done = last_loop() && elapsed_ >= duration_ - kTimeEpsilon;
  apply_loop_progress(done ? 1.0 : elapsed_ / duration_);
  run(kOnUpdate);
  if (done && alive_) complete();
}

void Tween::kill(bool complete_it) {
  if (!alive_) return;
  manager_->killed_in_walk_ = true;
  if (!complete_it || !target_alive()) {
    alive_ = false;
    return;
  }
  if (!started_) {
    start();
    if (!alive_) return;
  }
  if (loops_ >= 0) loop_ = loops_ - 1;
  apply_loop_progress(1);
  complete();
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

void TweenManager::step(double dt) {
  if (walking_ > 0) return;  // called from a tween callback: the running step covers it
  for (uint32_t i : added_)  // made since the last step, outside it (in a kill's callback)
    if (slot(i).alive_) running_.push_back(i);
    else release(i);
  added_.clear();
  ++walking_;
  // One pass: advance each tween and keep it if it still runs. Tweens made meanwhile wait in
  // added_; running_ itself is left as it is until the walk ends (a callback may kill or
  // count tweens), and the slots of ended tweens are reused only after it.
  kept_.clear();
  const size_t n = running_.size();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t index = running_[i];
    Tween& t = slot(index);
    t.advance(dt);
    if (t.alive_) kept_.push_back(index);
    else ended_.push_back(index);
  }
  --walking_;
  running_.swap(kept_);
  // A tween killed by a later tween's callback ends here (one whose target went ends at the
  // next step, which sees it first: it counts as ended already).
  if (killed_in_walk_)
    std::erase_if(running_, [this](uint32_t index) {
      if (slot(index).alive_) return false;
      ended_.push_back(index);
      return true;
    });
  killed_in_walk_ = false;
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
  t.from_[0] = from;
  t.to_[0] = to;
  extras(t.index_).setter = std::move(setter);
  return t;
}

Tween& TweenManager::move(Node& node, Vec3 to, float seconds) {
  Tween& t = make(node, seconds, TweenKind::Move, &node);
  store(t.to_, to);
  return t;
}

Tween& TweenManager::move_local(Node& node, Vec3 to, float seconds) {
  Tween& t = make(node, seconds, TweenKind::MoveLocal, &node);
  store(t.to_, to);
  return t;
}

Tween& TweenManager::move_local_x(Node& node, float to, float seconds) {
  Tween& t = make(node, seconds, TweenKind::MoveLocalX, &node);
  t.to_[0] = to;
  return t;
}

Tween& TweenManager::scale(Node& node, Vec3 to, float seconds) {
  Tween& t = make(node, seconds, TweenKind::Scale, &node);
  store(t.to_, to);
  return t;
}

Tween& TweenManager::rotate(Node& node, float degrees, float seconds, RotateMode mode) {
  Tween& t = make(node, seconds, mode == RotateMode::Fast ? TweenKind::RotateFast : TweenKind::RotateBeyond, &node);
  t.to_[0] = degrees;
  return t;
}

Tween& TweenManager::fade(Graphic& graphic, float alpha, float seconds) {
  Tween& t = make(graphic, seconds, TweenKind::Fade, &graphic);
  t.to_[0] = alpha;
  return t;
}

Tween& TweenManager::colour(Graphic& graphic, Color to, float seconds) {
  Tween& t = make(graphic, seconds, TweenKind::Colour, &graphic);
  store(t.to_, to);
  return t;
}

Tween& TweenManager::fill(Image& image, float amount, float seconds) {
  Tween& t = make(image, seconds, TweenKind::Fill, &image);
  t.to_[0] = amount;
  return t;
}

// ---- kills ----------------------------------------------------------------------------------

template <class Fn>
int TweenManager::kill_where(Fn&& match, bool complete) {
  // Completion callbacks may add tweens: walk what is there now, by index.
  ++walking_;
  int count = 0;
  const size_t n_running = running_.size(), n_added = added_.size();
  for (size_t i = 0; i < n_running + n_added; ++i) {
    Tween& t = slot(i < n_running ? running_[i] : added_[i - n_running]);
    if (!t.active() || !match(t)) continue;
    t.kill(complete);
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
  for (auto* list : {&running_, &added_})
    for (uint32_t i : *list) n += slot(i).active() ? 1 : 0;
  return n;
}

bool TweenManager::is_tweening(const Object& target) const {
  for (auto* list : {&running_, &added_})
    for (uint32_t i : *list)
      if (const Tween& t = slot(i); t.active() && t.target_id_ == target.id()) return true;
  return false;
}

}  // namespace eng
