// ClipRect: what it cuts from the drawing (the renderer's cut before each graphic below it,
// nested cuts, nothing drawn when nothing shows) and from the pointer (no hit on what is cut
// away), and that switching it on and off is seen at once.
#include "engine/ui/clip_rect.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/input/input.h"
#include "engine/services/null_renderer.h"
#include "tests/support/ui_world.h"

namespace {

using eng::RectF;
using eng::Vec2;

// Records the quads drawn (their centre on screen) with the cut each was drawn under.
class CutRecorder final : public eng::NullRenderer {
 public:
  struct Quad {
    Vec2 centre;
    std::optional<RectF> clip;
  };
  void draw_quad(eng::TextureId, const Vec2 c[4], const Vec2[4], eng::Color) override {
    quads.push_back({(c[0] + c[2]) * 0.5f, clip});
  }
  void set_clip(const RectF* box) override {
    clip.reset();
    if (box) clip = *box;
  }
  void begin_frame(eng::Color) override { quads.clear(), clip.reset(); }
  // The quad drawn with its centre at x (screen pixels), if any.
  const Quad* at_x(float x) const {
    for (const Quad& q : quads)
      if (std::abs(q.centre.x - x) < 0.5f) return &q;
    return nullptr;
  }
  std::vector<Quad> quads;
  std::optional<RectF> clip;
};

eng::Services drawing(eng::Renderer& r) {
  eng::Services s;
  s.renderer = &r;
  return s;
}

::testing::AssertionResult same(const std::optional<RectF>& seen, RectF want) {
  if (!seen) return ::testing::AssertionFailure() << "drawn without a cut";
  if (std::abs(seen->x - want.x) > 0.01f || std::abs(seen->y - want.y) > 0.01f || std::abs(seen->w - want.w) > 0.01f ||
      std::abs(seen->h - want.h) > 0.01f)
    return ::testing::AssertionFailure() << "cut (" << seen->x << ", " << seen->y << ", " << seen->w << ", " << seen->h << ")";
  return ::testing::AssertionSuccess();
}

// Camera of orthographic size 5: 192 screen pixels per unit, the origin at (540, 960).
//   Clip   4 x 2 at the origin            -> screen x 156..924, y 768..1152
//     Inside  an image within it, at x = -1
//     Tall    a button 1 x 6 at x = -1.5, reaching far above and below the cut
//     Inner   2 x 4 at x = 2, cut too     -> with Clip: x 732..924, y 768..1152
//       Deep  an image at x = 2
//     Apart   1 x 1 at x = 10, clip rect sharing nothing with Clip
//       Lost  an image in it: never drawn
//   Free   an image at x = 0, y = 3, under no clip rect
class ClipRectTest : public ::testing::Test {
 protected:
  ClipRectTest() {
    ew.add_camera();
    ew.build(R"([
      {"name": "Clip", "rect": {"size": [4, 2]}, "components": [{"type": "ClipRect"}], "children": [
        {"name": "Inside", "position": [-1, 0], "rect": {"size": [1, 1]}, "components": [{"type": "Image"}]},
        {"name": "Tall", "position": [-1.5, 0], "rect": {"size": [0.5, 6]}, "components": [
          {"type": "Image"},
          {"type": "Button", "on_click": [{"node": "/Counter", "type": "Probe", "method": "Bump"}]}]},
        {"name": "Inner", "position": [2, 0], "rect": {"size": [2, 4]}, "components": [{"type": "ClipRect"}], "children": [
          {"name": "Deep", "rect": {"size": [1, 1]}, "components": [{"type": "Image"}]}]},
        {"name": "Apart", "position": [10, 0], "rect": {"size": [1, 1]}, "components": [{"type": "ClipRect"}], "children": [
          {"name": "Lost", "rect": {"size": [1, 1]}, "components": [{"type": "Image"}]}]}]},
      {"name": "Free", "position": [0, 3], "rect": {"size": [1, 1]}, "components": [{"type": "Image"}]},
      {"name": "Counter", "components": [{"type": "Probe"}]}])");
  }
  static float sx(float x) { return 540 + x * 192; }
  static float sy(float y) { return 960 + y * 192; }
  void tap(Vec2 screen) {
    ew.w().input().pointer_down(0, screen);
    ew.step();
    ew.w().input().pointer_up(0, screen);
    ew.step();
  }
  int clicks() { return ew.find("Counter")->get_component<test::Probe>()->counter; }

  CutRecorder renderer;
  test::UiWorld ew{drawing(renderer)};
};

TEST_F(ClipRectTest, GraphicsBelowAreDrawnUnderTheCutOfEveryClipRectAbove) {
  ew.step();
  const RectF clip{sx(-2), sy(-1), 4 * 192, 2 * 192};
  ASSERT_TRUE(renderer.at_x(sx(-1)));
  EXPECT_TRUE(same(renderer.at_x(sx(-1))->clip, clip)) << "Inside";
  EXPECT_TRUE(same(renderer.at_x(sx(-1.5f))->clip, clip)) << "Tall";
  ASSERT_TRUE(renderer.at_x(sx(2)));
  EXPECT_TRUE(same(renderer.at_x(sx(2))->clip, {sx(1), sy(-1), 192, 2 * 192})) << "Deep: the common part";
  ASSERT_TRUE(renderer.at_x(sx(0)));
  EXPECT_FALSE(renderer.at_x(sx(0))->clip.has_value()) << "Free";
  EXPECT_FALSE(renderer.at_x(sx(10))) << "Lost: nothing of Apart shows";
  EXPECT_EQ(renderer.quads.size(), 4u);
  EXPECT_FALSE(renderer.clip.has_value()) << "the cut is lifted after the step";
}

TEST_F(ClipRectTest, WhatIsCutAwayTakesNoHit) {
  tap({sx(-1.5f), sy(2)});  // Tall, above the cut
  tap({sx(-1.5f), sy(-2.5f)});  // and below it
  EXPECT_EQ(clicks(), 0);
  tap({sx(-1.5f), sy(0.5f)});  // inside
  EXPECT_EQ(clicks(), 1);
}

TEST_F(ClipRectTest, SwitchingItOffOrOnIsSeenAtOnce) {
  ew.step();
  auto* clip = ew.find("Clip")->get_component<eng::ClipRect>();
  clip->set_enabled(false);
  ew.step();
  EXPECT_FALSE(renderer.at_x(sx(-1))->clip.has_value());
  EXPECT_TRUE(same(renderer.at_x(sx(2))->clip, {sx(1), sy(-2), 2 * 192, 4 * 192})) << "Inner alone";
  tap({sx(-1.5f), sy(2)});
  EXPECT_EQ(clicks(), 1);

  clip->set_enabled(true);
  ew.find("Clip/Inner")->get_component<eng::ClipRect>()->set_enabled(false);
  ew.step();
  EXPECT_TRUE(same(renderer.at_x(sx(2))->clip, {sx(-2), sy(-1), 4 * 192, 2 * 192})) << "Clip alone";
  tap({sx(-1.5f), sy(2)});
  EXPECT_EQ(clicks(), 1);

  // A clip rect added later cuts from the next frame on.
  ew.find("Free")->add_component<eng::ClipRect>();
  ew.step();
  EXPECT_TRUE(same(renderer.at_x(sx(0))->clip, {sx(-0.5f), sy(2.5f), 192, 192}));
}

}  // namespace
