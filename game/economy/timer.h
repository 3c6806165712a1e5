// Timer: a reusable cooldown clock. It remembers when its reward was last claimed (under its
// TimerForWhat name and "lastClaimTime") and lets it be claimed again once claimCooldown
// hours have passed; while cooling down its texts show the time left and its claim button is
// off. A timer named "Spin" claims by itself as soon as it can, and each such claim is one
// more free spin of the prize wheel.
//
// DailyGifts: a random coin gift (200 to 499) once per cooldown of its Timer. The amount is
// drawn when a gift becomes pending and kept until it is claimed.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/tree/component.h"
#include "engine/tree/reflect.h"
#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/particle_effect.h"
#include "engine/ui/text.h"

namespace salon {

class Timer : public eng::Component {
  ENG_COMPONENT(Timer)
 public:
  static constexpr std::string_view kSpin = "Spin";

  std::string TimerForWhat;
  bool canClaimReward = false;
  float claimCooldown = 24;  // hours
  float claimDeadLine = 48;  // hours
  eng::Ref<eng::Button> ClaimBtn;
  eng::Ref<eng::Node> CloseBtn;
  std::vector<eng::Ref<eng::Text>> Status;
  bool isClaimActive = false;  // true: the claim button's node is shown or hidden
  bool isGiveReward = false;   // claimable now, whatever the clock says (not stored)

  void UpdateRewardState();
  void UpdateRewardUI();
  void textUpdate(std::string status);
  void ClaimReward();

  std::optional<eng::SysSeconds> lastClaimTime();
  void lastClaimTime(std::optional<eng::SysSeconds> utc);

  void on_start() override;
  static void reflect(eng::TypeBuilder<Timer>& t);

 private:
  eng::Routine updater();
  eng::SysSeconds now();
  bool in_claim_ = false;
};

class DailyGifts : public eng::Component {
  ENG_COMPONENT(DailyGifts)
 public:
  eng::Ref<eng::Text> AmountText;
  eng::Ref<Timer> DailyTimer;
  eng::Ref<eng::ParticleEffect> Particle;
  int a = 0;  // the pending gift

  void UpdateGift();
  void ClaimDailyGift();

  void on_enable() override;
  void on_update() override;
  static void reflect(eng::TypeBuilder<DailyGifts>& t);

 private:
  bool shown_ready_ = false;
  int shown_a_ = -1;
};

}  // namespace salon
