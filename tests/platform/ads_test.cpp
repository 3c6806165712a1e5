// The placeholder advertisements: when each panel may close, that a rewarded video pays
// exactly once, what happens with no video ready, presses on the panel, and what it draws.
#include "engine/services/null_renderer.h"
#include "platform/desktop/desktop_ads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace eng {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr Vec2i kScreen{1080, 1920};

class AdsTest : public ::testing::Test {
 protected:
  // Runs frames of game time until `seconds` have passed.
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) ads.advance(kFrame);
  }
  std::function<void()> counting() {
    return [this] { ++rewards; };
  }
  Vec2 close_button_centre() const {
    const auto box = DesktopAds::layout(kScreen).close_button;
    return {box.x + box.w / 2, box.y + box.h / 2};
  }

  DesktopAds ads{true};
  int rewards = 0;
};

TEST_F(AdsTest, InterstitialClosesOnlyAfterItsLock) {
  ads.show_interstitial();
  EXPECT_EQ(ads.interstitials_requested(), 1);
  EXPECT_EQ(ads.showing(), AdOverlay::Interstitial);
  EXPECT_EQ(ads.countdown(), 2);
  run(1.4);
  EXPECT_FALSE(ads.closable());
  EXPECT_EQ(ads.countdown(), 1);
  EXPECT_FALSE(ads.close());
  EXPECT_TRUE(ads.handle_pointer_down(close_button_centre(), kScreen));  // taken, not closed
  EXPECT_EQ(ads.showing(), AdOverlay::Interstitial);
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
  EXPECT_FALSE(ads.closable());
  EXPECT_FALSE(ads.close());
  run(0.1 + kFrame);
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(ads.reward_granted());
  run(10);
  EXPECT_FALSE(ads.grant_now());
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(ads.close());
  run(10);
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdsTest, OneLongFramePaysOnce) {
  ads.show_rewarded(counting());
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
  run(5);
  EXPECT_FALSE(ads.grant_now());
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdsTest, NotReadyShowsNothingAndLoadsForFiveSeconds) {
  ads.set_ready(false);
  test::LogCapture log;
  ads.show_rewarded(counting());
  EXPECT_TRUE(log.contains("no rewarded video ready"));
  EXPECT_EQ(ads.rewarded_requested(), 1);
  EXPECT_EQ(ads.showing(), AdOverlay::None);
  run(4.9);
  EXPECT_FALSE(ads.rewarded_ready());
  ads.show_rewarded(counting());  // asking again does not restart the load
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
  for (int i = 0; i < 60 * 20; ++i) empty.advance(kFrame);
  EXPECT_FALSE(empty.rewarded_ready());
  EXPECT_EQ(empty.showing(), AdOverlay::None);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(empty.interstitials_requested(), 1);
  EXPECT_EQ(empty.rewarded_requested(), 1);

  // A script turns fill on: the next miss loads.
  empty.set_fill(true);
  empty.show_rewarded([&] { ++paid; });
  for (int i = 0; i < 60 * 6; ++i) empty.advance(kFrame);
  EXPECT_TRUE(empty.rewarded_ready());
}

TEST_F(AdsTest, TurningReadyOffStopsALoad) {
  ads.set_ready(false);
  ads.show_interstitial();  // starts a load
  run(2);
  ads.set_ready(false);
  run(10);
  EXPECT_FALSE(ads.rewarded_ready());
}

TEST_F(AdsTest, RequestWhileShowingIsCountedAndIgnored) {
  int second = 0;
  ads.show_rewarded(counting());
  ads.show_rewarded([&] { ++second; });
  ads.show_interstitial();
  EXPECT_EQ(ads.rewarded_requested(), 2);
  EXPECT_EQ(ads.interstitials_requested(), 1);
  EXPECT_EQ(ads.showing(), AdOverlay::Rewarded);
  run(3 + kFrame);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(second, 0);
}

TEST_F(AdsTest, PanelTakesEveryPressAndClosesFromItsButton) {
  EXPECT_FALSE(ads.handle_pointer_down(close_button_centre(), kScreen));  // nothing showing
  ads.show_interstitial();
  run(2);
  EXPECT_TRUE(ads.handle_pointer_down({540, 960}, kScreen));  // the panel's middle
  EXPECT_TRUE(ads.handle_pointer_down({5, 5}, kScreen));      // the dimmed edge
  EXPECT_EQ(ads.showing(), AdOverlay::Interstitial);
  EXPECT_TRUE(ads.handle_pointer_down(close_button_centre(), kScreen));
  EXPECT_EQ(ads.showing(), AdOverlay::None);
}

TEST(AdsLayout, CloseButtonSitsInsideThePanelOnAnyScreen) {
  for (Vec2i screen : {Vec2i{1080, 1920}, Vec2i{1920, 1080}, Vec2i{320, 240}, Vec2i{100, 100}}) {
    const auto at = DesktopAds::layout(screen);
    const auto& p = at.panel;
    const auto& b = at.close_button;
    EXPECT_GE(b.x, p.x);
    EXPECT_GE(b.y, p.y);
    EXPECT_LE(b.x + b.w, p.x + p.w);
    EXPECT_LE(b.y + b.h, p.y + p.h);
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x + p.w, screen.x);
  }
}

// Keeps what is drawn, for checking the panel's content.
class RecordingRenderer final : public NullRenderer {
 public:
  RecordingRenderer() { screen = kScreen; }
  void draw_quad(TextureId tex, const Vec2[4], const Vec2[4], Color) override { quads.push_back(tex); }
  void draw_text(const TextDraw& text) override { texts.emplace_back(text.text); }

  bool wrote(const std::string& part) const {
    for (const auto& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  void clear() { quads.clear(), texts.clear(); }

  std::vector<TextureId> quads;
  std::vector<std::string> texts;
};

TEST_F(AdsTest, DrawsAMarkedPanelWithCountdownThenCloseButton) {
  RecordingRenderer renderer;
  ads.draw(renderer, kScreen);
  EXPECT_TRUE(renderer.quads.empty() && renderer.texts.empty());  // nothing showing

  ads.show_rewarded(counting());
  ads.draw(renderer, kScreen);
  EXPECT_TRUE(renderer.wrote("ADVERTISEMENT (placeholder)"));
  EXPECT_TRUE(renderer.wrote("Reward in 3"));
  EXPECT_FALSE(renderer.wrote("X"));
  ASSERT_FALSE(renderer.quads.empty());
  for (TextureId tex : renderer.quads) EXPECT_EQ(tex, 1);

  run(3 + kFrame);
  renderer.clear();
  ads.draw(renderer, kScreen);
  EXPECT_TRUE(renderer.wrote("ADVERTISEMENT (placeholder)"));
  EXPECT_TRUE(renderer.wrote("Reward earned"));
  EXPECT_TRUE(std::find(renderer.texts.begin(), renderer.texts.end(), "X") != renderer.texts.end());
  EXPECT_EQ(renderer.textures_made, 1);  // made once, kept
}

}  // namespace
}  // namespace eng
