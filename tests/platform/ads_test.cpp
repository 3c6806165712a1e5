// The placeholder advertisements: when each panel may close, that a rewarded video pays
// exactly once and only when run to its end, what happens with no video ready or no network,
// and the panel's kept nodes: over the game, taking every press, closed from its button.
#include "platform/desktop/desktop_ads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/services/null_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/sprite_catalog.h"
#include "engine/ui/text.h"
#include "tests/support/files.h"
#include "tests/support/game_world.h"

namespace eng {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr Vec2i kScreen{1080, 1920};

// Drives the advertisements by hand through advance(), with no game world, so the times are exact.
// GoogleTest builds a fresh fixture for each test, so the request counts and rewards start from
// zero.
class AdsTest : public ::testing::Test {
 protected:
  // Runs frames of game time until `seconds` have passed.
  void run(double seconds) {
    // The small margin keeps rounding in the summed t from adding a frame: run(1.4) is meant to
    // give 84 frames, not 85. A length that is no whole number of frames rounds up.
    for (double t = 0; t < seconds - 1e-9; t += kFrame) ads.advance(kFrame);
  }
  std::function<void()> counting() {
    return [this] { ++rewards; };
  }
  DesktopAds ads{true};
  int rewards = 0;
};

TEST_F(AdsTest, InterstitialClosesOnlyAfterItsLock) {
  ads.show_interstitial();
  EXPECT_EQ(ads.interstitials_requested(), 1);
  EXPECT_EQ(ads.showing(), AdOverlay::Interstitial);
  // The countdown rounds up: the 1.5 s lock reads 2 at first, and with 0.1 s left it reads 1.
  EXPECT_EQ(ads.countdown(), 2);
  run(1.4);
  EXPECT_FALSE(ads.closable());
  EXPECT_EQ(ads.countdown(), 1);
  EXPECT_FALSE(ads.close());
  EXPECT_EQ(ads.showing(), AdOverlay::Interstitial);
  // The extra frame makes 91 in all, just past the 90 of the lock, so the check does not hang on
  // rounding at the boundary.
  run(0.1 + kFrame);
  EXPECT_TRUE(ads.closable());
  EXPECT_TRUE(ads.close());
  EXPECT_EQ(ads.showing(), AdOverlay::None);
  EXPECT_FALSE(ads.close());
}

TEST_F(AdsTest, RewardedPaysOnceAfterTheCountdownThenCloses) {
  ads.show_rewarded(counting());
  EXPECT_EQ(ads.rewarded_requested(), 1);
  EXPECT_EQ(ads.showing(), AdOverlay::Rewarded);
  run(2.9);
  EXPECT_EQ(rewards, 0);
  run(0.1 + kFrame);
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(ads.reward_granted());
  run(10);
  // The panel is still open here, so it is the payment already made that refuses the grant, not a
  // missing video.
  EXPECT_FALSE(ads.grant_now());
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(ads.close());
  run(10);
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdsTest, OneLongFramePaysOnce) {
  ads.show_rewarded(counting());
  // One step jumps from the start far past the 3 s end. The second step lands on a video already
  // paid and must not pay again.
  ads.advance(30);
  ads.advance(30);
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(ads.closable());
}

TEST_F(AdsTest, ScriptGrantPaysAtOnceAndOnlyOnce) {
  EXPECT_FALSE(ads.grant_now());  // nothing showing
  ads.show_rewarded(counting());
  EXPECT_TRUE(ads.grant_now());
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(ads.closable());
  // Runs past the natural end of the video, where the countdown would otherwise pay a second time.
  run(5);
  EXPECT_FALSE(ads.grant_now());
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdsTest, NotReadyShowsNothingAndLoadsForFiveSeconds) {
  ads.set_ready(false);
  test::LogCapture log;
  // A miss is counted as a request and starts the load, but its callback is dropped, not kept for
  // later.
  ads.show_rewarded(counting());
  EXPECT_TRUE(log.contains("no rewarded video ready"));
  EXPECT_EQ(ads.rewarded_requested(), 1);
  EXPECT_EQ(ads.showing(), AdOverlay::None);
  run(4.9);
  EXPECT_FALSE(ads.rewarded_ready());
  ads.show_rewarded(counting());  // asking again does not restart the load
  // Five seconds from the first miss. Had the second request at 4.9 s restarted the load, it would
  // be ready only near 9.9 s.
  run(0.1 + kFrame);
  EXPECT_TRUE(ads.rewarded_ready());
  run(30);
  EXPECT_EQ(rewards, 0);  // the missed requests never pay
  EXPECT_EQ(ads.rewarded_requested(), 2);

  ads.show_rewarded(counting());
  run(3 + kFrame);
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdsTest, WithoutFillNothingEverLoads) {
  DesktopAds empty(false);
  int paid = 0;
  empty.show_interstitial();
  empty.show_rewarded([&] { ++paid; });
  // 1200 frames are 20 s, four times a normal load, so a slow load cannot pass for none.
  for (int i = 0; i < 60 * 20; ++i) empty.advance(kFrame);
  EXPECT_FALSE(empty.rewarded_ready());
  EXPECT_EQ(empty.showing(), AdOverlay::None);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(empty.interstitials_requested(), 1);
  EXPECT_EQ(empty.rewarded_requested(), 1);

  // A script turns fill on: the next miss loads.
  empty.set_fill(true);
  // Turning fill on loads nothing by itself; this missed request starts the 5 s load, and the 6 s
  // below cover it.
  empty.show_rewarded([&] { ++paid; });
  for (int i = 0; i < 60 * 6; ++i) empty.advance(kFrame);
  EXPECT_TRUE(empty.rewarded_ready());
}

TEST_F(AdsTest, TurningReadyOffStopsALoad) {
  ads.set_ready(false);
  ads.show_interstitial();  // starts a load
  run(2);
  // Given 2 s into the load. The 10 s that follow are well beyond the 3 s it had left, so the load
  // was dropped and not merely delayed.
  ads.set_ready(false);
  run(10);
  EXPECT_FALSE(ads.rewarded_ready());
}

TEST_F(AdsTest, RequestWhileShowingIsCountedAndIgnored) {
  int second = 0;
  ads.show_rewarded(counting());
  ads.show_rewarded([&] { ++second; });
  // Neither later request is queued: the first video keeps the panel and its own callback is the
  // one paid.
  ads.show_interstitial();
  EXPECT_EQ(ads.rewarded_requested(), 2);
  EXPECT_EQ(ads.interstitials_requested(), 1);
  EXPECT_EQ(ads.showing(), AdOverlay::Rewarded);
  run(3 + kFrame);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(second, 0);
}

TEST_F(AdsTest, AVideoClosedBeforeItsEndPaysNothing) {
  ads.show_rewarded(counting());
  run(2.5);
  // Only the interstitial has a lock; a rewarded video may be closed early, at the price of the
  // reward.
  EXPECT_TRUE(ads.closable()) << "the close control works at any time";
  EXPECT_TRUE(ads.close());
  run(5);
  EXPECT_EQ(rewards, 0);
  EXPECT_FALSE(ads.grant_now());
}

TEST_F(AdsTest, WithoutANetworkNoVideoIsReadyOrLoads) {
  test::FakeNet net;
  net.online = false;
  ads.set_reachability(&net);
  EXPECT_FALSE(ads.rewarded_ready());
  test::LogCapture log;
  ads.show_rewarded(counting());
  ads.show_interstitial();
  EXPECT_TRUE(log.contains("network is not reachable"));
  EXPECT_EQ(ads.showing(), AdOverlay::None);
  run(6);
  EXPECT_EQ(rewards, 0);
  net.online = true;
  // Ready at once, with no 5 s load: being offline only masks the readiness and does not use it
  // up.
  EXPECT_TRUE(ads.rewarded_ready());
}

// The panel on the real game: kept nodes on the top canvas, in front of the menu.
struct AdsOnTheMenu {
  ::test::GameWorld gw;
  int rewards = 0;
  AdsOnTheMenu() {
    // Stored before the menu loads, so the menu starts with a claim made at the game clock's
    // present moment.
    gw.store.set_string("lastClaimTime", gw.culture.format_general(gw.clock.utc_now()));
    EXPECT_TRUE(gw.load("MainMenu"));
    gw.step();
  }
  Node* root() { return gw.ads.panel_root(); }
  std::string text(const char* child) {
    Node* n = root()->find(child);
    return n && n->get_component<Text>() ? n->get_component<Text>()->text : "<none>";
  }
};

TEST(AdsPanel, IsKeptNodesOnTheTopCanvasShownOnlyWhileAnAdShows) {
  AdsOnTheMenu m;
  ASSERT_NE(m.root(), nullptr);
  EXPECT_TRUE(m.root()->is_descendant_of(&m.gw.w().kept_root()));
  EXPECT_FALSE(m.root()->active_self());
  ASSERT_NE(m.root()->get_component<Canvas>(), nullptr);
  EXPECT_EQ(m.root()->get_component<Canvas>()->sort_order, DesktopAds::kSortOrder);
  m.gw.ads.show_rewarded([&] { ++m.rewards; });
  m.gw.step();
  EXPECT_TRUE(m.root()->active_in_hierarchy());
  EXPECT_EQ(m.text("Panel/Mark"), "ADVERTISEMENT (placeholder)");
  // One frame has passed, and the 2.98 s left still round up to 3.
  EXPECT_EQ(m.text("Panel/Countdown"), "Reward in 3");
  // The panel hangs under the kept root, not the scene's, so replacing the scene must neither
  // remove it nor stop its countdown.
  m.gw.w().load_scene("SpaScene");
  m.gw.step(2);
  EXPECT_TRUE(m.root()->active_in_hierarchy()) << "the panel stays over a scene change";
  m.gw.run(3.1);
  EXPECT_EQ(m.rewards, 1);
  EXPECT_EQ(m.text("Panel/Countdown"), "Reward earned! Close to go on.");
  EXPECT_EQ(m.text("Panel/Close/Label"), "X");
}

TEST(AdsPanel, TakesEveryPressAndClosesFromItsButton) {
  AdsOnTheMenu m;
  m.gw.ads.show_interstitial();
  m.gw.step();
  auto* gear = m.gw.node("/Canvas/Settings/Gear");
  ASSERT_NE(gear, nullptr);
  m.gw.tap(*gear);  // under the panel: the backdrop takes it
  m.gw.run(0.5);
  // An opened gear would have scaled this button up within the half second just run.
  EXPECT_FALSE(m.gw.node("/Canvas/Settings/SoundBtn")->local_scale().x > 0.5f) << "the gear did not open";
  Node* close = m.gw.ads.close_button();
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(m.text("Panel/Close/Label"), "1") << "the interstitial's lock counts down on its button";
  m.gw.tap(*close);
  EXPECT_EQ(m.gw.ads.showing(), AdOverlay::Interstitial) << "locked for 1.5 s";
  // Together with the 0.5 s above this makes 1.7 s, past the 1.5 s lock. The tap made too early
  // neither closed the panel nor restarted the lock.
  m.gw.run(1.2);
  m.gw.tap(*close);
  EXPECT_EQ(m.gw.ads.showing(), AdOverlay::None);
  // showing() changes with the tap itself, while the nodes are checked after one more frame.
  m.gw.step();
  EXPECT_FALSE(m.root()->active_self());
}

// The panel's card is a large picture: it loads when an advertisement shows and goes when the
// panel closes, and comes back with the next one.
TEST(AdsPanel, TheCardPictureGoesWithThePanel) {
  // Hands out a texture for whatever picture is asked for, so a non-zero id in the catalog means
  // the card has been loaded. It is declared before the world that is given its address and so
  // outlives it.
  struct Loading final : eng::NullRenderer {
    eng::TextureId load_texture(std::string_view) override { return create_texture(1, 1); }
  } renderer;
  ::test::GameWorld gw(&renderer);
  gw.store.set_string("lastClaimTime", gw.culture.format_general(gw.clock.utc_now()));
  ASSERT_TRUE(gw.load("MainMenu"));
  gw.step();
  auto card_loaded = [&] { return gw.w().sprites().info(DesktopAds::kCardSprite).texture != 0; };
  EXPECT_FALSE(card_loaded());
  // The second round shows that a card once released is loaded again for the next advertisement.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    gw.ads.show_interstitial();
    gw.step();
    EXPECT_TRUE(card_loaded()) << "drawn while the advertisement shows";
    gw.run(1.6);
    gw.tap(*gw.ads.close_button());
    gw.step();
    EXPECT_EQ(gw.ads.showing(), AdOverlay::None);
    EXPECT_FALSE(card_loaded()) << "kept after the panel closed";
  }
}

TEST(AdsPanel, ClosingTheVideoEarlyFromItsButtonPaysNothing) {
  AdsOnTheMenu m;
  m.gw.ads.show_rewarded([&] { ++m.rewards; });
  m.gw.run(1);
  m.gw.tap(*m.gw.ads.close_button());
  // Runs to 5 s after the start, past the moment the video would have paid had closing it not
  // cancelled the reward.
  m.gw.run(4);
  EXPECT_EQ(m.rewards, 0);
  EXPECT_EQ(m.gw.ads.showing(), AdOverlay::None);
}

}  // namespace
}  // namespace eng
