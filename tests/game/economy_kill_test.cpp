// A purchase, a streak claim and the coins of a scene's first finish are each one change of
// the progress store. A child process buys items, claims streak days and finishes scenes in
// a loop on the real SQLite store and is killed with SIGKILL at random moments; after every
// kill the stored balance, unlock flags, streak day, claim time and paid-finish flags agree:
// no coins lost without the item, no item without the coins, no streak day without its
// reward, no finish marked paid without its coins (nor coins without the mark).
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/tree/world.h"
#include "engine/services/fixed_culture.h"
#include "engine/services/std_random.h"
#include "engine/services/system_clock.h"
#include "engine/ui/button.h"
#include "game/economy/coin_manager.h"
#include "game/economy/daily_reward.h"
#include "game/economy/play_reward.h"
#include "game/economy/purchase_item.h"
#include "game/register.h"
#include "platform/store/sqlite_store.h"
#include "tests/support/files.h"

namespace {

using namespace std::chrono_literals;

constexpr int kDayValues[7] = {50, 100, 150, 200, 300, 500, 500};
constexpr int kPrice = 10;
constexpr int kFinishReward = 7;
const eng::SysSeconds kStart{std::chrono::seconds{1735689600}};

// What the store says happened: claims from the claim time, purchases from the flags.
struct Ledger {
  int claims = 0, bought = 0, balance = 0, streak = 0;
  int finished = 0;  // scenes whose first finish was paid
  bool flags_contiguous = true;
};

Ledger read_ledger(eng::ProgressStore& store, bool check_flags = true) {
  eng::FixedCulture culture;
  Ledger l;
  const std::string last = store.get_string("lastClaimTime");
  if (!last.empty()) {
    auto t = culture.parse_general(last);
    EXPECT_TRUE(t.has_value()) << last;
    if (t) l.claims = static_cast<int>((*t - kStart) / 24h) + 1;
  }
  std::vector<int> ids;
  for (const auto& key : store.keys())
    if (key.rfind("Unlock_Item", 0) == 0) ids.push_back(std::atoi(key.c_str() + 11));
  std::sort(ids.begin(), ids.end());
  l.bought = static_cast<int>(ids.size());
  for (int i = 0; i < l.bought; ++i) l.flags_contiguous &= ids[static_cast<size_t>(i)] == i + 1;
  // The newest flags (where a kill lands) hold 1.
  for (int i = std::max(1, l.bought - 16); check_flags && i <= l.bought; ++i)
    l.flags_contiguous &= store.get_int(fmt::format("Unlock_Item{}", i)) == 1;
  std::vector<int> scenes;
  for (const auto& key : store.keys())
    if (key.rfind("PlayRewardVisit", 0) == 0) scenes.push_back(std::atoi(key.c_str() + 15));
  std::sort(scenes.begin(), scenes.end());
  l.finished = static_cast<int>(scenes.size());
  for (int i = 0; i < l.finished; ++i) l.flags_contiguous &= scenes[static_cast<size_t>(i)] == i + 1;
  l.balance = store.get_int("CoinCounter");
  l.streak = store.get_int("currentStreak");
  return l;
}

int expected_balance(const Ledger& l) {
  int earned = 0;
  for (int k = 0; k < l.claims; ++k) earned += kDayValues[k % 7];
  return earned - kPrice * l.bought + kFinishReward * l.finished;
}

// The child: a world with the wallet, a streak of seven days, one lockable item and a play
// reward, buying, claiming and finishing scenes ("Visit1", "Visit2", ...) until it is killed.
[[noreturn]] void buy_and_claim_forever(const std::filesystem::path& file, int ready_fd) {
  eng::SqliteStore store(file);
  eng::ManualClock clock;
  eng::FixedCulture culture;
  eng::StdRandom random(1);
  eng::Registry registry;
  eng::register_engine_types(registry);
  salon::register_game_types(registry);
  eng::Services s;
  s.store = &store;
  s.clock = &clock;
  s.culture = &culture;
  s.random = &random;
  Ledger l = read_ledger(store, false);
  clock.set(kStart + 24h * l.claims);  // the next day, before the streak first looks
  eng::World world(s, registry, {});

  eng::Node* wallet = world.create_node("CoinManager");
  wallet->create_child("Pool");
  eng::Node* coin = wallet->create_child("Coin");
  coin->set_active(false);
  auto& cm = wallet->add_component<salon::CoinManager>();
  cm.CoinsTemplate = eng::Ref<eng::Node>(coin);
  eng::Node* panel = world.create_node("Streak");
  auto& streak = panel->add_component<salon::DailyReward>();
  for (int d = 0; d < 7; ++d) {
    auto& tile = panel->create_child(fmt::format("Day{}", d + 1))->add_component<salon::RewardPref>();
    tile.Contentrewards.Value = kDayValues[d];
    streak.rewardPref.emplace_back(&tile);
  }
  eng::Node* item_node = world.create_node("Item");
  item_node->add_component<eng::Button>();
  auto& item = item_node->add_component<salon::PurchaseItem>();
  item._coin = true;
  item.value_Amount = kPrice;
  auto& reward = world.create_node("Finish")->add_component<salon::PlayReward>();
  reward.Amount = kFinishReward;
  world.frame(1.0 / 60);
  const char ready = 1;
  if (write(ready_fd, &ready, 1) != 1) _exit(3);  // the parent starts its clock now

  for (;;) {
    clock.set(kStart + 24h * l.claims);
    streak.UpdateRewardState();
    streak.ClaimReward();
    ++l.claims;
    for (int i = 0; i < 3; ++i) {
      item.item_Id = ++l.bought;
      item.Unlock_Item();
    }
    reward.sceneName = fmt::format("Visit{}", ++l.finished);
    reward.Pay();
    reward.Pay();  // a second finish of the same scene pays nothing
  }
}

TEST(EconomyKill, BalanceFlagsAndStreakAgreeAfterEveryKill) {
  test::TempDir dir("salon-kill");
  const auto file = dir.path() / "progress.db";
  std::mt19937 rng(20241218);
  std::uniform_int_distribution<int> after_us(5000, 30000);
  constexpr int kTrials = 120;
  int moved = 0;
  Ledger last;
  for (int trial = 0; trial < kTrials; ++trial) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      buy_and_claim_forever(file, ready[1]);
    }
    close(ready[1]);
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;  // the child's world is up
    close(ready[0]);
    usleep(static_cast<useconds_t>(after_us(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(started && WIFSIGNALED(status)) << "trial " << trial << ": the child ended by itself";

    eng::SqliteStore store(file);
    ASSERT_TRUE(store.persistent());
    ASSERT_TRUE(store.set_aside_path().empty()) << "trial " << trial << ": the file was damaged";
    const Ledger l = read_ledger(store);
    SCOPED_TRACE(fmt::format("trial {}: {} claims, {} items, {} finishes", trial, l.claims, l.bought, l.finished));
    EXPECT_TRUE(l.flags_contiguous);
    EXPECT_EQ(l.streak, l.claims % 7) << "the streak day matches the claims on record";
    ASSERT_EQ(l.balance, expected_balance(l)) << "coins and what they bought agree";
    EXPECT_GE(l.claims, last.claims);
    EXPECT_GE(l.bought, last.bought);
    EXPECT_GE(l.finished, last.finished);
    moved += l.claims != last.claims || l.bought != last.bought;
    last = l;
  }
  EXPECT_GT(moved, kTrials / 2) << "most children got some work done before the kill";
  EXPECT_GT(last.finished, 0) << "scenes were finished and paid";
  std::cout << fmt::format(
      "kill test: {} trials, {} with progress, {} claims, {} purchases and {} paid finishes in the end, balance {}\n",
      kTrials, moved, last.claims, last.bought, last.finished, last.balance);
}

}  // namespace
