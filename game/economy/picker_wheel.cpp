// The prize wheel: building, weighted draw, the spin and its ticks, the screen's controller.
#include "game/economy/picker_wheel.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/ui/image.h"
#include "game/shell/cues.h"
#include "game/audio/sound_manager.h"
#include "game/economy/coin_manager.h"
#include "game/economy/timer.h"
#include "game/shell/game_manager.h"
#include "game/shell/grown_ups.h"
#include "game/shell/keys.h"

namespace salon {

namespace {

constexpr float kSpinlockAngle = 20;
constexpr float kSpinlockSwing = 0.2f;  // seconds one way
constexpr std::string_view kCoinLabel = "Coin";
constexpr std::string_view kSpinLabel = "Spin";

// Brings an angle into [0, 360). fmod keeps the sign, so -90 stays -90 and then becomes 270. A
// tiny negative plus 360 can round to exactly 360 in a float, which the last line turns into 0 to
// keep the range half-open.
float normalized(float deg) {
  float a = std::fmod(deg, 360.0f);
  if (a < 0) a += 360.0f;
  return a >= 360.0f ? 0.0f : a;
}

// Turns n clockwise on screen by deg about the world point c.
void turn_about(eng::Node& n, eng::Vec2 c, float deg) {
  // Positive angles run counter-clockwise, hence the minus sign. With deg = 90 a point one unit
  // above c moves to one unit right of it, and the node's own rotation drops by 90, so it keeps
  // facing the centre the same way.
  const float r = -deg * 3.14159265358979f / 180.0f;
  const eng::Vec3 p = n.position();
  const float dx = p.x - c.x, dy = p.y - c.y;
  n.set_position({c.x + dx * std::cos(r) - dy * std::sin(r), c.y + dx * std::sin(r) + dy * std::cos(r), p.z});
  n.set_rotation(n.rotation() - deg);
}

// Free spins through GameManager.SpinChance; the stored key itself in a scene without one.
int spin_chance(const eng::Component& c) {
  if (GameManager* gm = c.world().single<GameManager>()) return gm->SpinChance();
  return keys::read(*c.services().store, keys::SpinChance);
}

// Chooses between GameManager and the stored key just as spin_chance does, so a read after a write
// sees the same counter. Without a GameManager the store must exist, since it is used unchecked.
void set_spin_chance(const eng::Component& c, int v) {
  if (GameManager* gm = c.world().single<GameManager>()) gm->SpinChance(v);
  else keys::write(*c.services().store, keys::SpinChance, v);
}

}  // namespace

// ---- PickerWheel ----------------------------------------------------------------------------

void PickerWheel::Seed(int seed) {
  // With no random service rand stays empty, and GetRandomPieceIndex then uses a draw of 0.
  if (services().random) rand = services().random->seeded_doubles(seed);
}

void PickerWheel::on_start() {
  // A generator set before the start is kept, so a fixed seed is not replaced by a random one.
  if (!rand) Seed(services().random ? services().random->range_int(1, INT_MAX) : 1);
  const int n = static_cast<int>(wheelPieces.size());
  // The angles must be known before Generate, which places the pieces by them. Eight pieces give
  // 45 degrees each and a half of 22.5. Taking a quarter off that half leaves 16.875, so a spin
  // stops at least 5.625 degrees from a separator line.
  pieceAngle = n > 0 ? static_cast<float>(360 / n) : 360.0f;
  halfPieceAngle = pieceAngle * 0.5f;
  halfPieceAngleWithPaddings = halfPieceAngle - halfPieceAngle / 4.0f;
  Generate();
  CalculateWeightsAndIndices();
  if (nonZeroChancesIndices.empty()) world().log().error("You can't set all pieces chance to zero");
}

void PickerWheel::Generate() {
  // built_ keeps a second call from adding another set of pieces and lines. It is set only once
  // the template and the parent are known to be there.
  if (built_ || !wheelPieceTemplate || !wheelPiecesParent) return;
  built_ = true;
  eng::Node& parent = *wheelPiecesParent;
  const eng::Vec3 centre = parent.position();
  // The size is worked out once on this temporary copy and the pieces are cloned from it, so the
  // scene's own template keeps its size. The copy is destroyed after the loop.
  eng::Node* work = world().instantiate(*wheelPieceTemplate, &parent);
  work->set_position(centre);
  work->set_rotation(0);
  const int n = static_cast<int>(wheelPieces.size());
  // More pieces mean smaller ones: t is 0 at piecesMin, giving pieceMaxSize, and 1 at piecesMax,
  // giving pieceMinSize. With the default limits of 2 and 12, seven pieces give t = 0.5 and a size
  // of 112.5 by 179.5. Equal limits would divide by zero, so they give 0.
  float t = piecesMax == piecesMin ? 0.0f
                                   : static_cast<float>(n - piecesMin) / static_cast<float>(piecesMax - piecesMin);
  t = std::clamp(t, 0.0f, 1.0f);
  if (eng::Node* body = work->child(0))
    body->set_size({pieceMinSize.x + (pieceMaxSize.x - pieceMinSize.x) * (1 - t),
                    pieceMinSize.y + (pieceMaxSize.y - pieceMinSize.y) * (1 - t)});
  for (int i = 0; i < n; ++i) {
    WheelPiece& piece = wheelPieces[static_cast<size_t>(i)];
    eng::Node* copy = world().instantiate(*work, &parent);
    copy->set_name(fmt::format("Piece{}", i));
    // Each clone starts upright at the centre, because turn_about adds to the position and
    // rotation a node already has.
    copy->set_position(centre);
    copy->set_rotation(0);
    copy->set_active(true);
    eng::Node* body = copy->child(0);
    if (!body) continue;
    if (eng::Node* icon = body->child(0)) {
      if (auto* img = icon->get_component<eng::Image>()) img->set_sprite(piece.Icon);
      // SpinButton::paid lets the coins fly out from this icon, so Target must point at the clone
      // and not at the template.
      piece.Target = eng::Ref<eng::Node>(icon);
    }
    if (eng::Node* label = body->child(1))
      if (auto* txt = label->get_component<eng::Text>()) txt->set_text(piece.Label);
    if (eng::Node* amount = body->child(2))
      if (auto* txt = amount->get_component<eng::Text>()) txt->set_text(std::to_string(piece.Amount));
    if (lineTemplate && linesParent) {
      eng::Node* line = world().instantiate(*lineTemplate, linesParent.get());
      line->set_name(fmt::format("Line{}", i));
      line->set_position(linesParent->position());
      line->set_rotation(0);
      line->set_active(true);
      turn_about(*line, centre.xy(), static_cast<float>(i) * pieceAngle + halfPieceAngle);
    }
    turn_about(*body, centre.xy(), static_cast<float>(i) * pieceAngle);
  }
  world().destroy(work);
}

// Builds the running sums that the draw searches. Chances 50, 0, 50 give weights 50, 50, 100. This
// must run again whenever a Chance or the list changes, or the draw goes on using the old sums.
void PickerWheel::CalculateWeightsAndIndices() {
  accumulatedWeight = 0;
  nonZeroChancesIndices.clear();
  for (size_t i = 0; i < wheelPieces.size(); ++i) {
    WheelPiece& p = wheelPieces[i];
    accumulatedWeight += p.Chance;
    p._weight = accumulatedWeight;
    p.Index = static_cast<int>(i);
    if (p.Chance > 0) nonZeroChancesIndices.push_back(static_cast<int>(i));
  }
}

int PickerWheel::GetRandomPieceIndex() {
  // Scales the draw to the total weight. With weights 50, 50, 100 a draw of 0.4 gives r = 40 and
  // picks piece 0, while 0.7 gives r = 70 and picks piece 2. Piece 1, with chance 0, is passed
  // over because piece 0 reaches the same sum first.
  const double r = (rand ? rand() : 0.0) * accumulatedWeight;
  for (size_t i = 0; i < wheelPieces.size(); ++i)
    if (wheelPieces[i]._weight >= r) return static_cast<int>(i);
  // Reached when no running sum is as large as r, and also for an empty list, where 0 is not a
  // valid index; Spin rules out the empty list before it draws.
  return 0;
}

float PickerWheel::wheel_angle() const { return wheelCircle ? normalized(wheelCircle->local_rotation()) : 0.0f; }

void PickerWheel::Spin() {
  if (_isSpinning) return;
  if (wheelPieces.empty() || !wheelCircle) {
    world().log().warn("PickerWheel: no pieces or no wheel to turn");
    return;
  }
  // Set before the start callback runs, so a Spin called from inside that callback returns at
  // once.
  _isSpinning = true;
  if (onSpinStartEvent) onSpinStartEvent();
  eng::TweenManager& tw = world().tweens();
  // Each loop is one swing of 0.2 seconds, so five loops per second of spinning last as long as
  // the turn: 40 loops for the default 8 seconds.
  if (Spinlock)
    tw.rotate(*Spinlock, kSpinlockAngle, kSpinlockSwing).set_loops(5 * spinDuration, eng::LoopType::Yoyo);

  int index = GetRandomPieceIndex();
  // A draw of exactly 0 picks piece 0 even when its chance is 0, since a sum of 0 already reaches
  // it. The prize is then drawn evenly from the pieces that have a chance. If none has one, the
  // drawn index stands.
  if (wheelPieces[static_cast<size_t>(index)].Chance == 0 && !nonZeroChancesIndices.empty()) {
    const int k = services().random ? services().random->range_int(0, static_cast<int>(nonZeroChancesIndices.size())) : 0;
    index = nonZeroChancesIndices[static_cast<size_t>(k)];
  }
  chosen_ = index;
  // Pieces were laid out clockwise, so the wheel must turn back by the piece's own angle to bring
  // it to the top. For piece 3 of eight, angle is -135 and theta falls between -151.875 and
  // -118.125, anywhere inside the padded piece.
  const float angle = -(pieceAngle * static_cast<float>(index));
  const float right = std::fmod(angle - halfPieceAngleWithPaddings, 360.0f);
  const float left = std::fmod(angle + halfPieceAngleWithPaddings, 360.0f);
  const float theta = services().random ? services().random->range_float(std::min(left, right), std::max(left, right))
                                        : angle;
  // The turn as the shortest-path rotate mode of the tweens makes it: a change of more than
  // half a turn loses one whole turn the other way, so the wheel goes clockwise through
  // theta + 720 * spinDuration + s - 360 degrees and rests at -theta.
  const float s = wheel_angle();
  // Worked through with s = 0, theta = -135 and 8 seconds: target is 135 - 5760 = -5625, and
  // change becomes -5625 + 360 = -5265. That is 14.625 turns clockwise, and -5265 normalizes to
  // 135, which is -theta.
  const float target = -(theta + 720.0f * static_cast<float>(spinDuration));
  float change = target - s;
  if (std::fabs(change) > 180.0f) change = change > 0 ? change - 360.0f : change + 360.0f;
  // Writing the normalized angle back leaves the wheel looking the same, but drops the whole turns
  // of earlier spins, so the tween starts from the same s that change was measured from.
  wheelCircle->set_local_rotation(s);
  // Both angles start at the wheel's present position, so the first update does not count the
  // distance from the last spin as movement.
  prevAngle = currentAngle = s;
  onLine = true;
  ticks_ = 0;
  tw.rotate(*wheelCircle, s + change, static_cast<float>(spinDuration), eng::RotateMode::Beyond)
      .set_ease(AnimType)
      .on_update([this] { on_turn(); })
      .on_complete([this, index] {
        // The wheel is marked free and both callbacks are cleared before the end callback runs
        // from its moved copy. That callback may therefore register new callbacks and start
        // another spin without losing them here. Callbacks last for one spin only.
        _isSpinning = false;
        auto end = std::move(onSpinEndEvent);
        onSpinStartEvent = nullptr;
        onSpinEndEvent = nullptr;
        if (end && index < static_cast<int>(wheelPieces.size())) end(wheelPieces[static_cast<size_t>(index)]);
      });
}

void PickerWheel::on_turn() {
  // Counts half pieces and ticks on every second one, which makes one tick per piece; onLine
  // starts true, so the first half step ticks. currentAngle is read at the end, so each check uses
  // the angle from the update before.
  if (std::fabs(prevAngle - currentAngle) >= halfPieceAngle) {
    if (onLine) {
      play_cue(*this, cue::WheelTick, false);
      ++ticks_;
    }
    prevAngle = currentAngle;
    onLine = !onLine;
  }
  currentAngle = wheel_angle();
}

// Only reports a piece count out of range and changes nothing in the list; Generate clamps its
// size factor, so such a wheel still gets piece sizes within the limits.
void PickerWheel::OnValidate() {
  if (PickerWheelTransform) PickerWheelTransform->set_local_scale({wheelSize, wheelSize, 1});
  const int n = static_cast<int>(wheelPieces.size());
  if (n > piecesMax || n < piecesMin)
    world().log().error(fmt::format("[ PickerWheelwheel ]  pieces length must be between {} and {}", piecesMin, piecesMax));
}

void PickerWheel::reflect(eng::TypeBuilder<PickerWheel>& t) {
  t.field("lineTemplate", &PickerWheel::lineTemplate)
      .field("linesParent", &PickerWheel::linesParent)
      .field("PickerWheelTransform", &PickerWheel::PickerWheelTransform)
      .field("wheelCircle", &PickerWheel::wheelCircle)
      .required()
      .field("wheelPieceTemplate", &PickerWheel::wheelPieceTemplate)
      .required()
      .field("wheelPiecesParent", &PickerWheel::wheelPiecesParent)
      .required()
      .field("Spinlock", &PickerWheel::Spinlock)
      .field("spinDuration", &PickerWheel::spinDuration)
      .field("AnimType", &PickerWheel::AnimType)
      .field("wheelSize", &PickerWheel::wheelSize)
      .field("wheelPieces", &PickerWheel::wheelPieces)
      .state("_isSpinning", &PickerWheel::_isSpinning)
      .getter("IsSpinning", &PickerWheel::IsSpinning)
      .field("pieceMinSize", &PickerWheel::pieceMinSize)
      .field("pieceMaxSize", &PickerWheel::pieceMaxSize)
      .field("piecesMin", &PickerWheel::piecesMin)
      .field("piecesMax", &PickerWheel::piecesMax)
      .state("pieceAngle", &PickerWheel::pieceAngle)
      .state("halfPieceAngle", &PickerWheel::halfPieceAngle)
      .state("halfPieceAngleWithPaddings", &PickerWheel::halfPieceAngleWithPaddings)
      .state("accumulatedWeight", &PickerWheel::accumulatedWeight)
      .state("nonZeroChancesIndices", &PickerWheel::nonZeroChancesIndices)
      .getter("chosen", &PickerWheel::chosen)
      .getter("ticks", &PickerWheel::ticks)
      .method("Spin", &PickerWheel::Spin)
      .method("Seed", &PickerWheel::Seed)
      .method("OnValidate", &PickerWheel::OnValidate);
}

// ---- SpinButton -----------------------------------------------------------------------------

void SpinButton::on_update() {
  const int chances = spin_chance(*this);
  // Without a wheel this is false, so the buttons then depend on the other conditions alone.
  const bool spinning = pickerWheel && pickerWheel->IsSpinning();
  if (uiSpinButton)
    uiSpinButton->interactable = !spinning && (chances >= 1 || (SpinTime && SpinTime->canClaimReward));
  if (uiVideoButton) uiVideoButton->interactable = !spinning;
  // The text is rewritten only when the count changes. shown_ starts at -1, so the first update
  // writes it even for 0.
  if (SpinChances && chances != shown_) SpinChances->set_text(std::to_string(chances));
  shown_ = chances;
  const bool video_as_coins = !grownups::adverts_on(*this) && videoSpinPrice > 0;
  // The badge must be the opposite of video_as_coins, so equal values mean that it is out of date.
  if (VideoBadge && VideoBadge->active_self() == video_as_coins) VideoBadge->set_active(!video_as_coins);
  if (CoinOffer && CoinOffer->active_self() != video_as_coins) {
    CoinOffer->set_active(video_as_coins);
    if (CoinPriceText) CoinPriceText->set_text(std::to_string(videoSpinPrice));
  }
}

void SpinButton::addList() {
  play_cue(*this, cue::Click, true);
  const int chances = spin_chance(*this);
  if (chances < 1) return;
  // The free spin is paid for before the wheel starts, so leaving the screen in mid-turn does not
  // give it back.
  set_spin_chance(*this, chances - 1);
  if (SpinChances) SpinChances->set_text(std::to_string(chances - 1));
  shown_ = chances - 1;
  ChanceSpin(false);
}

void SpinButton::RewardSpin() {
  // A video asked for while the wheel turns would take over the turning spin's prize and
  // never spin itself: refused.
  if (pickerWheel && pickerWheel->IsSpinning()) {
    world().log().info("SpinButton: the wheel is turning; no video spin now");
    return;
  }
  if (!grownups::adverts_on(*this)) {
    // Videos are off: the same spin for coins, if the scene sets a price.
    if (videoSpinPrice <= 0 || (pickerWheel && pickerWheel->IsSpinning())) return;
    eng::ProgressStore& store = *services().store;
    // A balance equal to the price is enough. The coins are taken before the spin starts, and too
    // small a balance opens the popup without touching the wheel.
    const int balance = store.get_int(keys::CoinCounter);
    if (balance < videoSpinPrice) {
      world().log().info("You Have less Coins");
      if (GameManager* gm = world().single<GameManager>()) gm->OpenPopup(popup::NoCoins);
      return;
    }
    if (CoinManager* cm = world().single<CoinManager>())
      cm->CoinAnimation(videoSpinPrice, {0, 0}, ProcessType::Subtract, AnimWay::Particles, true, true, 0,
                        AnimType::TextAnim);
    else
      store.set_int(keys::CoinCounter, balance - videoSpinPrice);
    ChanceSpin(false);
    return;
  }
  // The video can end after this button is gone, so the callback holds a Ref and checks it instead
  // of capturing this.
  eng::Ref<SpinButton> self(this);
  services().ads->show_rewarded([self] {
    SpinButton* b = self.get();
    if (!b) return;
    // A reward that comes while the wheel still turns is kept as a free spin, not lost.
    if (b->pickerWheel && b->pickerWheel->IsSpinning()) set_spin_chance(*b, spin_chance(*b) + 1);
    else b->ChanceSpin(false);
  });
}

void SpinButton::ChanceSpin(bool /*ischance*/) {
  if (Close) Close->interactable = false;
  if (!pickerWheel) return;
  eng::Ref<SpinButton> self(this);
  // Must be registered before every Spin, since the wheel drops its callbacks when a turn ends.
  // Without it the prize would not be paid and Close would stay disabled.
  pickerWheel->OnSpinEnd([self](const WheelPiece& piece) {
    if (SpinButton* b = self.get()) b->paid(piece);
  });
  pickerWheel->Spin();
}

void SpinButton::paid(const WheelPiece& piece) {
  // The close button works again after every prize: a panel must never keep a child in.
  if (Close) Close->interactable = true;
  if (piece.Label == kCoinLabel) {
    // A piece without an icon has no Target, and its coins then start from (0, 0).
    const eng::Vec2 from = piece.Target ? piece.Target->position().xy() : eng::Vec2{};
    if (CoinManager* cm = world().single<CoinManager>())
      cm->CoinAnimation(piece.Amount, from, ProcessType::Add, AnimWay::Particles, true, true, 0, AnimType::CoinAnim);
  } else if (piece.Label == kSpinLabel) {
    // Adds to the count as it stands now, so spins gained during the turn are kept. Labels other
    // than these two change neither coins nor spins here.
    set_spin_chance(*this, spin_chance(*this) + piece.Amount);
  }
  world().log().info(fmt::format(" <b>Index:</b> {}           <b>Label:</b> {}\n <b>Amount:</b> {}      <b>Chance:</b> {}%",
                                 piece.Index, piece.Label, piece.Amount, piece.Chance));
}

void SpinButton::reflect(eng::TypeBuilder<SpinButton>& t) {
  t.field("uiSpinButton", &SpinButton::uiSpinButton)
      .field("uiVideoButton", &SpinButton::uiVideoButton)
      .field("Close", &SpinButton::Close)
      .field("pickerWheel", &SpinButton::pickerWheel)
      .required()
      .field("SpinTime", &SpinButton::SpinTime)
      .field("SpinChances", &SpinButton::SpinChances)
      .field("videoSpinPrice", &SpinButton::videoSpinPrice)
      .field("VideoBadge", &SpinButton::VideoBadge)
      .field("CoinOffer", &SpinButton::CoinOffer)
      .field("CoinPriceText", &SpinButton::CoinPriceText)
      .method("addList", &SpinButton::addList)
      .method("RewardSpin", &SpinButton::RewardSpin)
      .method("ChanceSpin", &SpinButton::ChanceSpin);
}

// ---- SpinBadge -----------------------------------------------------------------------------

void SpinBadge::on_update() {
  const int chances = spin_chance(*this);
  // shown_ starts at -1, so the first update always gets past this check and hides the badge when
  // the count is 0.
  if (chances == shown_) return;
  shown_ = chances;
  if (Count) Count->set_text(std::to_string(chances));
  if (Badge) Badge->set_active(chances > 0);
}

void SpinBadge::reflect(eng::TypeBuilder<SpinBadge>& t) {
  t.field("Badge", &SpinBadge::Badge).field("Count", &SpinBadge::Count);
}

// ---- WheelOdds ------------------------------------------------------------------------------

std::string WheelOdds::odds_text() const {
  const PickerWheel* w = wheel.get();
  if (!w) return {};
  double total = 0;
  // Negative chances count as 0 both here and in each share, so no line shows less than 0%.
  for (const auto& p : w->wheelPieces) total += std::max(0.0f, p.Chance);
  std::string out;
  for (const auto& p : w->wheelPieces) {
    std::string prize = p.Label == kCoinLabel   ? fmt::format("{} coins", p.Amount)
                        : p.Label == kSpinLabel ? fmt::format("{} free spin{}", p.Amount, p.Amount == 1 ? "" : "s")
                                                : p.Label;
    const double pct = total > 0 ? 100.0 * std::max(0.0f, p.Chance) / total : 0.0;
    // Chances 6 and 194 total 200 and read 3.0% and 97%. A chance of 0 reads 0%, without a
    // decimal.
    const std::string share = pct >= 10 || pct == 0 ? fmt::format("{:.0f}%", pct) : fmt::format("{:.1f}%", pct);
    out += fmt::format("{}{}: {}", out.empty() ? "" : "\n", prize, share);
  }
  return out;
}

void WheelOdds::Toggle() {
  play_cue(*this, cue::Click, false);
  if (!card) return;
  const bool open = !card->active_self();
  // The lines are worked out afresh at each opening, before the card appears, so they follow the
  // wheel's present pieces.
  if (open && Lines) Lines->set_text(odds_text());
  card->set_active(open);
}

void WheelOdds::reflect(eng::TypeBuilder<WheelOdds>& t) {
  t.field("wheel", &WheelOdds::wheel)
      .field("card", &WheelOdds::card)
      .field("Lines", &WheelOdds::Lines)
      .method("Toggle", &WheelOdds::Toggle);
}

}  // namespace salon
