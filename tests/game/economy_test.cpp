// The coin economy on the real built scenes: the wallet's three animations and the fly-in's
// carry rule, counters across scene changes, item unlocking for coins and for a video, the
// daily streak through a week and its deadline, the cooldown timers and the daily gift, and
// the prize wheel's draw, stopping angle and payout.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/shell/cues.h"
#include "game/audio/sound_manager.h"
#include "game/economy/coin_manager.h"
#include "game/economy/daily_reward.h"
#include "game/economy/picker_wheel.h"
#include "game/economy/play_reward.h"
#include "game/economy/purchase_item.h"
#include "game/economy/timer.h"
#include "game/shell/game_manager.h"
#include "tests/support/game_world.h"

namespace {

using namespace std::chrono_literals;
using salon::AnimType;
using salon::AnimWay;
using salon::CoinManager;
using salon::ProcessType;

// Counts the coin cues in the sound manager's list of cues played so far, or 0 when the scene has
// no sound manager. The list keeps growing, so callers take a reading before the action and
// compare the difference afterwards.
int coin_cues(test::GameWorld& gw) {
  int n = 0;
  if (auto* sm = gw.w().single<salon::SoundManager>())
    for (int c : sm->cues_played()) n += c == salon::cue::Coin;
  return n;
}

// A wrong path or a node without a Text gives "<no text>" instead of a null dereference, so the
// mistake shows up as a readable mismatch in the comparison.
std::string text_of(test::GameWorld& gw, std::string_view path) {
  auto* t = gw.get<eng::Text>(path);
  return t ? t->text : "<no text>";
}

// The shop: a wallet, a counter (Targets) and lockable items.
struct Shop {
  test::GameWorld gw;
  CoinManager* cm = nullptr;
  // The balance goes into the store before the scene loads, because the wallet reads and checks it
  // when it starts. The step lets the scene's components start before the wallet is looked up.
  // Googletest's ASSERT macros cannot be used in a constructor, so a failed load is recorded and
  // the code here carries on.
  explicit Shop(int balance = 0) {
    gw.store.set_int("CoinCounter", balance);
    EXPECT_TRUE(gw.load("ShopScene"));
    gw.step();
    cm = gw.w().single<CoinManager>();
    EXPECT_NE(cm, nullptr);
  }
  std::string counter() { return text_of(gw, "/Wallet/Counter/Amount"); }
  // Two keys matter in these tests: "CoinCounter" is the balance and changes as soon as coins are
  // gained or spent, while "Coins" is the count on display and catches up as the animation runs.
  int stored(std::string_view key) { return gw.store.get_int(key); }
  salon::PurchaseItem* item(int id) { return gw.get<salon::PurchaseItem>(fmt::format("/Canvas/Item{}", id)); }
};

// ---- the wallet ---------------------------------------------------------------------------------

struct FlyCase {
  int amount;
  int coins;  // flown from a full pool of 41
  // Worked through: 10 coins carry one each and raise the count by 10. With 30 in flight only 41 -
  // 30 = 11 carry. 100 gives 100 / 40 = 2 to each of 40 coins, which is 80, and the remainder of
  // 20 is not shown. 800 gives 20 each and arrives whole.
  int rise;   // of the counter text and "Coins"
};

class FlyIn : public ::testing::TestWithParam<FlyCase> {};

// Up to 20 coins carry one each; 21..39 fly but only the first 41 - n carry; 40 or more
// share amount / 40 among 40 coins and one stays in the pool.
TEST_P(FlyIn, CarriesByThePoolRule) {
  const FlyCase c = GetParam();
  Shop s;
  // Every expected number in FlyCase is worked out from a full pool of 41, so another pool size
  // has to stop the test here rather than produce misleading failures below.
  ASSERT_EQ(s.cm->coins_Queue.size(), 41u);
  const int cues = coin_cues(s.gw);
  s.cm->CoinAnimation(c.amount, {0, 0}, ProcessType::Add, AnimWay::Coins, true, true, 0, AnimType::CoinAnim);
  EXPECT_EQ(s.stored("CoinCounter"), c.amount) << "the balance changes at once";
  EXPECT_EQ(s.stored("Coins"), 0);
  // Nothing takes off before Animation_Delay has passed. The two extra frames leave room for
  // rounding in the frame count and are still too short for a coin to land, so in_flight() shows
  // the whole launch.
  s.gw.run(s.cm->Animation_Delay + 2 * test::GameWorld::kFrame);
  EXPECT_EQ(s.cm->in_flight(), c.coins) << "every coin is launched in one frame";
  EXPECT_EQ(static_cast<int>(s.cm->coins_Queue.size()), 41 - c.coins);
  // The time limit is the longest flight plus one second, so a coin that never lands fails the
  // test instead of hanging it.
  ASSERT_TRUE(s.gw.run_until([&] { return s.cm->in_flight() == 0; }, s.cm->Max_AnimDuration + 1));
  EXPECT_EQ(s.stored("Coins"), c.rise);
  // The label follows "Coins", not the balance: after the case of 30 it reads 11 while
  // "CoinCounter" holds 30.
  EXPECT_EQ(s.counter(), std::to_string(c.rise));
  EXPECT_EQ(coin_cues(s.gw) - cues, c.coins) << "one coin cue per landing";
  EXPECT_EQ(s.cm->coins_Queue.size(), 41u) << "every coin is back in the pool";
  for (auto& coin : s.cm->coins_Queue) EXPECT_FALSE(coin->active_self());
}

INSTANTIATE_TEST_SUITE_P(FullPool, FlyIn,
                         ::testing::Values(FlyCase{10, 10, 10}, FlyCase{30, 30, 11}, FlyCase{100, 40, 80},
                                           FlyCase{800, 40, 800}));

TEST(Wallet, WithoutSaveTheCoinsFlyButTheShownCountStays) {
  Shop s;
  s.gw.w().single<salon::Targets>()->PlayAnim2();  // 200, Coins, issave false, a simple target
  EXPECT_EQ(s.stored("CoinCounter"), 200);
  s.gw.run(s.cm->Animation_Delay + 2 * test::GameWorld::kFrame);
  // 200 / 40 = 5 for each of 40 coins, so a saving fly-in would have raised the count by the full
  // 200. The zero checked below therefore comes from issave being false and not from the share
  // rule.
  EXPECT_EQ(s.cm->in_flight(), 40);
  ASSERT_TRUE(s.gw.run_until([&] { return s.cm->in_flight() == 0; }, 3));
  EXPECT_EQ(s.stored("Coins"), 0);
  EXPECT_EQ(s.counter(), "0");
}

// A long count stays on one line inside the counter: it is drawn smaller than the authored
// size, just enough to fit the label's width; a short one keeps the authored size.
TEST(Wallet, ALongCountShrinksToTheCountersWidth) {
  Shop s;
  eng::Node* counter = s.cm->GetTarget(0, true);
  ASSERT_NE(counter, nullptr);
  eng::Node* label = counter->child(1);
  auto* text = label->get_component<eng::Text>();
  const float authored = text->font_size;
  const float width = label->rect().size.x;
  // The order matters: 42 comes last, straight after the longest number, to show that the label
  // grows back to its authored size and does not keep the shrunken one.
  for (const int count : {374, 99999, 100000, 999999999, 42}) {
    // ProcessType::None puts the given count on the label directly, without an animation, which is
    // why the text can be checked with no frame in between.
    s.cm->Coin(counter, true, false, ProcessType::None, count, true);
    const std::string shown = std::to_string(count);
    EXPECT_EQ(text->text, shown);
    EXPECT_LE(text->font_size, authored) << shown;
    // Takes 0.7 of the font size as the width of one digit, so nine digits need 6.3 times the font
    // size and have to fit into the label's width.
    EXPECT_LE(0.7f * text->font_size * static_cast<float>(shown.size()), width) << shown << " fits on one line";
    if (shown.size() <= 5) EXPECT_FLOAT_EQ(text->font_size, authored) << shown;
  }
}

struct CountCase {
  const char* name;
  AnimWay way;
  AnimType type;
  ProcessType process;
};

class Count : public ::testing::TestWithParam<CountCase> {};

// The text count and the particle count move the shown value by one a frame; the particle
// count also shows a burst for 2 s after its last step.
TEST_P(Count, MovesTheShownValueOneAFrame) {
  const CountCase c = GetParam();
  Shop s(500);
  const int cues = coin_cues(s.gw);
  s.cm->CoinAnimation(60, {0, 0}, c.process, c.way, true, true, 0, c.type);
  // Subtraction runs through the same checks with the direction reversed: starting at 500, the
  // balance goes to 440 at once and the shown count steps through 499, 498 and so on down to 440.
  const int sign = c.process == ProcessType::Add ? 1 : -1;
  EXPECT_EQ(s.stored("CoinCounter"), 500 + sign * 60);
  EXPECT_EQ(coin_cues(s.gw) - cues, 1) << "one cue for the whole count";
  // Checks every single frame, so a skipped or doubled step fails at the frame where it happens.
  // ASSERT ends the test there, since each later frame would be off by the same amount.
  for (int f = 1; f <= 60; ++f) {
    s.gw.step();
    ASSERT_EQ(s.stored("Coins"), 500 + sign * f) << "frame " << f;
  }
  // A few frames beyond the sixtieth show that the count stops at its target and does not run past
  // it. They are far fewer than the 2 s the burst stays, so its copy still exists when it is
  // counted below.
  s.gw.step(5);
  EXPECT_EQ(s.counter(), std::to_string(500 + sign * 60));
  // The burst needs both values: AnimWay::Particles together with AnimType::TextAnim is a plain
  // text count, as the TextAdd case shows.
  const bool burst = c.way == AnimWay::Particles && c.type == AnimType::CoinAnim;
  auto bursts = [&] { return s.gw.w().find_all<eng::ParticleEffect>().size(); };
  // Compares the number of effects before and after the wait instead of expecting a fixed total,
  // so particle effects that belong to the scene itself cancel out.
  const size_t with = bursts();
  s.gw.run(2.1);
  EXPECT_EQ(with - bursts(), burst ? 1u : 0u) << "the burst's copy goes 2 s after the count";
}

INSTANTIATE_TEST_SUITE_P(Kinds, Count,
                         ::testing::Values(CountCase{"TextAdd", AnimWay::Particles, AnimType::TextAnim, ProcessType::Add},
                                           CountCase{"TextSubtract", AnimWay::Coins, AnimType::TextAnim,
                                                     ProcessType::Subtract},
                                           CountCase{"Particles", AnimWay::Particles, AnimType::CoinAnim,
                                                     ProcessType::Add}),
                         [](const auto& info) { return std::string(info.param.name); });

// Leaving a scene stops its counts at their next step; the next counter shows the balance.
TEST(Wallet, LeavingASceneMidCountShowsTheFullBalanceOnTheNextCounter) {
  Shop s;
  // Two animations of different kinds overlap on purpose, 300 as a text count and 100 as a fly-in,
  // so that the scene change has to end both. Together they bring the balance to 400.
  s.cm->CoinAnimation(300, {0, 0}, ProcessType::Add, AnimWay::Particles, true, true, 0, AnimType::TextAnim);
  s.cm->CoinAnimation(100, {0, 0}, ProcessType::Add, AnimWay::Coins, true, true, 0, AnimType::CoinAnim);
  // At one a frame the text count has covered no more than 20 of its 300 by now, so the scene is
  // certain to be left with counts unfinished. The two checks on mid confirm that.
  s.gw.step(20);
  const int mid = s.stored("Coins");
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 400);
  s.gw.w().load_scene("MainMenu");
  // The requested scene is not there as soon as load_scene returns. These frames let the switch
  // happen and the new counter start, and the ASSERT on the scene name makes sure the checks below
  // look at the menu.
  s.gw.step(3);
  ASSERT_EQ(s.gw.scene(), "MainMenu");
  EXPECT_EQ(s.gw.w().single<CoinManager>(), s.cm) << "the wallet is kept across loads";
  // The new counter has to show the stored balance of 400 and not the part-way value in mid,
  // otherwise the coins not yet counted would seem lost to the player.
  EXPECT_EQ(text_of(s.gw, "/MenuEconomy/Wallet/Counter/Amount"), "400");
  s.gw.run(2);
  EXPECT_EQ(s.cm->in_flight(), 0);
  EXPECT_EQ(s.cm->coins_Queue.size(), 41u) << "coins in flight came home";
  for (auto& coin : s.cm->coins_Queue) EXPECT_FALSE(coin->active_self());
  EXPECT_EQ(s.stored("CoinCounter"), 400);
}

// The wallet made in Splash survives into MainMenu, which brings one of its own. The newcomer must
// remove itself before filling a pool. If it added its coins to the surviving wallet, the pool
// would hold more than 41 children and the fly-in's carry rule would shift with it.
TEST(Wallet, ASecondWalletGivesWayAndMakesNoCoins) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("Splash"));
  gw.step();
  CoinManager* first = gw.w().single<CoinManager>();
  ASSERT_NE(first, nullptr);
  gw.w().load_scene("MainMenu");
  gw.step(2);
  EXPECT_EQ(gw.w().single<CoinManager>(), first);
  EXPECT_EQ(gw.w().find_all<CoinManager>().size(), 1u);
  ASSERT_NE(gw.node("/CoinManager/Pool"), nullptr);
  EXPECT_EQ(gw.node("/CoinManager/Pool")->child_count(), 41u) << "child 0 holds the 41 pooled coins and nothing else";
}

// ---- item unlocking -----------------------------------------------------------------------

struct BuyCase {
  int balance;
  bool unlocks;
};

class BuyForCoins : public ::testing::TestWithParam<BuyCase> {};

TEST_P(BuyForCoins, PaysThePriceOrOpensTheNotEnoughCoinsPopup) {
  const BuyCase c = GetParam();
  Shop s(c.balance);
  salon::PurchaseItem* item = s.item(101);  // 50 coins
  ASSERT_NE(item, nullptr);
  // The expected results assume this price, so a change to the scene's item stops here instead of
  // failing in the balance checks further down.
  ASSERT_EQ(item->value_Amount, 50);
  EXPECT_EQ(text_of(s.gw, "/Canvas/Item101/Lock/Price/Text"), "50");
  s.gw.tap(item->node());
  // Everything is read straight after the tap: the stored flag, the charge, the lock and the popup
  // all change at once, and only the counter's animation takes time.
  const int key = s.stored("Unlock_Item101");
  EXPECT_EQ(key, c.unlocks ? 1 : 0);
  EXPECT_EQ(s.stored("CoinCounter"), c.unlocks ? c.balance - 50 : c.balance);
  EXPECT_EQ(s.gw.node("/Canvas/Item101/Lock")->active_self(), !c.unlocks);
  EXPECT_EQ(s.gw.node("/GameManager/Popup2")->active_self(), !c.unlocks);
  // A refused purchase leaves the balance, the flag and the lock as they were and logs a line. The
  // rest of the test needs an unlocked item, so this case ends here.
  if (!c.unlocks) {
    EXPECT_TRUE(s.gw.logged("You Have less Coins"));
    return;
  }
  s.gw.run(1.5);
  EXPECT_EQ(s.counter(), std::to_string(c.balance - 50)) << "the counter counts down to the balance";
  // A second tap uses the item and charges nothing.
  auto* fx = s.gw.get<eng::ParticleEffect>("/Canvas/Item101/Sparkle");
  ASSERT_NE(fx, nullptr);
  // The effect must be idle before the second tap, otherwise a sparkle left over from the purchase
  // could pass for the item being used.
  EXPECT_FALSE(fx->is_playing());
  s.gw.tap(item->node());
  EXPECT_EQ(s.stored("CoinCounter"), c.balance - 50);
  EXPECT_TRUE(fx->is_playing()) << "perform_Function ran";
}

INSTANTIATE_TEST_SUITE_P(Balances, BuyForCoins,
                         ::testing::Values(BuyCase{50, true}, BuyCase{80, true}, BuyCase{49, false}));

// The balance is 0 here, so the tap cannot have bought anything: the sparkle shows that the stored
// flag alone opened the item. Item 101 serves as the control, because its lock must stay when only
// the flag of 102 is set.
TEST(Unlock, AStoredFlagHidesTheLockAtOnceAndTheFirstTapUsesTheItem) {
  test::GameWorld gw;
  gw.store.set_int("Unlock_Item102", 1);
  ASSERT_TRUE(gw.load("ShopScene"));
  gw.step();
  EXPECT_FALSE(gw.node("/Canvas/Item102/Lock")->active_self());
  EXPECT_TRUE(gw.node("/Canvas/Item101/Lock")->active_self()) << "item 101 keeps its own flag";
  gw.tap(*gw.node("/Canvas/Item102"));
  EXPECT_TRUE(gw.get<eng::ParticleEffect>("/Canvas/Item102/Sparkle")->is_playing());
  EXPECT_EQ(gw.store.get_int("CoinCounter"), 0);
}

// The outcomes differ by cause. Offline, no video is requested and the no-internet popup opens.
// Online with no video ready, the request is made but earns nothing and opens no such popup.
// Closing a video early earns nothing either.
struct VideoCase {
  const char* name;
  bool online;
  bool ready;
  bool watched_to_the_end;
  bool unlocks;
  bool no_internet_popup;
};

class UnlockByVideo : public ::testing::TestWithParam<VideoCase> {};

TEST_P(UnlockByVideo, EarnsTheItemOnlyForAVideoWatchedToItsEnd) {
  const VideoCase c = GetParam();
  Shop s;
  s.gw.net.online = c.online;
  s.gw.ads.set_ready(c.ready);
  const int asked = s.gw.ads.rewarded_requested();
  s.gw.tap(*s.gw.node("/Canvas/Item103"));
  // Compares with the reading taken before the tap. The request counts even when no video is
  // ready, so the expected value depends on being online and on nothing else.
  EXPECT_EQ(s.gw.ads.rewarded_requested() - asked, c.online ? 1 : 0);
  EXPECT_EQ(s.gw.node("/GameManager/Popup1")->active_self(), c.no_internet_popup);
  // Runs just past the countdown so that the reward falls due. When no video is showing this
  // merely lets time pass, which proves that waiting alone does not unlock the item.
  if (c.watched_to_the_end) s.gw.run(eng::DesktopAds::kRewardedCountdown + 0.2);
  else s.gw.ads.close();
  s.gw.step(2);
  EXPECT_EQ(s.stored("Unlock_Item103"), c.unlocks ? 1 : 0);
  EXPECT_EQ(s.gw.node("/Canvas/Item103/Lock")->active_self(), !c.unlocks);
  EXPECT_EQ(s.stored("CoinCounter"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnlockByVideo,
    ::testing::Values(VideoCase{"Watched", true, true, true, true, false},
                      VideoCase{"ClosedEarly", true, true, false, false, false},
                      VideoCase{"NoVideoReady", true, false, true, false, false},
                      VideoCase{"Offline", false, true, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayReward, PaysTheFirstFinishOfASceneOnce) {
  Shop s;
  auto* reward = s.gw.get<salon::PlayReward>("/Canvas");
  ASSERT_NE(reward, nullptr);
  reward->Pay();
  // The second call must change nothing. The first one stores a flag named after the scene,
  // "PlayRewardShopScene", and that flag blocks further payments.
  reward->Pay();
  EXPECT_EQ(s.stored("CoinCounter"), 80);
  EXPECT_EQ(s.stored("PlayRewardShopScene"), 1);
  ASSERT_TRUE(s.gw.run_until([&] { return s.cm->in_flight() == 0 && s.stored("Coins") == 80; }, 3))
      << "a fly-in of 80 to the scene's counter (40 coins of 2)";
  EXPECT_EQ(s.counter(), "80") << "the counter ends on the balance";
}

// A fly-in carries whole shares only (see FlyIn): a scene's payment that is not 20 or less or
// a multiple of 40 would leave its counter short of the balance it has just paid.
TEST(PlayReward, EveryScenesPaymentLandsWholeOnItsCounter) {
  test::GameWorld gw;
  int rewards = 0;
  for (const std::string& name : gw.w().scenes().names()) {
    ASSERT_TRUE(gw.load(name)) << name;
    for (salon::PlayReward* reward : gw.w().find_all<salon::PlayReward>()) {
      ++rewards;
      // By the fly-in's rule a payment of 80 lands as 40 coins of 2, whereas 100 would show only
      // 80 and 30 only 11, leaving the counter behind the balance.
      const int a = reward->Amount;
      EXPECT_TRUE(a <= 20 || a % salon::CoinManager::kShare == 0)
          << name << " pays " << a << " coins, which do not land whole on its counter";
    }
  }
  // Without this check the test would also pass if no scene held a reward, because the loop would
  // then have compared nothing.
  EXPECT_GT(rewards, 0);
}

// ---- the daily streak --------------------------------------------------------------------

struct Menu {
  test::GameWorld gw;
  salon::DailyReward* streak = nullptr;
  // The before hook runs ahead of the load, so a stored claim time or a seeded random source is in
  // place when the menu's components start and read it. Changing them after the load would come
  // too late for the first check of a timer or the first draw of a gift.
  explicit Menu(std::function<void(test::GameWorld&)> before = {}) {
    if (before) before(gw);
    EXPECT_TRUE(gw.load("MainMenu"));
    gw.step();
    streak = gw.get<salon::DailyReward>("/MenuEconomy/Bar/Calendar");
    EXPECT_NE(streak, nullptr);
  }
  std::string status() { return text_of(gw, "/MenuEconomy/Streak/Panel/StatusBack/Status"); }
  int stored(std::string_view key) { return gw.store.get_int(key); }
  // Takes a day counted from 0, like "currentStreak", while the tiles are named from Day1:
  // claim(0) is the button of Day1.
  eng::Button* claim(int day) { return gw.get<eng::Button>(fmt::format("/MenuEconomy/Streak/Panel/Day{}", day + 1)); }
  // Moves the device clock by the given time and then runs a little over one second of frames, so
  // that countdowns refreshed about once a second notice the new time. Without those frames the
  // labels and canClaimReward would still show the old state.
  void later(std::chrono::seconds by) {
    gw.clock.advance(by);
    gw.run(1.05);
  }
};

TEST(Streak, AWeekOfClaimsPaysEachDayThenStartsAgain) {
  Menu m;
  EXPECT_TRUE(m.gw.node("/MenuEconomy/Streak")->active_self()) << "a claimable streak opens its panel at once";
  const int values[] = {50, 100, 150, 200, 300, 500, 500};
  int balance = 0;
  // Read after the menu has loaded, because the Spin timer claims a first free spin during
  // start-up and that one must not count towards the week.
  const int spins = m.stored("SpinChance");
  for (int day = 0; day < 7; ++day) {
    SCOPED_TRACE(fmt::format("day {}", day + 1));
    ASSERT_EQ(m.stored("currentStreak"), day);
    ASSERT_TRUE(m.streak->canClaimReward);
    EXPECT_EQ(m.status(), "Reward");
    EXPECT_TRUE(m.claim(day)->interactable);
    m.gw.tap(m.claim(day)->node());
    balance += values[day];
    EXPECT_EQ(m.stored("CoinCounter"), balance);
    // The streak wraps round: the seventh claim takes it from 6 to 0, and the next week begins
    // with the first day's 50 again.
    EXPECT_EQ(m.stored("currentStreak"), (day + 1) % 7);
    EXPECT_EQ(m.status(), "23:59:59");
    EXPECT_FALSE(m.claim(day)->interactable);
    EXPECT_TRUE(m.gw.node("/MenuEconomy/Streak")->active_self()) << "a claim leaves the panel open";
    // Taps again before the clock moves. The claim has just started a cooldown of 24 hours, so
    // neither the balance nor the streak may change.
    m.gw.tap(m.claim(day)->node());
    EXPECT_EQ(m.stored("CoinCounter"), balance) << "a second tap pays nothing";
    m.later(24h);
  }
  EXPECT_EQ(m.stored("SpinChance"), spins + 7 + 1) << "one a day from the Spin timer, one from the seventh day";
  EXPECT_TRUE(m.gw.get<salon::Timer>("/MenuEconomy/Bar/Gift")->canClaimReward);
  EXPECT_EQ(m.stored("currentStreak"), 0);
}

TEST(Streak, TheDeadlineKeepsTheStreakAtExactlyItsLengthAndBreaksItASecondLater) {
  // Each pass builds a fresh menu, because missing the deadline removes the stored claim time and
  // resets the streak. Both passes end claimable, so what tells them apart is the streak and
  // whether "lastClaimTime" is still stored.
  for (const bool broken : {false, true}) {
    Menu m;
    m.streak->ClaimReward();
    m.streak->ClaimReward();  // cooling down: nothing
    ASSERT_EQ(m.stored("currentStreak"), 1);
    m.later(168h + std::chrono::seconds(broken ? 1 : 0));
    EXPECT_EQ(m.stored("currentStreak"), broken ? 0 : 1) << (broken ? "broken" : "kept");
    EXPECT_EQ(m.gw.store.has("lastClaimTime"), !broken);
    EXPECT_TRUE(m.streak->canClaimReward);
  }
}

TEST(Streak, AClockSetBackSixHoursCountsDownTheDayWithoutAWholeDayAndNeverPaysTwice) {
  Menu m;
  m.streak->ClaimReward();
  ASSERT_EQ(m.stored("CoinCounter"), 50);
  m.gw.clock.advance(-6h);
  m.gw.run(1.05);
  // With the clock six hours behind the claim, about 30 hours of cooldown remain. The label shows
  // hours within a day and leaves out the whole day, so 29:59:59 appears as 05:59:59.
  EXPECT_EQ(m.status(), "05:59:59");
  EXPECT_FALSE(m.streak->canClaimReward);
  // 29 hours on from six hours before the claim is 23 hours after it, still inside the cooldown.
  // One more hour completes the 24.
  m.later(29h);
  EXPECT_FALSE(m.streak->canClaimReward) << "24 h have not passed on the device clock";
  m.later(1h);
  EXPECT_TRUE(m.streak->canClaimReward);
  EXPECT_EQ(m.stored("CoinCounter"), 50);
}

struct StoredTimeCase {
  const char* name;
  // A function rather than a fixed text, because the far-future case needs the clock and the date
  // format of the very world it is stored in.
  std::function<std::string(test::GameWorld&)> text;
  bool claimable;
};

class StreakStoredTime : public ::testing::TestWithParam<StoredTimeCase> {};

// A stored text that does not parse counts as none; a claim time years ahead of the clock
// restarts the cooldown from now instead of blocking the panel for years.
TEST_P(StreakStoredTime, NeverStopsThePanel) {
  const StoredTimeCase c = GetParam();
  // Only the claim time is stored and no streak, so whether the panel is claimable depends
  // entirely on how that text is read.
  Menu m([&](test::GameWorld& gw) { gw.store.set_string("lastClaimTime", c.text(gw)); });
  m.gw.run(1.05);
  EXPECT_EQ(m.streak->canClaimReward, c.claimable);
  if (c.claimable) {
    EXPECT_EQ(m.status(), "Reward");
    return;
  }
  EXPECT_NE(m.status(), "Reward");
  m.later(24h);
  EXPECT_TRUE(m.streak->canClaimReward) << "at most one cooldown";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StreakStoredTime,
    ::testing::Values(StoredTimeCase{"Garbage", [](test::GameWorld&) { return std::string("not a date"); }, true},
                      StoredTimeCase{"FarFuture",
                                     [](test::GameWorld& gw) {
                                       // Writes the date with the world's own culture so that it
                                       // parses. This case is about a valid time about 30 years
                                       // ahead, unlike the garbage text next to it.
                                       return gw.culture.format_general(gw.clock.utc_now() + 24h * 365 * 30);
                                     },
                                     false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- timers and the daily gift -----------------------------------------------------------

TEST(Gift, DrawsAnAmountFrom200To499KeepsItAndPaysIt) {
  std::map<int, int> seen;
  for (int seed = 1; seed <= 12; ++seed) {
    // The source is seeded before the menu loads because the first amount is drawn during
    // start-up. Twelve fixed seeds give the same twelve amounts on each run.
    Menu m([&](test::GameWorld& gw) { gw.random = eng::StdRandom(static_cast<unsigned>(seed)); });
    auto* gift = m.gw.get<salon::DailyGifts>("/MenuEconomy/Bar/Gift");
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(m.stored("giftClaim"), 1);
    const int a = m.stored("GiftAmount");
    EXPECT_GE(a, 200);
    EXPECT_LE(a, 499);
    EXPECT_EQ(gift->a, a);
    ++seen[a];
    // The range and the stored amount are checked for every seed, while the longer walk through
    // claim, refusal and cooldown is done for the first seed only.
    if (seed > 1) continue;
    // The streak panel opens with the menu and its backdrop catches taps, so it has to be closed
    // before a tap can reach the gift.
    m.gw.node("/MenuEconomy/Streak")->set_active(false);
    EXPECT_EQ(text_of(m.gw, "/MenuEconomy/Bar/Gift/Amount/Text"), std::to_string(a));
    m.gw.tap(*m.gw.node("/MenuEconomy/Bar/Gift"));
    EXPECT_EQ(m.stored("CoinCounter"), a);
    // Claiming pays the old amount and draws the next one straight away. That amount is announced
    // during the cooldown and must still be the same when the gift becomes claimable again.
    const int next = m.stored("GiftAmount");
    EXPECT_EQ(text_of(m.gw, "/MenuEconomy/Bar/Gift/Status/Text"), "23:59:59");
    m.gw.step();
    EXPECT_EQ(text_of(m.gw, "/MenuEconomy/Bar/Gift/Amount/Text"), fmt::format("Next Reward {} Coins", next));
    // Tries both ways in, the button and the direct call, since the cooldown has to hold even when
    // the button is bypassed.
    m.gw.tap(*m.gw.node("/MenuEconomy/Bar/Gift"));
    m.gw.get<salon::DailyGifts>("/MenuEconomy/Bar/Gift")->ClaimDailyGift();
    EXPECT_EQ(m.stored("CoinCounter"), a) << "nothing more while the gift cools down";
    m.later(24h);
    EXPECT_TRUE(m.gw.get<salon::Timer>("/MenuEconomy/Bar/Gift")->canClaimReward);
    EXPECT_EQ(text_of(m.gw, "/MenuEconomy/Bar/Gift/Amount/Text"), std::to_string(next)) << "the pending amount stays";
  }
  EXPECT_GT(seen.size(), 6u) << "the amount varies";
}

TEST(SpinTimer, EachEndOfItsCooldownAddsAFreeSpin) {
  Menu m;
  EXPECT_EQ(m.stored("SpinChance"), 1) << "never claimed: claimable, and it claims at once";
  // One hour short of the cooldown nothing may happen; the hour added next completes it and brings
  // exactly one more spin.
  m.later(23h);
  EXPECT_EQ(m.stored("SpinChance"), 1);
  m.later(1h);
  EXPECT_EQ(m.stored("SpinChance"), 2);
  m.later(49h);  // past the deadline: the stored time is forgotten, and it claims again
  EXPECT_EQ(m.stored("SpinChance"), 3);
}

// ---- the prize wheel ----------------------------------------------------------------------

struct Wheel {
  Menu m;
  salon::PickerWheel* wheel = nullptr;
  salon::SpinButton* controller = nullptr;
  // Opening the popup is what builds the wheel, and the two frames let it finish before the tests
  // use its pieces. The wheel and its controller sit on the same panel node.
  Wheel() {
    m.gw.w().single<salon::GameManager>()->OpenPopup(0);
    m.gw.step(2);
    wheel = m.gw.get<salon::PickerWheel>("/GameManager/Popup0/Panel");
    controller = m.gw.get<salon::SpinButton>("/GameManager/Popup0/Panel");
  }
};

TEST(PickerWheel, BuildsOnePieceAndOneLinePerRecord) {
  Wheel w;
  ASSERT_NE(w.wheel, nullptr);
  ASSERT_EQ(w.wheel->wheelPieces.size(), 8u);
  // 360 / 8 = 45 degrees for each piece. Half of that is 22.5, and the padding takes a quarter
  // off, leaving 16.875 on either side of the centre where the wheel may stop.
  EXPECT_FLOAT_EQ(w.wheel->pieceAngle, 45);
  EXPECT_FLOAT_EQ(w.wheel->halfPieceAngleWithPaddings, 16.875f);
  EXPECT_EQ(w.m.gw.node("/GameManager/Popup0/Panel/Wheel/Circle/Pieces")->child_count(), 8u);
  EXPECT_EQ(w.m.gw.node("/GameManager/Popup0/Panel/Wheel/Circle/Lines")->child_count(), 8u);
  double sum = 0;
  for (size_t i = 0; i < 8; ++i) {
    const auto& p = w.wheel->wheelPieces[i];
    sum += p.Chance;
    EXPECT_EQ(p.Index, static_cast<int>(i));
    // Each piece holds the sum of all chances up to and including its own, and the draw is
    // compared with these sums. Chances of 50, 30 and 20 become 50, 80 and 100.
    EXPECT_DOUBLE_EQ(p._weight, sum);
    ASSERT_TRUE(p.Target);
    auto* amount = p.Target->parent()->child(2)->get_component<eng::Text>();
    EXPECT_EQ(amount->text, std::to_string(p.Amount));
    EXPECT_NEAR(p.Target->parent()->rotation(), -45.0f * static_cast<float>(i), 1e-3) << "clockwise from piece 0";
  }
}

TEST(PickerWheel, SevenPiecesGetFiftyOneDegreesEach) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("MainMenu"));
  auto* wheel = gw.get<salon::PickerWheel>("/GameManager/Popup0/Panel");
  ASSERT_NE(wheel, nullptr);
  // The pieces are cut down before the popup opens, because the angles are worked out when the
  // wheel is built. 360 / 7 is about 51.43 and the fraction is dropped, so the half piece is 25.5.
  wheel->wheelPieces.resize(7);
  gw.w().single<salon::GameManager>()->OpenPopup(0);
  gw.step(2);
  EXPECT_FLOAT_EQ(wheel->pieceAngle, 51);
  EXPECT_FLOAT_EQ(wheel->halfPieceAngle, 25.5f);
}

// Many seeded draws against the pieces' weights: a chi-square with 7 degrees of freedom
// stays under its 0.1 % bound (24.32) for each of a few fixed seeds.
TEST(PickerWheel, TheWeightedDrawFollowsTheChances) {
  Wheel w;
  constexpr int kDraws = 40000;
  for (int seed : {3, 17, 101}) {
    w.wheel->Seed(seed);
    std::vector<int> hits(8, 0);
    for (int i = 0; i < kDraws; ++i) ++hits[static_cast<size_t>(w.wheel->GetRandomPieceIndex())];
    double chi = 0;
    for (size_t i = 0; i < 8; ++i) {
      // A piece's expected share of the draws is its chance over the total weight: 3 in 100 gives
      // 1200 of 40000. Each squared difference is divided by this number, so the test needs every
      // piece to have a chance above zero.
      const double expected = kDraws * w.wheel->wheelPieces[i].Chance / w.wheel->accumulatedWeight;
      chi += (hits[i] - expected) * (hits[i] - expected) / expected;
    }
    EXPECT_LT(chi, 24.32) << "seed " << seed;
  }
}

TEST(PickerWheel, BoundariesGoToTheEarlierPieceAndZeroChancesAreSkipped) {
  Wheel w;
  auto& pieces = w.wheel->wheelPieces;
  pieces.resize(3);
  pieces[0].Chance = 50, pieces[1].Chance = 30, pieces[2].Chance = 20;
  // The sums and the list of pieces that can win are derived from the chances, so they must be
  // rebuilt after every edit. Otherwise the draw would still follow the old table.
  w.wheel->CalculateWeightsAndIndices();
  double r = 0.5;
  w.wheel->rand = [&] { return r; };
  EXPECT_EQ(w.wheel->GetRandomPieceIndex(), 0);
  r = 0.5001;
  EXPECT_EQ(w.wheel->GetRandomPieceIndex(), 1);
  pieces[0].Chance = 0, pieces[1].Chance = 100, pieces[2].Chance = 0;
  w.wheel->CalculateWeightsAndIndices();
  EXPECT_EQ(w.wheel->nonZeroChancesIndices, std::vector<int>{1});
  // The sums are now 0, 100 and 100. A draw of 0 is not above the first sum, so piece 0 matches
  // although its chance is zero, and the spin has to correct that.
  r = 0;
  EXPECT_EQ(w.wheel->GetRandomPieceIndex(), 0) << "a draw of exactly 0 picks piece 0 ...";
  w.controller->ChanceSpin(false);
  EXPECT_EQ(w.wheel->chosen(), 1) << "... which the spin replaces by the only piece that can win";
}

// A free spin: the count drops, the button is off while the wheel turns for 8 s, the wheel
// stops with the chosen piece within the padded half-piece under the pointer, ticks sound
// once per piece passed, and a coin piece pays its amount.
TEST(PickerWheel, AFreeSpinStopsOnTheChosenPieceAndPaysIt) {
  for (int seed : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(fmt::format("seed {}", seed));
    Wheel w;
    w.wheel->Seed(seed);
    w.m.gw.store.set_int("SpinChance", 1);
    const int balance = w.m.stored("CoinCounter");
    const float start = w.wheel->wheel_angle();
    // The button follows the stored number of spins when a frame runs, so it needs this step after
    // the store was changed.
    w.m.gw.step();
    auto* spin = w.m.gw.get<eng::Button>("/GameManager/Popup0/Panel/FreeSpin");
    ASSERT_TRUE(spin->interactable);
    w.m.gw.tap(spin->node());
    EXPECT_EQ(w.m.stored("SpinChance"), 0);
    EXPECT_TRUE(w.wheel->IsSpinning());
    EXPECT_FALSE(spin->interactable);
    EXPECT_FALSE(w.m.gw.get<eng::Button>("/GameManager/Popup0/Panel/Close")->interactable);
    w.m.gw.run(7.5);
    EXPECT_TRUE(w.wheel->IsSpinning());
    // Together with the 7.5 s above this makes 8.1 s, just past the 8 s turn, so the two checks
    // enclose the moment the wheel stops.
    w.m.gw.run(0.6);
    ASSERT_FALSE(w.wheel->IsSpinning());
    const int k = w.wheel->chosen();
    const auto& piece = w.wheel->wheelPieces[static_cast<size_t>(k)];
    const float centre = std::fmod(45.0f * static_cast<float>(k), 360.0f);
    // Brings the difference into the range -180 to 180, so that a stop just before a full turn
    // counts as close. For 350 degrees and piece 0: 350 + 540 = 890, the remainder by 360 is 170,
    // and less 180 that is -10.
    float off = std::fmod(w.wheel->wheel_angle() - centre + 540.0f, 360.0f) - 180.0f;
    EXPECT_LE(std::fabs(off), 16.875f + 1e-3) << "rests at " << w.wheel->wheel_angle() << " for piece " << k;
    // About 15 turns, 120 pieces; in the first second the wheel passes more than a piece a
    // frame, and a frame ticks once at most.
    EXPECT_GT(w.wheel->ticks(), 60);
    EXPECT_LE(w.wheel->ticks(), 122);
    (void)start;
    EXPECT_TRUE(w.m.gw.get<eng::Button>("/GameManager/Popup0/Panel/Close")->interactable);
    if (piece.Label == "Coin") EXPECT_EQ(w.m.stored("CoinCounter"), balance + piece.Amount);
    else EXPECT_EQ(w.m.stored("SpinChance"), piece.Amount) << "a spin piece gives free spins";
    EXPECT_TRUE(w.m.gw.logged(fmt::format(" <b>Index:</b> {}           <b>Label:</b> {}", k, piece.Label)));
  }
}

TEST(PickerWheel, AVideoSpinPaysWithoutUsingAFreeSpin) {
  Wheel w;
  auto& pieces = w.wheel->wheelPieces;
  // With every chance but one at zero the result is certain, so the payout can be checked as a
  // fixed number whatever the seed.
  for (auto& p : pieces) p.Chance = 0;
  pieces[1].Chance = 1;  // 100 coins
  w.wheel->CalculateWeightsAndIndices();
  w.m.gw.store.set_int("SpinChance", 0);
  w.m.gw.tap(*w.m.gw.node("/GameManager/Popup0/Panel/VideoSpin"));
  EXPECT_FALSE(w.wheel->IsSpinning()) << "not before the video has paid";
  // The spin starts once the video has run its full countdown. The wheel then needs its 8 s, and
  // the last 2 s further down give the menu's counter time to reach the new balance.
  w.m.gw.run(eng::DesktopAds::kRewardedCountdown + 0.1);
  EXPECT_TRUE(w.wheel->IsSpinning());
  w.m.gw.run(8.2);
  EXPECT_EQ(w.m.stored("CoinCounter"), 100);
  EXPECT_EQ(w.m.stored("SpinChance"), 0);
  w.m.gw.run(2);
  EXPECT_EQ(text_of(w.m.gw, "/MenuEconomy/Wallet/Counter/Amount"), "100");
}

TEST(WheelOdds, ShowsEveryPrizeWithItsChance) {
  Wheel w;
  w.m.gw.run(0.5);  // the panel has opened
  w.m.gw.tap(*w.m.gw.node("/GameManager/Popup0/Panel/Info"));
  EXPECT_TRUE(w.m.gw.node("/GameManager/Popup0/Panel/Odds")->active_self());
  const std::string odds = text_of(w.m.gw, "/GameManager/Popup0/Panel/Odds/Lines");
  // Larger chances appear as whole percentages and the small ones with one decimal, and a single
  // spin is written in the singular.
  EXPECT_NE(odds.find("50 coins: 30%"), std::string::npos) << odds;
  EXPECT_NE(odds.find("1 free spin: 8.0%"), std::string::npos) << odds;
  EXPECT_NE(odds.find("1000 coins: 3.0%"), std::string::npos) << odds;
}

}  // namespace

namespace {

// ---- the scenes keep the economy's default timings and wiring ------------------------------

TEST(EconomyScenes, TheMenuKeepsTheDefaultTimingsAndAWeekOfTiles) {
  Menu m;
  auto* streak = m.streak;
  EXPECT_EQ(streak->maxStreakCount, 7);
  EXPECT_FLOAT_EQ(streak->claimCooldown, 24);
  EXPECT_FLOAT_EQ(streak->claimDeadLine, 168);
  ASSERT_EQ(streak->rewardPref.size(), 7u);
  ASSERT_EQ(streak->ClaimBtn.size(), 7u);
  for (int d = 0; d < 7; ++d) {
    SCOPED_TRACE(fmt::format("day {}", d + 1));
    const salon::RewardItem& r = streak->rewardPref[static_cast<size_t>(d)]->Contentrewards;
    EXPECT_EQ(r.Type, d < 6 ? salon::RewardItem::RewardType::Coins : salon::RewardItem::RewardType::SpecialReward);
    EXPECT_GE(r.Value, 50);
    EXPECT_LE(r.Value, 500);
    // The button and the reward of a day must share one node, otherwise a tap on one tile could
    // claim the reward shown on another.
    EXPECT_EQ(&streak->ClaimBtn[static_cast<size_t>(d)]->node(), &streak->rewardPref[static_cast<size_t>(d)]->node());
  }
  EXPECT_EQ(streak->gift.get(), m.gw.node("/MenuEconomy/Bar/Gift"));
  struct TimerCase {
    const char* path;
    const char* name;
  };
  for (const TimerCase& c : {TimerCase{"/MenuEconomy/Bar/Gift", "Gift"}, TimerCase{"/GameManager/SpinTimer", "Spin"}}) {
    auto* t = m.gw.get<salon::Timer>(c.path);
    ASSERT_NE(t, nullptr) << c.path;
    EXPECT_EQ(t->TimerForWhat, c.name);
    EXPECT_FLOAT_EQ(t->claimCooldown, 24);
    EXPECT_FLOAT_EQ(t->claimDeadLine, 48);
  }
  auto* wheel = m.gw.get<salon::PickerWheel>("/GameManager/Popup0/Panel");
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->spinDuration, 8);
  EXPECT_EQ(m.gw.w().single<salon::GameManager>()->Popups[0].get(), m.gw.node("/GameManager/Popup0"));
  auto* targets = m.gw.w().single<salon::Targets>();
  ASSERT_NE(targets, nullptr);
  EXPECT_EQ(targets->Text_Targets[0].get(), m.gw.node("/MenuEconomy/Wallet/Counter"));
}

// A panel over the menu blocks what is under it with its backdrop: a tap on the wheel button
// while the streak panel is open opens nothing else and claims nothing.
TEST(EconomyScenes, TheStreakPanelsBackdropTakesTapsMeantForTheMenu) {
  Menu m;
  // The test depends on the panel being open; with it closed the same tap would reach the wheel
  // button.
  ASSERT_TRUE(m.gw.node("/MenuEconomy/Streak")->active_self());
  m.gw.tap(*m.gw.node("/MenuEconomy/Bar/Wheel"));
  m.gw.run(0.5);
  EXPECT_FALSE(m.gw.node("/GameManager/Popup0")->active_self());
  EXPECT_EQ(m.stored("CoinCounter"), 0);
}

// A damaged or huge stored balance: read back within 0 .. kMaxCoins with a log line when the
// wallet starts, and a gain at the top stops there instead of wrapping round to a debt.
TEST(CoinWallet, DamagedOrHugeBalanceIsKeptInRange) {
  struct Case {
    // A value inside the range, both ends included, is left alone without a log line. A value
    // outside it moves to the nearer end and is logged.
    int stored, repaired;
    bool logged;
  };
  for (const Case c : {Case{-5, 0, true}, Case{INT32_MIN, 0, true}, Case{0, 0, false}, Case{1234, 1234, false},
                       Case{salon::kMaxCoins, salon::kMaxCoins, false}, Case{INT32_MAX, salon::kMaxCoins, true}}) {
    SCOPED_TRACE(c.stored);
    Shop shop(c.stored);
    EXPECT_EQ(shop.stored("CoinCounter"), c.repaired);
    EXPECT_EQ(shop.gw.logged("is not a coin count"), c.logged);
    shop.cm->CoinAnimation(50, {0, 0}, ProcessType::Add, AnimWay::Particles, true, true, 0, AnimType::TextAnim);
    // The sum is formed in int before it is capped, so this line relies on kMaxCoins lying at
    // least 50 below the largest int.
    EXPECT_EQ(shop.stored("CoinCounter"), std::min(c.repaired + 50, salon::kMaxCoins));
    shop.gw.run(5);
    EXPECT_GE(shop.stored("Coins"), 0);
    EXPECT_LE(shop.stored("Coins"), salon::kMaxCoins);
  }
  // A balance saved as text keeps its number when it has one, within the range.
  struct TextCase {
    const char* stored;
    int repaired;
  };
  // The cases cover a plain number, one too large for 32 bits, a negative one, a word, and bytes
  // that are not valid UTF-8. The log line is expected even for "1234", because the value was
  // stored as text and not as a number.
  for (const TextCase c : {TextCase{"1234", 1234}, TextCase{"99999999999", salon::kMaxCoins}, TextCase{"-7", 0},
                           TextCase{"lots", 0}, TextCase{"\xff\xfe", 0}}) {
    SCOPED_TRACE(c.stored);
    test::GameWorld gw;
    gw.store.set_string("CoinCounter", c.stored);
    ASSERT_TRUE(gw.load("ShopScene"));
    gw.step();
    EXPECT_EQ(gw.store.get_int("CoinCounter"), c.repaired);
    EXPECT_TRUE(gw.logged("is text, not a coin count"));
    EXPECT_EQ(text_of(gw, "/Wallet/Counter/Amount"), std::to_string(c.repaired));
  }
  // The plain int sum would overflow here. coin_sum has to stop at the top instead, and in the
  // next line at 0 for a loss larger than the balance.
  EXPECT_EQ(salon::coin_sum(salon::kMaxCoins - 10, INT32_MAX), salon::kMaxCoins);
  EXPECT_EQ(salon::coin_sum(10, INT32_MIN), 0);
  EXPECT_EQ(salon::coin_sum(100, -40), 60);
}

}  // namespace

// ---- videos switched off by a grown-up: every video offer becomes a coin offer -------------

TEST(VideosOff, AVideoItemShowsItsCoinPriceAndSellsForCoinsWithNoVideoAsked) {
  test::GameWorld gw;
  gw.store.set_int("AdsOn", 0);
  gw.store.set_int("CoinCounter", 200);
  ASSERT_TRUE(gw.load("ShopScene"));
  gw.step();
  auto* item = gw.get<salon::PurchaseItem>("/Canvas/Item103");
  ASSERT_NE(item, nullptr);
  // The item is still set up as a video item. With videos off it is sold at videoCoinPrice, which
  // the 200 coins stored above have to cover.
  ASSERT_FALSE(item->_coin);
  EXPECT_FALSE(gw.node("/Canvas/Item103/Lock/Video")->active_self());
  EXPECT_TRUE(gw.node("/Canvas/Item103/Lock/CoinOffer")->active_self());
  EXPECT_EQ(text_of(gw, "/Canvas/Item103/Lock/CoinOffer/Text"), std::to_string(item->videoCoinPrice));
  const int asked = gw.ads.rewarded_requested();
  gw.tap(item->node());
  EXPECT_EQ(gw.ads.rewarded_requested(), asked) << "no video is asked for";
  EXPECT_EQ(gw.store.get_int("Unlock_Item103"), 1);
  EXPECT_EQ(gw.store.get_int("CoinCounter"), 200 - item->videoCoinPrice);
  EXPECT_FALSE(gw.node("/Canvas/Item103/Lock")->active_self());
}

TEST(VideosOff, TooFewCoinsForAVideoItemOpensTheNotEnoughCoinsPopupAndVideosOnShowTheVideoAgain) {
  test::GameWorld gw;
  gw.store.set_int("AdsOn", 0);
  ASSERT_TRUE(gw.load("ShopScene"));
  gw.step();
  gw.tap(*gw.node("/Canvas/Item103"));
  EXPECT_EQ(gw.store.get_int("Unlock_Item103"), 0);
  EXPECT_TRUE(gw.node("/GameManager/Popup2")->active_self());

  // A second world with its own store, so the switch set in the first one does not carry over.
  test::GameWorld on;  // the default: videos on, the item shows its video mark
  ASSERT_TRUE(on.load("ShopScene"));
  on.step();
  EXPECT_TRUE(on.node("/Canvas/Item103/Lock/Video")->active_self());
  EXPECT_FALSE(on.node("/Canvas/Item103/Lock/CoinOffer")->active_self());
}

TEST(VideosOff, TheVideoSpinCostsCoinsAndSpinsAtOnce) {
  Wheel w;
  w.m.gw.store.set_int("AdsOn", 0);
  w.m.gw.store.set_int("CoinCounter", 300);
  w.m.gw.step();
  // With a price of 0 the balance check at the end would pass without anything having been
  // charged.
  ASSERT_GT(w.controller->videoSpinPrice, 0);
  EXPECT_TRUE(w.m.gw.node("/GameManager/Popup0/Panel/VideoSpin/CoinOffer")->active_self());
  EXPECT_EQ(text_of(w.m.gw, "/GameManager/Popup0/Panel/VideoSpin/CoinOffer/Price/Text"),
            std::to_string(w.controller->videoSpinPrice));
  const int asked = w.m.gw.ads.rewarded_requested();
  w.m.gw.tap(*w.m.gw.node("/GameManager/Popup0/Panel/VideoSpin"));
  // Checked right after the tap with no time run, since paying with coins has no video to wait
  // for. The wheel is still turning, so the balance below shows the charge alone, before any prize
  // is added.
  EXPECT_TRUE(w.wheel->IsSpinning());
  EXPECT_EQ(w.m.gw.ads.rewarded_requested(), asked);
  EXPECT_EQ(w.m.stored("CoinCounter"), 300 - w.controller->videoSpinPrice);
}
