// The daily streak: a calendar of reward days (seven by default). One day's reward may be
// claimed once claimCooldown hours have passed since the last claim; each claim moves the
// streak a day on, and after the last day it starts again at day 1. A gap of more than
// claimDeadLine hours sends the streak back to day 1. The panel shows "Reward" while a claim
// is possible, else a live countdown.
//
// DailyReward runs the panel from a node that stays active while the menu shows; PopupReward
// (the streak panel itself) opens once whenever a claim window opens. Each day tile is a
// RewardPref holding its day's RewardItem.
//
// Claim times go through the clock service and are stored in UTC as the culture's date-time
// text. A stored time that does not parse counts as none; a stored time further ahead than
// one cooldown (a clock that was set far forward, then back) is brought back to now, so the
// panel counts down at most one cooldown and never pays twice.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/tree/component.h"
#include "engine/tree/reflect.h"
#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/particle_effect.h"
#include "engine/ui/text.h"

namespace salon {

struct RewardItem {
  enum class RewardType { Coins = 0, Golds = 1, SpecialReward = 2 };
  RewardType Type = RewardType::Coins;
  eng::Sprite Icon;
  int Value = 0;
  std::string Name;

  static void reflect(eng::RecordBuilder<RewardItem>& r) {
    r.field("Type", &RewardItem::Type).field("Icon", &RewardItem::Icon).field("Value", &RewardItem::Value).field(
        "Name", &RewardItem::Name);
  }
};

class RewardPref : public eng::Component {
  ENG_COMPONENT(RewardPref)
 public:
  eng::Ref<eng::Image> Background;
  eng::Sprite DefaultImage;
  eng::Sprite CurrentStreakImage;
  eng::Ref<eng::Text> DayText;
  eng::Color ClaimColor{1, 1, 1, 1};
  eng::Color SimpleColor{1, 1, 1, 1};
  eng::Ref<eng::Image> rewardIcon;
  RewardItem Contentrewards;
  eng::Ref<eng::ParticleEffect> particles;

  // Draws the tile of `day` (0-based) with the current day's look when day == currentStreak.
  void SetRewardDate(int day, int currentStreak, const RewardItem& reward);
  // Pays the reward; obj is the streak panel's node (its gift node carries the gift's Timer).
  void Deliver_Reward(const RewardItem& _reward, int currentstreak, eng::Node& obj);

  static void reflect(eng::TypeBuilder<RewardPref>& t);
};

class DailyReward : public eng::Component {
  ENG_COMPONENT(DailyReward)
 public:
  eng::Ref<eng::Node> gift;  // carries the daily gift's Timer
  eng::Ref<eng::Text> Status;
  std::vector<eng::Ref<eng::Button>> ClaimBtn;  // one per streak day
  eng::Ref<eng::Node> ClaimText;
  eng::Ref<RewardPref> SpecialrewardPref;
  eng::Ref<eng::Node> SpecialRewarGrid;
  eng::Ref<eng::Node> PopupReward;  // shown once when a claim window opens
  std::vector<eng::Ref<RewardPref>> rewardPref;
  bool canClaimReward = false;
  int maxStreakCount = 7;
  float claimCooldown = 24;   // hours
  float claimDeadLine = 168;  // hours
  std::vector<eng::Ref<RewardPref>> rewardsList;
  bool first = true;

  void UpdateRewardState();
  void UpdateRewardUI();
  void ClaimReward();
  void allBtnsoff();
  // The calendar button and the panel's close button: PopupReward shown (its first child
  // restarts its "Open" tween) or hidden.
  void OpenPanel();
  void ClosePanel();

  // The stored streak day and claim time.
  int currentStreak();
  void currentStreak(int day);
  std::optional<eng::SysSeconds> lastClaimTime();
  void lastClaimTime(std::optional<eng::SysSeconds> utc);

  void on_start() override;
  static void reflect(eng::TypeBuilder<DailyReward>& t);

 private:
  eng::Routine updater();
  eng::SysSeconds now();
  void show_panel();
};

// "HH:MM:SS" of a time left: the whole seconds still to come, hours without whole days.
std::string countdown_text(std::chrono::seconds left);

}  // namespace salon
