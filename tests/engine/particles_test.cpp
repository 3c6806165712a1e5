// ParticleEffect: bursts, streams and their end, stop letting live particles finish, the
// fixed pool under a heavy stream, copies, motion under gravity with the world's Random, and
// the quads it draws in node and world space.
#include "engine/services/null_renderer.h"
#include "engine/ui/particle_effect.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/camera.h"
#include "tests/support/ui_world.h"

namespace {

using eng::Node;
using eng::ParticleEffect;
using eng::Vec2;

// Keeps the quads of the last frame drawn.
class QuadRecorder final : public eng::NullRenderer {
 public:
  struct Quad {
    Vec2 corners[4];
    eng::Color color;
  };
  std::vector<Quad> quads;
  eng::TextureId load_texture(std::string_view) override { return 1; }  // every sprite draws
  void begin_frame(eng::Color) override { quads.clear(); }
  void draw_quad(eng::TextureId, const Vec2 c[4], const Vec2[4], eng::Color color) override {
    quads.push_back({{c[0], c[1], c[2], c[3]}, color});
  }
};

// Always the middle of the range: every particle flies straight along direction at the mean
// speed, and starts at the centre.
class MiddleRandom final : public eng::Random {
 public:
  int range_int(int lo, int hi) override { return lo + (hi - lo) / 2; }
  float range_float(float lo, float hi) override { return (lo + hi) / 2; }
  eng::Color color() override { return {}; }
  std::function<double()> seeded_doubles(int) override {
    return [] { return 0.5; };
  }
};

class ParticlesTest : public ::testing::Test {
 protected:
  ParticleEffect& effect(const char* fields) {
    ew.build(std::string(R"([{"name": "Fx", "components": [{"type": "ParticleEffect", )") + fields + "}]}]");
    return *ew.find("Fx")->get_component<ParticleEffect>();
  }
  test::UiWorld ew;
};

TEST_F(ParticlesTest, ABurstEmitsItsCountAndEndsWithItsLifetime) {
  auto& fx = effect(R"("burst": 10, "lifetime": 0.5, "duration": 0.1)");
  EXPECT_TRUE(fx.is_playing());  // play_on_enable is on by default
  EXPECT_EQ(fx.live_count(), 10u);
  ew.step(6);  // emission ends after 0.1 s, the particles live on
  EXPECT_FALSE(fx.is_emitting());
  EXPECT_TRUE(fx.is_playing());
  EXPECT_EQ(fx.live_count(), 10u);
  ew.step(23);
  EXPECT_EQ(fx.live_count(), 10u);
  ew.step(1);  // 0.5 s: their life is over
  EXPECT_EQ(fx.live_count(), 0u);
  EXPECT_FALSE(fx.is_playing());
  fx.play();  // plays again from the start
  EXPECT_EQ(fx.live_count(), 10u);
}

TEST_F(ParticlesTest, StopEndsALoopingStreamAndLetsTheLiveParticlesFinish) {
  auto& fx = effect(R"("burst": 0, "rate": 60, "looping": true, "duration": 0.25, "lifetime": 0.5)");
  ew.step(60);
  EXPECT_TRUE(fx.is_emitting());
  EXPECT_NEAR(static_cast<double>(fx.live_count()), 30.0, 1.0);  // 60 per second living 0.5 s
  fx.stop();
  EXPECT_TRUE(fx.is_playing());
  ew.step(29);
  EXPECT_GT(fx.live_count(), 0u);
  ew.step(1);
  EXPECT_EQ(fx.live_count(), 0u);
  EXPECT_FALSE(fx.is_playing());
}

TEST_F(ParticlesTest, PlayWhilePlayingKeepsItRunningAndHidingClearsIt) {
  auto& fx = effect(R"("burst": 8, "lifetime": 2, "duration": 1)");
  ew.step(30);
  fx.play();
  EXPECT_EQ(fx.live_count(), 8u);  // no second burst
  ew.find("Fx")->set_active(false);
  EXPECT_FALSE(fx.is_playing());
  EXPECT_EQ(fx.live_count(), 0u);
  ew.find("Fx")->set_active(true);  // play_on_enable: a fresh burst
  EXPECT_EQ(fx.live_count(), 8u);
  fx.clear();
  EXPECT_EQ(fx.live_count(), 0u);
}

TEST_F(ParticlesTest, AHeavyStreamStaysInsideItsPoolFrameAfterFrame) {
  auto& fx = effect(R"("burst": 100, "rate": 5000, "looping": true, "lifetime": 3, "max_particles": 32)");
  EXPECT_EQ(fx.capacity(), 32u);
  EXPECT_EQ(fx.live_count(), 32u);  // a full pool emits nothing more
  for (int i = 0; i < 600; ++i) {
    ew.step();
    ASSERT_EQ(fx.capacity(), 32u);
    ASSERT_LE(fx.live_count(), 32u);
  }
  EXPECT_EQ(fx.live_count(), 32u);  // dead ones are replaced as the stream goes on
}

TEST_F(ParticlesTest, ACopyOfTheNodeCopiesTheEffectAndPlaysOnItsOwn) {
  auto& fx = effect(R"("burst": 5, "lifetime": 0.4, "color_end": "#ff000080", "gravity": [0, -50],
                       "play_on_enable": false, "sprite": "sparkle", "max_particles": 20)");
  EXPECT_FALSE(fx.is_playing());
  Node* copy = ew.w().instantiate(*ew.find("Fx"));
  auto* cf = copy->get_component<ParticleEffect>();
  ASSERT_NE(cf, nullptr);
  EXPECT_EQ(cf->burst, 5);
  EXPECT_EQ(cf->lifetime, 0.4f);
  EXPECT_EQ(cf->color_end, (eng::Color{1, 0, 0, 128.0f / 255.0f}));
  EXPECT_EQ(cf->gravity, (Vec2{0, -50}));
  EXPECT_EQ(cf->sprite.name, "sparkle");
  EXPECT_FALSE(cf->play_on_enable);
  cf->play();
  EXPECT_EQ(cf->live_count(), 5u);
  EXPECT_EQ(cf->capacity(), 20u);
  EXPECT_FALSE(fx.is_playing());  // the original is left alone
}

// Draws particles under a camera of orthographic size 5 (192 px per unit), with a Random
// service that always gives the middle of the range.
class ParticleDrawTest : public ::testing::Test {
 protected:
  ParticleDrawTest() : ew(services()) { ew.add_camera(); }
  eng::Services services() {
    eng::Services s;
    s.renderer = &renderer;
    s.random = &random;
    return s;
  }
  // One particle 1 unit wide going up at 1 unit per second, shrinking to half and fading to
  // transparent red over its one-second life, from a node at x = 1.
  ParticleEffect& build(const char* extra = "") {
    ew.build(std::string(R"([{"name": "Fx", "position": [1, 0], "components": [{"type": "ParticleEffect", "burst": 1,
      "direction": 90, "spread": 0, "speed_min": 1, "speed_max": 1, "lifetime": 1, "duration": 0.1,
      "size_start": 1, "size_end": 0.5, "color_start": [1, 1, 1, 1], "color_end": [1, 0, 0, 0])") + extra + "}]}]");
    return *ew.find("Fx")->get_component<ParticleEffect>();
  }
  Vec2 centre() const {
    const auto& q = renderer.quads.at(0);
    return (q.corners[0] + q.corners[2]) * 0.5f;
  }
  float width() const { return renderer.quads.at(0).corners[1].x - renderer.quads.at(0).corners[0].x; }

  QuadRecorder renderer;
  MiddleRandom random;
  test::UiWorld ew;
};

TEST_F(ParticleDrawTest, QuadsShrinkAndTakeTheEndColourOverTheirLife) {
  build();
  ew.step(30);  // half its life: 0.5 units up, size 0.75
  ASSERT_EQ(renderer.quads.size(), 1u);
  EXPECT_NEAR(centre().x, 540 + 192, 1e-2);
  EXPECT_NEAR(centre().y, 960 + 96, 1e-2);
  EXPECT_NEAR(width(), 0.75f * 192, 1e-2);
  const eng::Color c = renderer.quads[0].color;
  EXPECT_NEAR(c.g, 0.5f, 1e-4f);
  EXPECT_NEAR(c.a, 0.5f, 1e-4f);
  ew.step(30);
  EXPECT_TRUE(renderer.quads.empty());
}

TEST_F(ParticleDrawTest, DirectionSpreadAndSpeedComeFromTheRandomServiceAndGravityPulls) {
  // The middle of a 90 degree spread around 0 is straight right, at the mean speed 2.
  build(R"(, "direction": 0, "spread": 90, "speed_min": 1, "speed_max": 3, "gravity": [0, -2])");
  ew.step(30);  // x = 2 t = 1, y = -t^2 = -0.25 (stepped: close to)
  EXPECT_NEAR(centre().x, 540 + 2 * 192, 0.5);
  EXPECT_NEAR(centre().y, 960 - 0.25 * 192, 2.0);
}

TEST_F(ParticleDrawTest, NodeSpaceParticlesFollowTheNodeAndWorldSpaceOnesStay) {
  ParticleEffect& fx = build();
  ew.step();
  ew.find("Fx")->set_local_position({3, 0, 0});
  ew.step();
  EXPECT_NEAR(centre().x, 540 + 3 * 192, 1e-2);

  fx.stop();
  fx.clear();
  fx.world_space = true;
  fx.play();
  ew.step();
  ew.find("Fx")->set_local_position({-2, 0, 0});
  ew.step();
  EXPECT_NEAR(centre().x, 540 + 3 * 192, 1e-2);  // where it was emitted
}

TEST_F(ParticleDrawTest, ScalingTheNodeScalesTheEffect) {
  build();
  ew.find("Fx")->set_local_scale({2, 2, 1});
  ew.step(30);
  EXPECT_NEAR(width(), 2 * 0.75f * 192, 1e-2);
  EXPECT_NEAR(centre().y, 960 + 2 * 96, 1e-2);
}

}  // namespace
