// The selection path of the menu and the marking of played scenes, on the real menu: which
// stations open for a stored count, their played markers and the newest marker's particle,
// a reset, marking twice and from a scene outside the six, and a count beyond the list.
#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/particle_effect.h"
#include "game/shell/game_manager.h"
#include "game/shell/keys.h"
#include "game/shell/parental_gate.h"
#include "game/shell/selection_scene.h"
#include "tests/support/game_world.h"

namespace {

using salon::SelectionScene;

struct Menu {
  test::GameWorld gw;
  SelectionScene* sel = nullptr;

  void open(int count, int first_time = 0) {
    // Today's streak reward is taken already: no streak panel covers the path.
    gw.store.set_string("lastClaimTime", gw.culture.format_general(gw.clock.utc_now()));
    gw.store.set_int("ScenesPlay", count);
    if (first_time) gw.store.set_int("isFirstTime", first_time);
    ASSERT_TRUE(gw.load("MainMenu"));
    gw.step();
    sel = gw.w().find_all<SelectionScene>().empty() ? nullptr : gw.w().find_all<SelectionScene>().front();
    ASSERT_NE(sel, nullptr);
    ASSERT_EQ(sel->AllScenes.size(), 9u);
  }
  eng::Button& station(int k) { return *sel->AllScenes[static_cast<size_t>(k)]; }
  eng::Node& marker(int k) { return *station(k).node().child(0); }
  eng::ParticleEffect& burst(int k) { return *marker(k).child(0)->get_component<eng::ParticleEffect>(); }
  std::string opened() {
    std::string s;
    for (int k = 0; k < 9; ++k) s += station(k).interactable ? 'o' : '-';
    return s;
  }
  std::string played() {
    std::string s;
    for (int k = 0; k < 9; ++k) s += marker(k).active_self() ? '*' : '-';
    return s;
  }
};

struct CountCase {
  const char* name;
  int count, first_time;
  const char* opened;  // o: can be pressed
  const char* played;  // *: played marker shown
  int newest;          // the marker whose particle plays after 0.5 s; -1 none
};

class SelectionCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(SelectionCounts, OpensStationsInOrderAndMarksThePlayedOnes) {
  const CountCase& c = GetParam();
  Menu m;
  m.open(c.count, c.first_time);
  EXPECT_EQ(m.sel->val, c.count);
  EXPECT_EQ(m.opened(), c.opened);
  EXPECT_EQ(m.played(), c.played);
  for (int k = 0; k < 9; ++k) {
    if (!m.marker(k).active_self()) continue;
    EXPECT_TRUE(m.gw.w().tweens().is_tweening(m.marker(k))) << "the Play tween of station " << k;
    EXPECT_TRUE(m.station(k).node().find_child("Lock")->active_self() == false);
  }
  // The particle waits half a second, then plays on the newest marker only.
  m.gw.run(0.4);
  for (int k = 0; k < 9; ++k) EXPECT_FALSE(m.burst(k).is_playing()) << k;
  m.gw.run(0.2);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(m.burst(k).is_playing(), k == c.newest) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, SelectionCounts,
    ::testing::Values(CountCase{"Fresh", 0, 0, "o--------", "---------", -1},
                      CountCase{"Three", 3, 0, "oooo-----", "***------", 2},
                      CountCase{"Eight", 8, 0, "ooooooooo", "********-", 7},
                      CountCase{"AfterReset", 0, 1, "o------o-", "---------", -1},
                      CountCase{"AfterResetThenTwo", 2, 1, "ooo----o-", "**-------", 1},
                      // A hand-edited store: every station opens and shows as played.
                      CountCase{"BeyondTheList", 40, 0, "ooooooooo", "*********", 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Selection, ReplaysTheMarkersEachTimeTheScreenIsEnabled) {
  Menu m;
  m.open(2);
  m.gw.run(1.0);
  EXPECT_FALSE(m.gw.w().tweens().is_tweening(m.marker(0)));
  m.sel->node().set_active(false);
  m.sel->node().set_active(true);
  EXPECT_TRUE(m.gw.w().tweens().is_tweening(m.marker(0)));
  m.gw.run(0.55);
  EXPECT_TRUE(m.burst(1).is_playing());
}

TEST(Selection, ANewDayIsBehindTheGateThenResetsAndRebuildsTheScreen) {
  Menu m;
  m.open(8);
  m.gw.store.set_int("SpaScene", 1);
  m.gw.store.set_int("MakeUpScene", 1);
  m.station(8).press();
  auto* gate = m.gw.w().find_all<salon::ParentalGate>().front();
  EXPECT_TRUE(gate->isOpen);
  EXPECT_EQ(m.gw.store.get_int("ScenesPlay"), 8);  // nothing before the gate is passed
  // The gate passed: what the new-day station does.
  m.station(8).get_component<salon::GatedButton>()->onPassed.invoke(m.gw.w());
  EXPECT_EQ(m.gw.store.get_int("ScenesPlay"), 0);
  EXPECT_EQ(m.gw.store.get_int("isFirstTime"), 1);
  EXPECT_EQ(m.gw.store.get_int("SpaScene"), 0);
  EXPECT_EQ(m.gw.store.get_int("MakeUpScene"), 0);
  EXPECT_EQ(m.opened(), "o------o-");
  EXPECT_EQ(m.played(), "---------");
}

TEST(Selection, StationsOpenTheirScenesThroughTheLoadingScreenWithAnAd) {
  Menu m;
  m.open(1);
  m.gw.tap(m.station(1).node());
  EXPECT_EQ(m.gw.scene(), "Loading");
  auto* gm = m.gw.w().single<salon::GameManager>();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->LoadSceneName, "MakeUpScene");
  EXPECT_TRUE(gm->isLoadAd);
}

// ---- marking --------------------------------------------------------------------------------

TEST(Marking, CountsEachSceneOnceAndNeverBeyondEight) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("MakeUpScene"));
  auto* go = gw.get<salon::GotoScene>("/Canvas");
  ASSERT_NE(go, nullptr);
  go->SetPlayerPref();
  go->SetPlayerPref();
  EXPECT_EQ(gw.store.get_int("MakeUpScene"), 1);
  EXPECT_EQ(gw.store.get_int("ScenesPlay"), 1);

  gw.store.set_int("ScenesPlay", 8);
  ASSERT_TRUE(gw.load("DressingScene"));
  gw.get<salon::GotoScene>("/Canvas")->SetPlayerPref();
  EXPECT_EQ(gw.store.get_int("DressingScene"), 1);
  EXPECT_EQ(gw.store.get_int("ScenesPlay"), 8);
}

TEST(Marking, ASceneOutsideTheSixCountsTooAndTheResetLeavesItsKey) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("MainMenu"));
  auto* go = gw.get<salon::GotoScene>("/SelectionPath");
  ASSERT_NE(go, nullptr);
  go->SetPlayerPref();
  EXPECT_EQ(gw.store.get_int("MainMenu"), 1);
  EXPECT_EQ(gw.store.get_int("ScenesPlay"), 1);
  go->ResetPlayerPref();
  EXPECT_EQ(gw.store.get_int("MainMenu"), 1);
  EXPECT_EQ(gw.store.get_int("ScenesPlay"), 0);
  EXPECT_EQ(gw.store.get_int("isFirstTime"), 1);
  for (std::string_view s : salon::keys::kResetScenes) EXPECT_TRUE(gw.store.has(s)) << s;
}

}  // namespace
