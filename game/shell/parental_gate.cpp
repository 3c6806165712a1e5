// ParentalGate, GateShape and GatedButton.
#include "game/shell/parental_gate.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/shell/cues.h"
#include "game/shell/scene_refs.h"

namespace salon {

namespace {
constexpr std::array<const char*, 10> kDigitWords = {"zero", "one", "two",   "three", "four",
                                                     "five", "six", "seven", "eight", "nine"};

void set_text(const eng::Ref<eng::Node>& n, std::string s) {
  if (eng::Node* node = n.get())
    if (auto* t = node->get_component<eng::Text>()) t->set_text(std::move(s));
}

// Fisher-Yates with the world's random source, so a seed replays the same gate.
template <class T>
void shuffle(std::vector<T>& v, eng::Random& random) {
  // The upper bound of range_int is exclusive, so the partner is drawn from 0 to i. Including i
  // itself lets an element stay in place, which an even shuffle needs.
  for (int i = static_cast<int>(v.size()) - 1; i > 0; --i) std::swap(v[i], v[random.range_int(0, i + 1)]);
}
}  // namespace

// A number without a word here, such as 12, gives "?".
std::string digit_word(int d) { return d >= 0 && d <= 9 ? kDigitWords[d] : "?"; }

std::string digits_in_words(const std::string& digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // The last digit is joined with "and", the others with commas: "407" reads "four, zero and
    // seven".
    if (i > 0) out += i + 1 == digits.size() ? " and " : ", ";
    out += digit_word(digits[i] - '0');
  }
  return out;
}

// ---- ParentalGate ---------------------------------------------------------------------------

void ParentalGate::on_awake() {
  // Claiming the single slot is what lets the buttons, shapes and break screen find the gate
  // through the world.
  world().claim_single(*this);
  show(Panel, false);
}

bool ParentalGate::locked() const { return lock_left() > 0; }

double ParentalGate::lock_left() const { return std::max(0.0, locked_until_ - world().time()); }

// Returns false when the gate is already open or locked; the new callbacks are then dropped and
// neither is called. Otherwise the task is made before it is shown, because show_task reads the
// kind, the digits and the answer.
bool ParentalGate::open(std::function<void()> passed, std::function<void()> failed) {
  if (isOpen) return false;
  if (locked()) {
    world().log().info(fmt::format("Parental gate: locked for {:.1f} s more", lock_left()));
    return false;
  }
  passed_ = std::move(passed);
  failed_ = std::move(failed);
  make_task();
  isOpen = true;
  show_task();
  play_cue(*this, cue::Popup, false);
  world().log().info("Parental gate: open");
  return true;
}

// Opens with no action: finish tests each callback before calling it, so a right answer just
// closes the gate.
void ParentalGate::Open() { open({}); }

void ParentalGate::make_task() {
  eng::Random& random = *services().random;
  const int n_keys = static_cast<int>(Keys.size());
  // The shortest of the three lists decides, so a shape index is valid in every one of them.
  const int n_shapes = static_cast<int>(std::min(Shapes.size(), std::min(ShapeSprites.size(), ShapeNames.size())));
  // One shape alone would leave no wrong choice, and fewer than ten keys could lack a digit of the
  // answer.
  const bool can_hold = n_shapes >= 2;
  const bool can_digits = n_keys >= 10;
  // When both tasks are possible, one draw in three gives the hold. When only the hold is
  // possible, no number is drawn for this choice.
  kind = can_hold && (!can_digits || random.range_int(0, 3) == 0) ? Hold : Digits;
  entered = 0;
  holding_ = -1;
  hold_started_ = -1;
  answer.clear();
  target = -1;
  if (kind == Digits) {
    keyDigits.resize(static_cast<size_t>(n_keys));
    // More than ten keys repeat digits: with twelve, 0 and 1 appear twice. Key compares digits and
    // not slots, so either copy is right.
    for (int i = 0; i < n_keys; ++i) keyDigits[static_cast<size_t>(i)] = i % 10;
    shuffle(keyDigits, random);
    // At least one digit is drawn, since an empty answer could never be completed. Digits may
    // repeat.
    for (int i = 0; i < std::max(1, digitCount); ++i) answer += static_cast<char>('0' + random.range_int(0, 10));
    set_text(Task, "Grown-ups only: tap " + digits_in_words(answer));
  } else {
    // Shapes take shuffled places; the one to hold is drawn among them.
    std::vector<int> order(static_cast<size_t>(n_shapes));
    for (int i = 0; i < n_shapes; ++i) order[static_cast<size_t>(i)] = i;
    shuffle(order, random);
    keyDigits = order;  // the shape shown in each slot
    for (int slot = 0; slot < n_shapes; ++slot) {
      eng::Node* s = Shapes[static_cast<size_t>(slot)].get();
      if (!s) continue;
      if (auto* img = s->get_component<eng::Image>()) img->sprite = ShapeSprites[static_cast<size_t>(order[slot])];
    }
    // The target is a slot, not a shape, so its name goes through keyDigits. If the order is 2, 0,
    // 1 and the target is 0, the task names shape 2.
    target = random.range_int(0, n_shapes);
    const std::string& name = ShapeNames[static_cast<size_t>(keyDigits[static_cast<size_t>(target)])];
    // Rounded for the wording only: 2.6 reads "three", while on_update still compares with 2.6.
    set_text(Task, fmt::format("Grown-ups only: hold the {} for {} seconds", name,
                               digit_word(static_cast<int>(holdSeconds + 0.5f))));
  }
}

void ParentalGate::show_task() {
  show(Panel, isOpen);
  show(KeyPad, isOpen && kind == Digits);
  show(ShapePad, isOpen && kind == Hold);
  if (kind == Digits) {
    for (size_t i = 0; i < Keys.size(); ++i) {
      eng::Node* k = Keys[i].get();
      if (!k) continue;
      if (eng::Node* label = k->find_child("Label"))
        if (auto* t = label->get_component<eng::Text>()) t->set_text(std::to_string(i < keyDigits.size() ? keyDigits[i] : 0));
    }
  }
  set_entered_text();
  // The ring starts hidden and empty, so the fill of an earlier hold does not show.
  if (eng::Node* ring = HoldRing.get()) {
    ring->set_active(false);
    if (auto* img = ring->get_component<eng::Image>()) img->set_fill_amount(0);
  }
}

void ParentalGate::set_entered_text() {
  if (kind != Digits) {
    set_text(Entered, "");
    return;
  }
  std::string s;
  for (size_t i = 0; i < answer.size(); ++i) {
    if (i) s += "  ";
    // Digits already tapped are shown and the rest are blanks: with "407" and one tap done it
    // reads "4  _  _".
    s += static_cast<int>(i) < entered ? std::string(1, answer[i]) : std::string("_");
  }
  set_text(Entered, s);
}

void ParentalGate::Close() {
  // Closing gives up the task without judging it: no lock is set and neither callback runs.
  if (!isOpen) return;
  play_cue(*this, cue::Click, false);
  isOpen = false;
  passed_ = nullptr;
  failed_ = nullptr;
  show(Panel, false);
  world().log().info("Parental gate: closed");
}

void ParentalGate::Key(int slot) {
  // In a hold task keyDigits lists shapes, so the kind must be checked before it is read as
  // digits.
  if (!isOpen || kind != Digits || slot < 0 || slot >= static_cast<int>(keyDigits.size())) return;
  play_cue(*this, cue::Click, false);
  // The first wrong digit ends the try at once; there is no way to correct it.
  if (entered >= static_cast<int>(answer.size()) || keyDigits[static_cast<size_t>(slot)] != answer[entered] - '0') {
    fail();
    return;
  }
  ++entered;
  set_entered_text();
  if (entered == static_cast<int>(answer.size())) pass();
}

void ParentalGate::shape_down(int slot) {
  if (!isOpen || kind != Hold) return;
  // A wrong shape fails on the press itself, without waiting for the release.
  if (slot != target) {
    fail();
    return;
  }
  holding_ = slot;
  hold_started_ = world().time();
  show(HoldRing, true);
}

void ParentalGate::shape_up(int slot) {
  // Only the release of the shape being held counts. Once the hold is complete holding_ is -1, so
  // the release that follows does not fail the gate.
  if (!isOpen || kind != Hold || holding_ != slot) return;
  // Let go before the time: wrong, as a tap would be.
  holding_ = -1;
  fail();
}

void ParentalGate::on_update() {
  if (!isOpen || kind != Hold || holding_ < 0) return;
  const double held = world().time() - hold_started_;
  // The fill is the share of the time held; the floor of 0.1 avoids dividing by zero.
  if (eng::Node* ring = HoldRing.get())
    if (auto* img = ring->get_component<eng::Image>()) img->set_fill_amount(static_cast<float>(held / std::max(0.1f, holdSeconds)));
  if (held >= holdSeconds) {
    // Cleared before pass, whose callback may open a new gate.
    holding_ = -1;
    pass();
  }
}

void ParentalGate::pass() {
  world().log().info("Parental gate: passed");
  finish(true);
}

void ParentalGate::fail() {
  // The lock is set before finish, so a failed callback already finds the gate locked and cannot
  // reopen it at once. At time 100 with a lock of 30 seconds, it ends at 130.
  locked_until_ = world().time() + lockSeconds;
  world().log().info(fmt::format("Parental gate: wrong answer, locked for {} s", lockSeconds));
  finish(false);
}

void ParentalGate::finish(bool ok) {
  isOpen = false;
  show(Panel, false);
  // The callbacks are moved out and the members cleared before either runs. A callback can
  // therefore open the gate again, and its new callbacks are not wiped afterwards. Calling comes
  // last because the action may load a scene.
  auto passed = std::move(passed_);
  auto failed = std::move(failed_);
  passed_ = nullptr;
  failed_ = nullptr;
  if (ok && passed) passed();
  if (!ok && failed) failed();
}

std::vector<ParentalGate::Step> ParentalGate::solution() const {
  std::vector<Step> steps;
  if (!isOpen) return steps;
  if (kind == Digits) {
    // Starts at the digits already entered, so it also completes a half-given answer. For repeated
    // digits the first matching key is taken.
    for (size_t i = static_cast<size_t>(entered); i < answer.size(); ++i)
      for (size_t k = 0; k < keyDigits.size() && k < Keys.size(); ++k)
        if (keyDigits[k] == answer[i] - '0') {
          steps.push_back({Keys[k].get(), 0});
          break;
        }
  } else if (target >= 0 && target < static_cast<int>(Shapes.size())) {
    // The extra quarter second carries the hold past the limit, so that on_update sees it reached
    // before the release.
    steps.push_back({Shapes[static_cast<size_t>(target)].get(), holdSeconds + 0.25});
  }
  return steps;
}

eng::Node* ParentalGate::wrong_choice() const {
  if (!isOpen) return nullptr;
  if (kind == Digits) {
    for (size_t k = 0; k < keyDigits.size() && k < Keys.size(); ++k)
      if (entered < static_cast<int>(answer.size()) && keyDigits[k] != answer[entered] - '0') return Keys[k].get();
    return nullptr;
  }
  for (size_t s = 0; s < Shapes.size(); ++s)
    if (static_cast<int>(s) != target) return Shapes[s].get();
  return nullptr;
}

// The shape handlers are not registered as methods; GateShape calls them directly.
void ParentalGate::reflect(eng::TypeBuilder<ParentalGate>& t) {
  t.instance("instance")
      .field("Panel", &ParentalGate::Panel)
      .required()
      .field("Task", &ParentalGate::Task)
      .required()
      .field("Entered", &ParentalGate::Entered)
      .field("KeyPad", &ParentalGate::KeyPad)
      .field("Keys", &ParentalGate::Keys)
      .required()
      .field("ShapePad", &ParentalGate::ShapePad)
      .field("Shapes", &ParentalGate::Shapes)
      .field("ShapeSprites", &ParentalGate::ShapeSprites)
      .field("ShapeNames", &ParentalGate::ShapeNames)
      .field("HoldRing", &ParentalGate::HoldRing)
      .field("lockSeconds", &ParentalGate::lockSeconds)
      .field("holdSeconds", &ParentalGate::holdSeconds)
      .field("digitCount", &ParentalGate::digitCount)
      .state("isOpen", &ParentalGate::isOpen)
      .state("kind", &ParentalGate::kind)
      .state("entered", &ParentalGate::entered)
      .state("target", &ParentalGate::target)
      .method("Open", &ParentalGate::Open)
      .method("Close", &ParentalGate::Close)
      .method("Key", &ParentalGate::Key);
}

// ---- GateShape ------------------------------------------------------------------------------

unsigned GateShape::pointer_events() const { return eng::pointer::Down | eng::pointer::Up; }

void GateShape::on_pointer_down(const eng::PointerEvent&) {
  // The slot set on this component must equal its node's index in the gate's Shapes, because the
  // target is such an index.
  if (auto* gate = world().single<ParentalGate>()) gate->shape_down(slot);
}

void GateShape::on_pointer_up(const eng::PointerEvent&) {
  if (auto* gate = world().single<ParentalGate>()) gate->shape_up(slot);
}

void GateShape::reflect(eng::TypeBuilder<GateShape>& t) { t.field("slot", &GateShape::slot); }

// ---- GatedButton ----------------------------------------------------------------------------

void GatedButton::Open() {
  ParentalGate* gate = world().single<ParentalGate>();
  // Without a gate the action is refused rather than run unguarded.
  if (!gate) {
    world().log().warn(fmt::format("GatedButton {}: no parental gate in this game; the action stays closed", node().path()));
    return;
  }
  eng::Ref<GatedButton> self(this);
  // The result of open is not used: while the gate is locked or already open, the press does
  // nothing more. The Ref covers a button that is gone by the time the answer is given.
  gate->open([self] {
    if (GatedButton* b = self.get()) b->onPassed.invoke(b->world());
  });
}

void GatedButton::reflect(eng::TypeBuilder<GatedButton>& t) {
  t.field("onPassed", &GatedButton::onPassed).method("Open", &GatedButton::Open);
}

}  // namespace salon
