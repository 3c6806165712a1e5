// Cooldown timers and the daily gift.
#include "game/economy/timer.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "game/shell/cues.h"
#include "game/audio/sound_manager.h"
#include "game/economy/claim_clock.h"
#include "game/economy/coin_manager.h"
#include "game/economy/daily_reward.h"
#include "game/shell/game_manager.h"
#include "game/shell/keys.h"
#include "game/shell/scene_refs.h"

namespace salon {

// ---- Timer ----------------------------------------------------------------------------------

eng::SysSeconds Timer::now() { return claim_clock::now(*this); }

// The key is built from TimerForWhat, so two timers with the same name share one claim time.
// UpdateRewardState takes an empty result as claimable.
std::optional<eng::SysSeconds> Timer::lastClaimTime() {
  return claim_clock::read(*this, keys::timer_claim(TimerForWhat), claimCooldown);
}

// UpdateRewardState passes an empty value here to drop a claim that is past claimDeadLine.
void Timer::lastClaimTime(std::optional<eng::SysSeconds> utc) {
  keys::write_time(*this, keys::timer_claim(TimerForWhat), utc);
}

void Timer::on_start() { start_routine(updater()); }

// The first pass runs before the first wait, so the button and texts are set at once and then
// brought up to date about once a second.
eng::Routine Timer::updater() {
  for (;;) {
    UpdateRewardState();
    co_await eng::Seconds(1);
  }
}

// Starts from claimable and looks for a reason against it, so a timer with no recorded claim is
// ready. With the defaults of 24 and 48, a claim 10 hours old blocks, one 30 hours old does not,
// and one 50 hours old is also erased.
void Timer::UpdateRewardState() {
  canClaimReward = true;
  if (std::optional<eng::SysSeconds> last = lastClaimTime()) {
    const double elapsed = claim_clock::hours_between(*last, now());
    // The deadline is tested before the cooldown, so a claimDeadLine shorter than claimCooldown
    // would end the wait early.
    if (elapsed > claimDeadLine) lastClaimTime(std::nullopt);
    else if (elapsed < claimCooldown) canClaimReward = false;
  }
  // Comes after the clock test because it has to override it; ClaimReward clears the flag again.
  if (isGiveReward) canClaimReward = true;
  UpdateRewardUI();
}

// Expects canClaimReward to be up to date, so UpdateRewardState calls it last. For a "Spin" timer
// this is more than drawing, as it can start a claim.
void Timer::UpdateRewardUI() {
  if (eng::Button* b = ClaimBtn.get()) {
    if (isClaimActive) b->node().set_active(canClaimReward);
    else b->interactable = canClaimReward;
  }
  if (canClaimReward) {
    textUpdate(TimerForWhat);
    // A "Spin" timer claims as soon as it can. A cooldown of 0 would claim again inside its
    // own claim; the guard lets it claim once per update.
    if (TimerForWhat == kSpin && !in_claim_) ClaimReward();
  } else {
    std::optional<eng::SysSeconds> last = lastClaimTime();
    // The cooldown is turned into whole seconds: 24 hours give 86400, so a claim made 10 hours ago
    // leaves 14 hours to show. Without a recorded claim the full cooldown is shown.
    const eng::SysSeconds due =
        (last ? *last : now()) + std::chrono::seconds(static_cast<long long>(claimCooldown * 3600.0));
    show(CloseBtn, true);
    textUpdate(countdown_text(due - now()));
  }
}

void Timer::textUpdate(std::string status) {
  for (auto& t : Status)
    if (t) t->set_text(status);
}

// Does nothing while the timer cools down. The caller pays any reward other than the free spin, as
// DailyGifts does with its coins.
void Timer::ClaimReward() {
  if (!canClaimReward) return;
  in_claim_ = true;
  // Cleared before UpdateRewardState runs below, or the timer would stay claimable after this
  // claim.
  isGiveReward = false;
  {
    // The claim time and the free spin it brings are one change of the store.
    eng::StoreTransaction change(*services().store);
    lastClaimTime(now());
    if (TimerForWhat == kSpin) {
      if (GameManager* gm = world().single<GameManager>()) gm->SpinChance(gm->SpinChance() + 1);
      else if (services().store) services().store->set_int(keys::SpinChance, services().store->get_int(keys::SpinChance) + 1);
    }
    change.commit();
  }
  // Run while in_claim_ is still true, because it reaches UpdateRewardUI, which could otherwise
  // claim again from inside this claim.
  UpdateRewardState();
  in_claim_ = false;
}

void Timer::reflect(eng::TypeBuilder<Timer>& t) {
  t.field("TimerForWhat", &Timer::TimerForWhat)
      .state("canClaimReward", &Timer::canClaimReward)
      .field("claimCooldown", &Timer::claimCooldown)
      .field("claimDeadLine", &Timer::claimDeadLine)
      .field("ClaimBtn", &Timer::ClaimBtn)
      .field("CloseBtn", &Timer::CloseBtn)
      .field("Status", &Timer::Status)
      .field("isClaimActive", &Timer::isClaimActive)
      .state("isGiveReward", &Timer::isGiveReward)
      .method("UpdateRewardState", &Timer::UpdateRewardState)
      .method("UpdateRewardUI", &Timer::UpdateRewardUI)
      .method("textUpdate", &Timer::textUpdate)
      .method("ClaimReward", &Timer::ClaimReward);
}

// ---- DailyGifts -----------------------------------------------------------------------------

void DailyGifts::on_enable() { UpdateGift(); }

// A stored giftClaim of 0 means that no gift is pending, so one is drawn; any other value brings
// back the stored amount. Enabling the node again therefore does not draw a new amount.
void DailyGifts::UpdateGift() {
  eng::ProgressStore* store = services().store;
  if (!store) return;
  if (store->get_int(keys::giftClaim) == 0) {
    a = services().random ? services().random->range_int(keys::GiftAmountMin, keys::GiftAmountMax + 1)
                          : keys::GiftAmountMin;
    // The flag and the amount go in together, since a flag without its amount would later be read
    // back as a pending gift of the wrong size.
    eng::StoreTransaction change(*store);
    store->set_int(keys::giftClaim, 1);
    store->set_int(keys::GiftAmount, a);
    change.commit();
  } else {
    a = store->get_int(keys::GiftAmount);
  }
}

void DailyGifts::on_update() {
  const bool ready = DailyTimer && DailyTimer->canClaimReward;
  // shown_a_ starts at -1, which no drawn amount equals, so the text is written on the first
  // update.
  if (ready != shown_ready_ || a != shown_a_) {  // the text only when it changes
    shown_ready_ = ready;
    shown_a_ = a;
    if (AmountText) AmountText->set_text(ready ? std::to_string(a) : fmt::format("Next Reward {} Coins", a));
  }
  if (eng::ParticleEffect* fx = Particle.get()) {
    if (ready) fx->play();
    else if (fx->is_emitting()) fx->stop();
  }
}

void DailyGifts::ClaimDailyGift() {
  play_cue(*this, cue::Click, true);
  // The button is off while the timer cools down; a call that comes anyway (a binding, a
  // script) pays nothing, so the gift is never paid twice in one cooldown.
  if (!DailyTimer || !DailyTimer->canClaimReward) {
    world().log().info("DailyGifts: the gift is not ready yet");
    return;
  }
  eng::ProgressStore* store = services().store;
  eng::StoreTransaction change(*store);
  const eng::Vec2 from = AmountText ? AmountText->node().position().xy() : eng::Vec2{};
  if (CoinManager* cm = world().single<CoinManager>())
    cm->CoinAnimation(a, from, ProcessType::Add, AnimWay::Particles, true, true, 0, AnimType::CoinAnim);
  else if (store)
    store->set_int(keys::CoinCounter, coin_sum(store->get_int(keys::CoinCounter), a));
  // The coins are added before this point because UpdateGift below replaces a with the next gift.
  // The timer must still be claimable here, or ClaimReward would return without starting a new
  // cooldown.
  DailyTimer->ClaimReward();
  // Setting the flag to 0 is what makes the following UpdateGift draw a new amount instead of
  // reading the old one back.
  if (store) store->set_int(keys::giftClaim, 0);
  UpdateGift();
  change.commit();
}

void DailyGifts::reflect(eng::TypeBuilder<DailyGifts>& t) {
  t.field("AmountText", &DailyGifts::AmountText)
      .field("DailyTimer", &DailyGifts::DailyTimer)
      .required()
      .field("Particle", &DailyGifts::Particle)
      .state("a", &DailyGifts::a)
      .method("UpdateGift", &DailyGifts::UpdateGift)
      .method("ClaimDailyGift", &DailyGifts::ClaimDailyGift);
}

}  // namespace salon
