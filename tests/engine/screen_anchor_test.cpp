// Screens of other shapes: the canvas fits the reference rectangle inside the screen, edge
// anchors hand out the extra room, backgrounds grow to cover the screen.
#include "engine/ui/screen_anchor.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "tests/support/ui_world.h"

namespace {

// Builds a small canvas on screens of four shapes and compares the sizes and positions after one
// frame with values worked out here. Each ShapeCase pairs a screen in pixels with the canvas it
// should give, and each AnchorCase repeats a node's authored position and anchor, so both must
// agree with the JSON the test builds from.
struct ShapeCase {
  const char* name;
  eng::Vec2i screen;
  eng::Vec2 canvas;  // reference pixels
};

// The expected canvas is the screen divided by the smaller of width / 1080 and height / 1920. The
// tablet gives min(1.42, 1.07), so 1536 x 2048 becomes 1440 x 1920; the landscape window gives
// 0.5625 and a canvas about 3413 wide.
const ShapeCase kShapes[] = {
    {"9:16 phone", {1080, 1920}, {1080, 1920}},
    {"tall 9:20 phone", {1080, 2400}, {1080, 2400}},
    {"3:4 tablet", {1536, 2048}, {1440, 1920}},
    {"landscape window", {1920, 1080}, {1920 * 1920.0f / 1080, 1920}},
};

struct AnchorCase {
  const char* node;
  eng::Vec2 authored;
  eng::Vec2 anchor;
};

TEST(ScreenAnchor, CanvasHoldsTheReferenceAndAnchorsKeepNodesOnTheirEdges) {
  const AnchorCase anchors[] = {
      {"Tray", {0, -770}, {0.5f, 0}},
      {"Home", {-440, 850}, {0, 1}},
      {"Tab", {470, 250}, {1, 0.5f}},
      {"Face", {0, 40}, {0.5f, 0.5f}},
  };
  for (const ShapeCase& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    eng::WorldConfig config;
    config.screen_size = shape.screen;
    test::UiWorld uw({}, config);
    uw.world->create_node("Camera")->add_component<eng::Camera>();
    uw.build(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Background", "rect": {"size": [1080, 1920]}, "components": [{"type": "ScreenAnchor", "fill": true}]},
      {"name": "Tray", "position": [0, -770], "components": [{"type": "ScreenAnchor", "anchor": [0.5, 0]}]},
      {"name": "Home", "position": [-440, 850], "components": [{"type": "ScreenAnchor", "anchor": [0, 1]}]},
      {"name": "Tab", "position": [470, 250], "components": [{"type": "ScreenAnchor", "anchor": [1, 0.5]}]},
      {"name": "Face", "position": [0, 40], "components": [{"type": "ScreenAnchor"}]}]}])");
    uw.world->frame(1.0 / 60);
    const eng::Node& canvas = *uw.find("Canvas");
    ASSERT_TRUE(canvas.has_rect());
    EXPECT_NEAR(canvas.rect().size.x, shape.canvas.x, 0.5f);
    EXPECT_NEAR(canvas.rect().size.y, shape.canvas.y, 0.5f);
    EXPECT_GE(canvas.rect().size.x, 1080 - 0.5f) << "the reference width always fits";
    EXPECT_GE(canvas.rect().size.y, 1920 - 0.5f) << "the reference height always fits";

    // Anchor 0.5 leaves a node in place, while 0 and 1 move it by half the extra room. On the tall
    // phone extra.y is 480, so Tray goes from -770 to -1010, still 190 above the bottom edge at
    // -1200.
    const eng::Vec2 extra{shape.canvas.x - 1080, shape.canvas.y - 1920};
    for (const AnchorCase& a : anchors) {
      const eng::Vec3 p = uw.find("Canvas/" + std::string(a.node))->local_position();
      EXPECT_NEAR(p.x, a.authored.x + (a.anchor.x - 0.5f) * extra.x, 0.5f) << a.node;
      EXPECT_NEAR(p.y, a.authored.y + (a.anchor.y - 0.5f) * extra.y, 0.5f) << a.node;
      // Distance to its edge as authored on the reference rectangle.
      if (a.anchor.y == 0) EXPECT_NEAR(p.y + shape.canvas.y / 2, a.authored.y + 960, 0.5f) << a.node;
      if (a.anchor.x == 0) EXPECT_NEAR(p.x + shape.canvas.x / 2, a.authored.x + 540, 0.5f) << a.node;
    }
    // Covering without distortion means growing both sides alike: a canvas 2400 high needs a
    // background 1350 wide, more than the canvas's 1080.
    const eng::Vec2 bg = uw.find("Canvas/Background")->rect().size;
    EXPECT_GE(bg.x, shape.canvas.x - 0.5f) << "the background covers the width";
    EXPECT_GE(bg.y, shape.canvas.y - 0.5f) << "the background covers the height";
    EXPECT_NEAR(bg.x / bg.y, 1080.0f / 1920.0f, 1e-3f) << "and keeps its shape";
  }
}

}  // namespace
