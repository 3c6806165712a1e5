// The daily streak: claim rules, the panel, the tiles and the rewards.
#include "game/economy/daily_reward.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/tween/named_tweens.h"
#include "game/shell/cues.h"
#include "game/audio/sound_manager.h"
#include "game/economy/claim_clock.h"
#include "game/economy/coin_manager.h"
#include "game/economy/timer.h"
#include "game/shell/game_manager.h"
#include "game/shell/keys.h"
#include "game/shell/scene_refs.h"

namespace salon {

// 3661 s left becomes 3660 and shows 01:01:00. Zero stays 00:00:00, and a time already past keeps
// its size behind a minus: -5 shows -00:00:05.
std::string countdown_text(std::chrono::seconds left) {
  // The clock reads whole seconds, and part of the current one has gone by already: what is
  // left is the whole seconds still to come, so a claim just made shows 23:59:59.
  long long s = left.count() > 0 ? left.count() - 1 : left.count();
  const bool negative = s < 0;
  if (negative) s = -s;
  const long long h = (s / 3600) % 24, m = (s / 60) % 60, sec = s % 60;
  return fmt::format("{}{:02}:{:02}:{:02}", negative ? "-" : "", h, m, sec);
}

// ---- RewardPref -----------------------------------------------------------------------------

void RewardPref::SetRewardDate(int day, int currentStreak, const RewardItem& reward) {
  // day counts from 0, so the first tile reads Day 1.
  if (DayText) DayText->set_text(fmt::format("Day {}", day + 1));
  if (rewardIcon) {
    rewardIcon->set_sprite(reward.Icon);
    rewardIcon->set_native_size();
  }
  const bool today = day == currentStreak;
  if (DayText) DayText->set_color(today ? ClaimColor : SimpleColor);
  if (Background) {
    Background->set_sprite(today ? CurrentStreakImage : DefaultImage);
    Background->set_native_size();
  }
}

// ClaimReward calls this inside its store transaction. The balance has changed when CoinAnimation
// returns, so it belongs to that change; the steps of Coins follow in later frames.
void RewardPref::Deliver_Reward(const RewardItem& _reward, int /*currentstreak*/, eng::Node& obj) {
  play(particles.get());
  CoinManager* cm = world().single<CoinManager>();
  // Without a wallet the coins go straight to the balance, with the same limit, and no count is
  // shown.
  auto pay = [&] {
    if (cm)
      cm->CoinAnimation(_reward.Value, {0, 0}, ProcessType::Add, AnimWay::Particles, true, true, 0, AnimType::TextAnim);
    else if (services().store)
      services().store->set_int(keys::CoinCounter, coin_sum(services().store->get_int(keys::CoinCounter), _reward.Value));
  };
  switch (_reward.Type) {
    case RewardItem::RewardType::Coins:
      world().log().info(std::to_string(_reward.Value));
      pay();
      break;
    case RewardItem::RewardType::SpecialReward: {
      // The gift's Timer is reached through the DailyReward on obj, so the caller passes the
      // panel's own node; if a link is absent, the coins and the extra spin are still given.
      DailyReward* panel = obj.get_component<DailyReward>();
      eng::Node* gift = panel ? panel->gift.get() : nullptr;
      if (Timer* t = gift ? gift->get_component<Timer>() : nullptr) t->isGiveReward = true;
      pay();
      if (GameManager* gm = world().single<GameManager>()) gm->SpinChance(gm->SpinChance() + 1);
      else if (services().store) services().store->set_int(keys::SpinChance, services().store->get_int(keys::SpinChance) + 1);
      break;
    }
    case RewardItem::RewardType::Golds:
      break;
  }
}

void RewardPref::reflect(eng::TypeBuilder<RewardPref>& t) {
  t.field("Background", &RewardPref::Background)
      .field("DefaultImage", &RewardPref::DefaultImage)
      .field("CurrentStreakImage", &RewardPref::CurrentStreakImage)
      .field("DayText", &RewardPref::DayText)
      .field("ClaimColor", &RewardPref::ClaimColor)
      .field("SimpleColor", &RewardPref::SimpleColor)
      .field("rewardIcon", &RewardPref::rewardIcon)
      .field("Contentrewards", &RewardPref::Contentrewards)
      .field("particles", &RewardPref::particles);
}

// ---- DailyReward ----------------------------------------------------------------------------

eng::SysSeconds DailyReward::now() { return claim_clock::now(*this); }

int DailyReward::currentStreak() { return services().store ? services().store->get_int(keys::currentStreak) : 0; }

void DailyReward::currentStreak(int day) {
  if (services().store) services().store->set_int(keys::currentStreak, day);
}

// Reading can also write: a time too far ahead is stored again as now.
std::optional<eng::SysSeconds> DailyReward::lastClaimTime() {
  return claim_clock::read(*this, keys::lastClaimTime, claimCooldown);
}

void DailyReward::lastClaimTime(std::optional<eng::SysSeconds> utc) { keys::write_time(*this, keys::lastClaimTime, utc); }

void DailyReward::on_start() {
  rewardsList.clear();
  // Days beyond maxStreakCount get no tile update, and a shortage of tiles or buttons is only
  // logged.
  for (int i = 0; i < maxStreakCount && i < static_cast<int>(rewardPref.size()); ++i) rewardsList.push_back(rewardPref[i]);
  if (static_cast<int>(rewardPref.size()) < maxStreakCount || static_cast<int>(ClaimBtn.size()) < maxStreakCount)
    world().log().warn(fmt::format("DailyReward: {} days but {} tiles and {} claim buttons", maxStreakCount,
                                   rewardPref.size(), ClaimBtn.size()));
  start_routine(updater());
}

// The update comes before the wait, so the panel is right at the start instead of a second later;
// the countdown then moves on each second.
eng::Routine DailyReward::updater() {
  for (;;) {
    UpdateRewardState();
    co_await eng::Seconds(1);
  }
}

void DailyReward::UpdateRewardState() {
  // A reward is open unless the last claim is too recent, so a player who has never claimed may
  // claim. With a cooldown of 24 and a deadline of 48, 10 h blocks, 30 h opens the next day, and
  // 50 h starts the streak again at day 0, open at once.
  canClaimReward = true;
  if (std::optional<eng::SysSeconds> last = lastClaimTime()) {
    const double elapsed = claim_clock::hours_between(*last, now());
    if (elapsed > claimDeadLine) {
      // Claim time and streak are cleared as one change, so the store cannot keep one without the
      // other.
      eng::StoreTransaction change(*services().store);
      lastClaimTime(std::nullopt);
      currentStreak(0);
      change.commit();
    } else if (elapsed < claimCooldown) {
      canClaimReward = false;
    }
  }
  UpdateRewardUI();
}

void DailyReward::UpdateRewardUI() {
  const int streak = currentStreak();
  // Only the current day's button is set here; allBtnsoff turns off all of them after a claim.
  if (eng::Button* b = at(ClaimBtn, streak)) b->interactable = canClaimReward;
  if (canClaimReward) {
    if (Status) Status->set_text("Reward");
    // The panel opens by itself once per open reward. first is set again by ClaimReward, so this
    // check, run every second, does not reopen a panel the player has closed.
    if (first) {
      show_panel();
      first = false;
    }
    show(ClaimText, true);
  } else {
    std::optional<eng::SysSeconds> last = lastClaimTime();
    // A cooldown of 0.5 h adds 1800 s to the last claim; 10 minutes after it, 1200 s are left and
    // Status shows 00:19:59.
    const eng::SysSeconds due =
        (last ? *last : now()) + std::chrono::seconds(static_cast<long long>(claimCooldown * 3600.0));
    if (Status) Status->set_text(countdown_text(due - now()));
    show(ClaimText, false);
  }
  for (int d = 0; d < static_cast<int>(rewardsList.size()); ++d) {
    RewardPref* tile = rewardsList[d].get();
    RewardPref* entry = at(rewardPref, d);
    if (tile && entry) tile->SetRewardDate(d, streak, entry->Contentrewards);
  }
}

void DailyReward::ClaimReward() {
  if (!canClaimReward) return;
  // Set before the refresh below; with a cooldown running, that refresh leaves it set for the next
  // reward.
  first = true;
  const int k = currentStreak();
  RewardPref* day = at(rewardPref, k);
  {
    // The reward, the claim time and the next day are one change of the store.
    eng::StoreTransaction change(*services().store);
    if (day) day->Deliver_Reward(day->Contentrewards, k, node());
    lastClaimTime(now());
    // With 7 days, k = 2 moves to 3 and k = 6 wraps to 0. The test for a positive count avoids a
    // division by zero.
    currentStreak(maxStreakCount > 0 ? (k + 1) % maxStreakCount : 0);
    change.commit();
  }
  play_cue(*this, cue::Click, true);
  // The streak has moved on, so the refresh below no longer reaches the button just used; it must
  // be turned off here.
  allBtnsoff();
  UpdateRewardState();
}

void DailyReward::allBtnsoff() {
  for (auto& b : ClaimBtn)
    if (b) b->interactable = false;
}

// Opening by hand plays the sounds; the automatic opening in UpdateRewardUI calls show_panel and
// stays silent.
void DailyReward::OpenPanel() {
  play_cue(*this, cue::Click, false);
  play_cue(*this, cue::Popup, false);
  show_panel();
}

void DailyReward::show_panel() {
  eng::Node* panel = PopupReward.get();
  if (!panel) return;
  panel->set_active(true);
  // Child 0 carries the opening tween; without it the panel just appears.
  if (eng::Node* first_child = panel->child(0))
    if (auto* tweens = first_child->get_component<eng::NamedTweens>()) tweens->restart("Open");
}

void DailyReward::ClosePanel() {
  play_cue(*this, cue::Click, false);
  show(PopupReward, false);
}

void DailyReward::reflect(eng::TypeBuilder<DailyReward>& t) {
  t.field("gift", &DailyReward::gift)
      .field("Status", &DailyReward::Status)
      .field("ClaimBtn", &DailyReward::ClaimBtn)
      .required()
      .field("ClaimText", &DailyReward::ClaimText)
      .field("SpecialrewardPref", &DailyReward::SpecialrewardPref)
      .field("SpecialRewarGrid", &DailyReward::SpecialRewarGrid)
      .field("PopupReward", &DailyReward::PopupReward)
      .field("rewardPref", &DailyReward::rewardPref)
      .required()
      .state("canClaimReward", &DailyReward::canClaimReward)
      .field("maxStreakCount", &DailyReward::maxStreakCount)
      .field("claimCooldown", &DailyReward::claimCooldown)
      .field("claimDeadLine", &DailyReward::claimDeadLine)
      .state("rewardsList", &DailyReward::rewardsList)
      .state("first", &DailyReward::first)
      .method("UpdateRewardState", &DailyReward::UpdateRewardState)
      .method("UpdateRewardUI", &DailyReward::UpdateRewardUI)
      .method("ClaimReward", &DailyReward::ClaimReward)
      .method("allBtnsoff", &DailyReward::allBtnsoff)
      .method("OpenPanel", &DailyReward::OpenPanel)
      .method("ClosePanel", &DailyReward::ClosePanel);
}

}  // namespace salon
