// Tween timing (delay, loops, leftover time, completion), the manager's step and kills, and
// the drivers behind the node and graphic tweens.
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/core/node.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace eng {
namespace {

// Steps of 1/60 s add up to a hair under or over a round duration (which is itself a float):
// within this much of the end of a delay or loop counts as being there.
constexpr double kTimeEpsilon = 1e-5;

// Exact at both ends (a + (b - a) * t is not exact at t = 1).
float mix(float a, float b, float t) { return a * (1 - t) + b * t; }
Vec3 mix(Vec3 a, Vec3 b, float t) { return {mix(a.x, b.x, t), mix(a.y, b.y, t), mix(a.z, b.z, t)}; }
Color mix(Color a, Color b, float t) { return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t), mix(a.a, b.a, t)}; }

float snapped(float v) { return std::round(v); }
Vec3 snapped(Vec3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

// Alpha, colour channels and fill amounts run 0..1: whole units would only flip them
// between the ends, so those tweens ignore snapping.
enum class Snap { Whole, Never };

// Reads the start value with get when the tween starts, then sets mix(start, to, t).
template <class V, class Get, class Set>
class PropertyDriver final : public TweenDriver {
 public:
  PropertyDriver(Get get, Set set, V to, Snap snap)
      : get_(std::move(get)), set_(std::move(set)), to_(to), snap_(snap) {}
  void begin() override { from_ = get_(); }
  void apply(float t, bool snap) override {
    V v = mix(from_, to_, t);
    if constexpr (!std::is_same_v<V, Color>)
      if (snap && snap_ == Snap::Whole) v = snapped(v);
    set_(v);
  }

 private:
  Get get_;
  Set set_;
  V from_{};
  V to_;
  Snap snap_;
};

template <class V, class Get, class Set>
std::unique_ptr<TweenDriver> property(Get get, Set set, V to, Snap snap = Snap::Whole) {
  return std::make_unique<PropertyDriver<V, Get, Set>>(std::move(get), std::move(set), to, snap);
}

// Local z rotation the shortest way round, landing on the goal angle as given.
class FastRotateDriver final : public TweenDriver {
 public:
  FastRotateDriver(Node& node, float to) : node_(node), to_(to) {}
  void begin() override {
    from_ = node_.local_rotation();
    end_ = from_ + wrap_degrees(to_ - from_);  // wrap_degrees gives (-180, 180]
  }
  void apply(float t, bool snap) override {
    const float v = t == 1.0f ? to_ : mix(from_, end_, t);
    node_.set_local_rotation(snap ? snapped(v) : v);
  }

 private:
  Node& node_;
  float to_, from_ = 0, end_ = 0;
};

class FunctionDriver final : public TweenDriver {
 public:
  explicit FunctionDriver(std::function<void(float)> fn) : fn_(std::move(fn)) {}
  void apply(float t, bool) override {
    if (fn_) fn_(t);
  }

 private:
  std::function<void(float)> fn_;
};

// Runs a stored callback without letting the callback's own changes to the slot (setting a
// new one, or killing the tween) pull the running function out from under it. Moving a
// std::function does not allocate.
void run_callback(std::function<void()>& slot) {
  if (!slot) return;
  std::function<void()> fn = std::move(slot);
  fn();
  if (!slot) slot = std::move(fn);
}

}  // namespace

// ---- Tween ----------------------------------------------------------------------------------

Tween::Tween(Key, const Object& target, float seconds, std::unique_ptr<TweenDriver> driver)
    : target_(target.handle()),
      target_id_(target.id()),
      driver_(std::move(driver)),
      duration_(std::max(0.0f, seconds)) {}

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
  id_ = std::move(id);
  return *this;
}
Tween& Tween::on_start(std::function<void()> fn) {
  on_start_ = std::move(fn);
  return *this;
}
Tween& Tween::on_update(std::function<void()> fn) {
  on_update_ = std::move(fn);
  return *this;
}
Tween& Tween::on_complete(std::function<void()> fn) {
  on_complete_ = std::move(fn);
  return *this;
}

bool Tween::active() const { return alive_ && target_alive(); }

void Tween::start() {
  started_ = true;
  driver_->begin();
  run_callback(on_start_);
}

// p is progress through the current loop, 0..1; odd loops of a yoyo run backwards.
void Tween::apply_loop_progress(double p) {
  float t = static_cast<float>(std::clamp(p, 0.0, 1.0));
  if (loop_type_ == LoopType::Yoyo && loop_ % 2 == 1) t = 1.0f - t;
  driver_->apply(eng::ease(ease_, t), snap_);
}

void Tween::complete() {
  alive_ = false;  // before the callback, so that it sees this tween as ended
  std::function<void()> fn = std::move(on_complete_);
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
    run_callback(on_update_);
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
  run_callback(on_update_);
  if (done && alive_) complete();
}

void Tween::kill(bool complete_it) {
  if (!alive_) return;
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

bool TweenHandle::active() const {
  const auto t = tween_.lock();
  return t && t->active();
}

void TweenHandle::kill(bool complete) const {
  if (const auto t = tween_.lock()) t->kill(complete);
}

Tween* TweenHandle::get() const {
  const auto t = tween_.lock();
  return t && t->active() ? t.get() : nullptr;
}

// ---- TweenManager ---------------------------------------------------------------------------

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

void TweenManager::step(double dt) {
  if (walking_ > 0) return;  // called from a tween callback: the running step covers it
  for (auto& t : added_)      // made since the last step, outside it (in a kill's callback)
    if (t->alive_) tweens_.push_back(std::move(t));
  added_.clear();
  ++walking_;
  // Walk by index over a list that only grows at its end (tweens made now wait in added_),
  // holding each tween while its callbacks run.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    const std::shared_ptr<Tween> t = tweens_[i];
    t->advance(dt);
  }
  --walking_;
  std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return !t->alive_ || !t->target_alive(); });
}

Tween& TweenManager::start(const Object& target, float seconds, std::unique_ptr<TweenDriver> driver) {
  auto t = std::make_shared<Tween>(Tween::Key{}, target, seconds, std::move(driver));
  Tween& ref = *t;
  (walking_ > 0 ? added_ : tweens_).push_back(std::move(t));
  return ref;
}

Tween& TweenManager::custom(const Object& target, float seconds, std::function<void(float t)> apply) {
  return start(target, seconds, std::make_unique<FunctionDriver>(std::move(apply)));
}

Tween& TweenManager::value(const Object& target, float from, float to, float seconds,
                           std::function<void(float)> setter) {
  auto set = [setter = std::move(setter)](float v) {
    if (setter) setter(v);
  };
  return start(target, seconds, property<float>([from] { return from; }, std::move(set), to));
}

Tween& TweenManager::move(Node& node, Vec3 to, float seconds) {
  Node* n = &node;
  return start(node, seconds, property<Vec3>([n] { return n->position(); }, [n](Vec3 v) { n->set_position(v); }, to));
}

Tween& TweenManager::move_local(Node& node, Vec3 to, float seconds) {
  Node* n = &node;
  return start(node, seconds,
               property<Vec3>([n] { return n->local_position(); }, [n](Vec3 v) { n->set_local_position(v); }, to));
}

Tween& TweenManager::move_local_x(Node& node, float to, float seconds) {
  Node* n = &node;
  auto set = [n](float x) {
    Vec3 p = n->local_position();
    p.x = x;
    n->set_local_position(p);
  };
  return start(node, seconds, property<float>([n] { return n->local_position().x; }, set, to));
}

Tween& TweenManager::scale(Node& node, Vec3 to, float seconds) {
  Node* n = &node;
  return start(node, seconds,
               property<Vec3>([n] { return n->local_scale(); }, [n](Vec3 v) { n->set_local_scale(v); }, to));
}

Tween& TweenManager::rotate(Node& node, float degrees, float seconds, RotateMode mode) {
  if (mode == RotateMode::Fast) return start(node, seconds, std::make_unique<FastRotateDriver>(node, degrees));
  Node* n = &node;
  return start(node, seconds,
               property<float>([n] { return n->local_rotation(); }, [n](float d) { n->set_local_rotation(d); }, degrees));
}

Tween& TweenManager::fade(Graphic& graphic, float alpha, float seconds) {
  Graphic* g = &graphic;
  auto set = [g](float a) {
    Color c = g->get_color();
    c.a = a;
    g->set_color(c);
  };
  return start(graphic, seconds, property<float>([g] { return g->get_color().a; }, set, alpha, Snap::Never));
}

Tween& TweenManager::colour(Graphic& graphic, Color to, float seconds) {
  Graphic* g = &graphic;
  return start(graphic, seconds, property<Color>([g] { return g->get_color(); }, [g](Color c) { g->set_color(c); }, to));
}

Tween& TweenManager::fill(Image& image, float amount, float seconds) {
  Image* img = &image;
  return start(image, seconds,
               property<float>([img] { return img->fill_amount(); }, [img](float v) { img->set_fill_amount(v); },
                               amount, Snap::Never));
}

// ---- kills ----------------------------------------------------------------------------------

template <class Fn>
int TweenManager::kill_where(Fn&& match, bool complete) {
  // Completion callbacks may add tweens: walk what is there now, by index, holding each one.
  ++walking_;
  int count = 0;
  const size_t n_tweens = tweens_.size(), n_added = added_.size();
  for (size_t i = 0; i < n_tweens + n_added; ++i) {
    const std::shared_ptr<Tween> t = i < n_tweens ? tweens_[i] : added_[i - n_tweens];
    if (!t->active() || !match(*t)) continue;
    t->kill(complete);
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
  return kill_where([id](const Tween& t) { return t.id_ == id; }, complete);
}

void TweenManager::kill_all() { kill_where([](const Tween&) { return true; }, false); }

size_t TweenManager::active_count() const {
  size_t n = 0;
  for (auto* list : {&tweens_, &added_})
    for (const auto& t : *list) n += t->active() ? 1 : 0;
  return n;
}

bool TweenManager::is_tweening(const Object& target) const {
  for (auto* list : {&tweens_, &added_})
    for (const auto& t : *list)
      if (t->active() && t->target_id_ == target.id()) return true;
  return false;
}

}  // namespace eng
