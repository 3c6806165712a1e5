// Start-up and scene flow on the real built scenes: the splash and loading bars and their
// timings, the interstitial rule across loading screens, the run-wide managers, popups and
// exit, and loading screens whose destination cannot be loaded.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/tween/named_tweens.h"
#include "game/audio/sound_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/scene_flow.h"
#include "tests/support/files.h"
#include "tests/support/game_world.h"

namespace {

using salon::GameManager;
using salon::SoundManager;

constexpr double kFrame = test::GameWorld::kFrame;

// Keeps the first n segments of a bar (the built scenes have five).
void keep_segments(std::vector<eng::Ref<eng::Node>>& slider, size_t n) {
  ASSERT_LE(n, slider.size());
  slider.resize(n);
}

int count_plays(const test::GameWorld& gw, std::string_view clip) {
  int n = 0;
  for (auto& p : gw.audio.plays()) n += p.clip == clip;
  return n;
}

// ---- splash ---------------------------------------------------------------------------------

struct SplashCase {
  size_t segments;
};

class SplashTiming : public ::testing::TestWithParam<SplashCase> {};

// 0.1 s, then one segment a second, Ads at the end, "MainMenu" 0.2 s later.
TEST_P(SplashTiming, GrowsOneSegmentASecondThenGoesToTheMenu) {
  const size_t n = GetParam().segments;
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("Splash"));
  auto* splash = gw.get<salon::Splash>("/Canvas");
  ASSERT_NE(splash, nullptr);
  keep_segments(splash->Slider, n);
  eng::Node* ads = splash->Ads.get();
  ASSERT_NE(ads, nullptr);
  EXPECT_FALSE(ads->active_self());

  const double ads_at = 0.1 + n * 1.0;
  for (size_t k = 0; k < n; ++k) {
    // Segment k starts growing at 0.1 + (k + 1) s (the last one is still growing when the
    // menu loads).
    const double starts = 0.1 + (k + 1) * 1.0;
    gw.run(starts - 2 * kFrame - gw.w().time());
    ASSERT_EQ(gw.scene(), "Splash") << "left before segment " << k << " grew";
    EXPECT_NEAR(splash->Slider[k]->local_scale().x, 0.2f, 1e-4) << "segment " << k << " grew early";
    EXPECT_FALSE(ads->active_self());
    gw.run(starts + 0.1 - gw.w().time());
    ASSERT_EQ(gw.scene(), "Splash");
    EXPECT_GT(splash->Slider[k]->local_scale().x, 0.5f) << "segment " << k << " is not growing";
    if (k > 0) EXPECT_NEAR(splash->Slider[k - 1]->local_scale().x, 1.0f, 1e-4) << "segment " << k - 1;
  }
  // Ads shows as the last segment starts to grow.
  gw.run(ads_at - 2 * kFrame - gw.w().time());
  if (n == 0) EXPECT_FALSE(ads->active_self());
  gw.run(ads_at + 2 * kFrame - gw.w().time());
  ASSERT_EQ(gw.scene(), "Splash");
  EXPECT_TRUE(ads->active_self());

  const double total = 0.1 + n * 1.0 + 0.2;
  gw.run(total - 2 * kFrame - gw.w().time());
  EXPECT_EQ(gw.scene(), "Splash");
  gw.run(total + 2 * kFrame - gw.w().time());
  EXPECT_EQ(gw.scene(), "MainMenu");
  EXPECT_EQ(gw.ads.interstitials_requested(), 0) << "the splash loads the menu directly";
}

INSTANTIATE_TEST_SUITE_P(Segments, SplashTiming, ::testing::Values(SplashCase{0}, SplashCase{2}, SplashCase{3}, SplashCase{5}),
                         [](const auto& info) { return std::to_string(info.param.segments) + "_segments"; });

// ---- loading screen -------------------------------------------------------------------------

struct LoadingCase {
  size_t segments;
  bool ad;
};

class LoadingTiming : public ::testing::TestWithParam<LoadingCase> {};

// 0.1 s, a segment each half second, the destination 0.2 s after the last; with an ad due and
// three or more segments, one interstitial 1.6 s in, when the notice goes.
TEST_P(LoadingTiming, GrowsHalfASecondASegmentAndShowsTheAdAfterTheThird) {
  const auto [n, ad] = GetParam();
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("MainMenu"));
  GameManager* gm = gw.w().single<GameManager>();
  ASSERT_NE(gm, nullptr);
  gm->LoadSceneName = "MainMenu";
  gm->isLoadAd = ad;
  const double t0 = gw.w().time();
  ASSERT_TRUE(gw.load("Loading"));
  auto* loading = gw.get<salon::Loading>("/Canvas");
  ASSERT_NE(loading, nullptr);
  keep_segments(loading->Slider, n);
  eng::Node* notice = loading->LoadinAd.get();
  ASSERT_NE(notice, nullptr);
  gw.step();
  EXPECT_EQ(notice->active_self(), ad) << "the notice shows from the start exactly when an ad is due";

  const bool shows_ad = ad && n >= 3;
  const double ad_at = t0 + 1.6;
  if (n >= 3) {
    gw.run(ad_at - 2 * kFrame - gw.w().time());
    ASSERT_EQ(gw.scene(), "Loading");
    EXPECT_EQ(gw.ads.interstitials_requested(), 0);
    EXPECT_EQ(notice->active_self(), ad);
    gw.run(ad_at + 2 * kFrame - gw.w().time());
    ASSERT_EQ(gw.scene(), "Loading");
  }
  EXPECT_EQ(gw.ads.interstitials_requested(), shows_ad ? 1 : 0);
  EXPECT_EQ(gw.logged("Load Inter Ad"), shows_ad);
  if (shows_ad) EXPECT_FALSE(notice->active_self());

  const double total = t0 + 0.1 + n * 0.5 + 0.2;
  gw.run(total - 2 * kFrame - gw.w().time());
  EXPECT_EQ(gw.scene(), "Loading");
  gw.run(total + 2 * kFrame - gw.w().time());
  if (shows_ad) {
    // The next scene waits behind the advertisement and starts once it has closed.
    gw.run(2);
    EXPECT_EQ(gw.scene(), "Loading") << "the advertisement still covers the game";
    ASSERT_TRUE(gw.ads.close());
    gw.step(2);
  }
  EXPECT_EQ(gw.scene(), "MainMenu");
  EXPECT_EQ(gw.ads.interstitials_requested(), shows_ad ? 1 : 0) << "one interstitial per screen at most";
  EXPECT_EQ(gm->isLoadAd, ad && n < 3) << "a short screen leaves the ad for the next one";
}

INSTANTIATE_TEST_SUITE_P(Segments, LoadingTiming,
                         ::testing::Values(LoadingCase{0, true}, LoadingCase{2, true}, LoadingCase{3, true},
                                           LoadingCase{5, true}, LoadingCase{5, false}),
                         [](const auto& info) {
                           return std::to_string(info.param.segments) + (info.param.ad ? "_segments_with_ad" : "_segments_no_ad");
                         });

// Steps until the loading screen is loaded and trims its bar before it starts.
void enter_loading_with(test::GameWorld& gw, size_t segments) {
  ASSERT_TRUE(gw.run_until([&] { return gw.scene() == "Loading"; }, 1));
  auto* loading = gw.get<salon::Loading>("/Canvas");
  ASSERT_NE(loading, nullptr);
  keep_segments(loading->Slider, segments);
}

TEST(LoadingAd, AShortScreenPassesTheAdToTheNextEvenWithoutAnAdRequest) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("MainMenu"));
  auto* go = gw.get<salon::GotoScene>("/Canvas");
  ASSERT_NE(go, nullptr);

  go->LoadSceneWithAd("MainMenu");
  enter_loading_with(gw, 2);
  ASSERT_TRUE(gw.run_until([&] { return gw.scene() == "MainMenu"; }, 3));
  EXPECT_EQ(gw.ads.interstitials_requested(), 0);
  EXPECT_TRUE(gw.w().single<GameManager>()->isLoadAd);

  gw.get<salon::GotoScene>("/Canvas")->LoadScene("MainMenu");
  enter_loading_with(gw, 3);
  eng::Node* notice = gw.get<salon::Loading>("/Canvas")->LoadinAd.get();
  gw.step();
  EXPECT_TRUE(notice->active_self()) << "the ad left over is due on this screen";
  ASSERT_TRUE(gw.run_until([&] { return gw.ads.closable(); }, 4));
  gw.ads.close();
  ASSERT_TRUE(gw.run_until([&] { return gw.scene() == "MainMenu"; }, 1));
  EXPECT_EQ(gw.ads.interstitials_requested(), 1);
  EXPECT_FALSE(gw.w().single<GameManager>()->isLoadAd);
}

// ---- the run-wide managers ------------------------------------------------------------------

class RunWideCopies : public ::testing::TestWithParam<const char*> {};

// Re-entering a scene that carries the managers keeps the first copies and their state.
TEST_P(RunWideCopies, ReenteringTheSceneKeepsTheFirstManagers) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load(GetParam()));
  gw.step();
  GameManager* gm = gw.w().single<GameManager>();
  SoundManager* sm = gw.w().single<SoundManager>();
  ASSERT_NE(gm, nullptr);
  ASSERT_NE(sm, nullptr);
  gm->LoadSceneName = "SpaScene";
  gm->isLoadAd = true;
  eng::Node* exit_popup = gm->Popups.at(3).get();

  gw.w().load_scene(GetParam());
  gw.step();
  EXPECT_EQ(gw.scene(), GetParam());
  EXPECT_EQ(gw.w().single<GameManager>(), gm);
  EXPECT_EQ(gw.w().single<SoundManager>(), sm);
  EXPECT_EQ(gm->LoadSceneName, "SpaScene");
  EXPECT_TRUE(gm->isLoadAd);
  EXPECT_EQ(gw.w().find_all<GameManager>().size(), 1u) << "the second copy removes its node at once";
  EXPECT_EQ(gw.w().find_all<SoundManager>().size(), 1u);
  EXPECT_EQ(gm->Popups.at(3).get(), exit_popup) << "the popups live with the first manager";
  EXPECT_EQ(count_plays(gw, "music"), 1) << "the copy's music never starts";
}

INSTANTIATE_TEST_SUITE_P(Scenes, RunWideCopies, ::testing::Values("Splash", "MainMenu"));

// Two games in one process: each world keeps its own managers, and one world's scene change
// (which destroys the later copies it brings) leaves the other's alone.
TEST(RunWideManagers, TwoWorldsSideBySideKeepTheirOwnManagers) {
  test::GameWorld a;
  test::GameWorld b;
  ASSERT_TRUE(a.load("Splash"));
  ASSERT_TRUE(b.load("MainMenu"));
  a.step();
  b.step();
  GameManager* gm_a = a.w().single<GameManager>();
  GameManager* gm_b = b.w().single<GameManager>();
  ASSERT_NE(gm_a, nullptr);
  ASSERT_NE(gm_b, nullptr);
  EXPECT_NE(gm_a, gm_b);
  EXPECT_EQ(gm_b, b.get<GameManager>("/GameManager"));
  EXPECT_NE(a.w().single<SoundManager>(), b.w().single<SoundManager>());

  a.w().load_scene("MainMenu");  // brings a second copy into world a, which removes itself
  a.step();
  a.step();
  EXPECT_EQ(a.w().single<GameManager>(), gm_a);
  EXPECT_EQ(a.w().find_all<GameManager>().size(), 1u);
  EXPECT_EQ(b.w().single<GameManager>(), gm_b) << "world b's manager is untouched";
  EXPECT_EQ(b.w().find_all<GameManager>().size(), 1u);
  const int a_spins = a.store.get_int("SpinChance");
  b.w().single<GameManager>()->SpinChance(3);
  EXPECT_EQ(b.store.get_int("SpinChance"), 3);
  EXPECT_EQ(a.store.get_int("SpinChance"), a_spins) << "world a's store is its own";
}

TEST(RunWideManagers, TheSplashHandsItsManagersToTheMenu) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("Splash"));
  GameManager* gm = gw.w().single<GameManager>();
  ASSERT_TRUE(gw.run_until([&] { return gw.scene() == "MainMenu"; }, 10));
  gw.step();
  EXPECT_EQ(gw.w().single<GameManager>(), gm);
  EXPECT_TRUE(gm->Popups.at(3)) << "popups belong to the manager's kept tree";
}

TEST(GameManagerSpinChance, LivesInTheStoreOnly) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("MainMenu"));
  GameManager* gm = gw.w().single<GameManager>();
  EXPECT_EQ(gm->SpinChance(), 0);
  gm->SpinChance(gm->SpinChance() + 1);
  EXPECT_EQ(gw.store.get_int("SpinChance"), 1);
  gw.store.set_int("SpinChance", 4);
  EXPECT_EQ(gm->SpinChance(), 4) << "read afresh, never kept";
}

// ---- popups and exit ------------------------------------------------------------------------

struct PopupCase {
  const char* scene;
  int popup;
  int interstitials;
};

class OpenPopup : public ::testing::TestWithParam<PopupCase> {};

TEST_P(OpenPopup, ShowsThePopupWithItsOpenTweenAndBothCues) {
  const auto [scene, index, interstitials] = GetParam();
  test::GameWorld gw;
  ASSERT_TRUE(gw.load(scene));
  gw.step();
  GameManager* gm = gw.w().single<GameManager>();
  eng::Node* popup = gm->Popups.at(index).get();
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->active_in_hierarchy());

  for (int round = 1; round <= 2; ++round) {  // opening an open popup restarts it
    gm->OpenPopup(index);
    EXPECT_TRUE(popup->active_in_hierarchy());
    auto* open = popup->child(0)->get_component<eng::NamedTweens>();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->is_playing("Open"));
    EXPECT_EQ(gw.w().single<SoundManager>()->cues_played().size(), 2u * round);
    gw.step();
  }
  EXPECT_EQ(gw.w().single<SoundManager>()->cues_played(), (std::vector<int>{0, 4, 0, 4}));
  EXPECT_EQ(gw.ads.interstitials_requested(), interstitials);
}

INSTANTIATE_TEST_SUITE_P(Popups, OpenPopup,
                         ::testing::Values(PopupCase{"MainMenu", 3, 2}, PopupCase{"Splash", 3, 0},
                                           PopupCase{"MainMenu", 0, 0}, PopupCase{"MainMenu", 1, 0},
                                           PopupCase{"MainMenu", 2, 0}),
                         [](const auto& info) {
                           return std::string(info.param.scene) + "_popup" + std::to_string(info.param.popup);
                         });

// In the menu the exit popup comes with an interstitial, which covers it until it is closed.
void close_interstitial(test::GameWorld& gw) {
  if (gw.ads.showing() != eng::AdOverlay::Interstitial) return;
  gw.run(eng::DesktopAds::kInterstitialLock);
  ASSERT_TRUE(gw.ads.close());
  gw.step();
}

// Each popup's close button (and the exit popup's "No") hides it again, with a click.
TEST(Popups, CloseButtonsHideTheirPopup) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("MainMenu"));
  gw.step();
  GameManager* gm = gw.w().single<GameManager>();
  const std::vector<std::string> closers = {"/GameManager/Popup0/Panel/Close", "/GameManager/Popup1/Panel/Ok",
                                            "/GameManager/Popup2/Panel/Close", "/GameManager/Popup3/Panel/No"};
  for (int i = 0; i < 4; ++i) {
    gm->OpenPopup(i);
    gw.run(0.5);  // the "Open" tween has settled
    close_interstitial(gw);
    eng::Node* closer = gw.node(closers[i]);
    ASSERT_NE(closer, nullptr) << closers[i];
    const size_t cues = gw.w().single<SoundManager>()->cues_played().size();
    gw.tap(*closer);
    EXPECT_EQ(gw.w().single<SoundManager>()->cues_played().size(), cues + 1) << closers[i] << " gives its click";
    gw.run(0.3);
    EXPECT_FALSE(gm->Popups[i]->active_self()) << closers[i];
  }
  EXPECT_EQ(gw.scene(), "MainMenu");
  EXPECT_FALSE(gw.w().quit_requested());
}

TEST(Exit, InTheMenuQuitsWithOneClick) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("MainMenu"));
  gw.step();
  gw.w().single<GameManager>()->OpenPopup(3);
  gw.run(0.5);
  close_interstitial(gw);
  gw.tap(*gw.node("/GameManager/Popup3/Panel/Yes"));
  EXPECT_TRUE(gw.w().quit_requested());
  EXPECT_EQ(gw.scene(), "MainMenu");
  EXPECT_EQ(gw.w().single<SoundManager>()->cues_played(), (std::vector<int>{0, 4, 0}));
}

// Outside the menu: back to it through the loading screen, with an ad. The plain click and
// GotoScene's own click come together; the second is dropped while the first plays.
TEST(Exit, ElsewhereGoesBackToTheMenuThroughLoadingWithAnAd) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("Splash"));
  gw.step();
  GameManager* gm = gw.w().single<GameManager>();
  gm->Exit();
  EXPECT_EQ(gm->LoadSceneName, "MainMenu");
  EXPECT_TRUE(gm->isLoadAd);
  gw.step();
  EXPECT_EQ(gw.scene(), "Loading");
  EXPECT_FALSE(gw.w().quit_requested());
  EXPECT_EQ(gw.w().single<SoundManager>()->cues_played(), std::vector<int>{0});
  ASSERT_TRUE(gw.run_until([&] { return gw.ads.closable(); }, 4));
  gw.ads.close();
  ASSERT_TRUE(gw.run_until([&] { return gw.scene() == "MainMenu"; }, 1));
  EXPECT_EQ(gw.ads.interstitials_requested(), 1);
}

// ---- destinations that cannot be loaded -----------------------------------------------------

class LoadingDestination : public ::testing::TestWithParam<const char*> {};

TEST_P(LoadingDestination, IsLoggedAndTheMenuLoadsInstead) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("MainMenu"));
  gw.step();
  gw.get<salon::GotoScene>("/Canvas")->LoadScene(GetParam());
  ASSERT_TRUE(gw.run_until([&] { return gw.scene() == "Loading"; }, 1));
  const double loading_lasts = 0.1 + 5 * 0.5 + 0.2;
  gw.run(loading_lasts + 2 * kFrame);
  EXPECT_EQ(gw.scene(), "MainMenu");
  EXPECT_TRUE(gw.logged(fmt::format("\"{}\" is not a scene to go to", GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Names, LoadingDestination, ::testing::Values("", "NoSuchScene", "Loading"),
                         [](const auto& info) {
                           const std::string s = info.param;
                           return s.empty() ? std::string("empty") : s;
                         });

// A scene of the index whose file does not load: the world keeps the loading screen, which
// then goes to the menu.
TEST(LoadingFallback, AFileThatDoesNotLoadFallsBackToTheMenu) {
  test::TempDir dir;
  const auto assets = dir.path() / "assets";
  std::filesystem::create_directories(assets / "scenes");
  std::filesystem::copy(test::built_assets() / "prefabs", assets / "prefabs");
  for (const char* s : {"MainMenu", "Loading"})
    std::filesystem::copy_file(test::built_assets() / "scenes" / (std::string(s) + ".json"),
                               assets / "scenes" / (std::string(s) + ".json"));
  std::ofstream(assets / "scenes" / "index.json") << R"({"scenes": ["MainMenu", "Loading", "Damaged"]})";
  std::ofstream(assets / "scenes" / "Damaged.json") << R"({"name": "Damaged", "nodes": [{"name": )";

  test::GameWorld gw;
  eng::WorldConfig config;
  config.assets_dir = assets;
  gw.world = std::make_unique<eng::World>(gw.w().services(), gw.registry, config);
  ASSERT_TRUE(gw.load("MainMenu"));
  gw.step();
  gw.w().single<GameManager>()->LoadSceneName = "Damaged";
  ASSERT_TRUE(gw.load("Loading"));
  gw.run(0.1 + 5 * 0.5 + 0.2 + 4 * kFrame);
  EXPECT_EQ(gw.scene(), "MainMenu");
  EXPECT_TRUE(gw.logged("\"Damaged\" did not load"));
}

}  // namespace
