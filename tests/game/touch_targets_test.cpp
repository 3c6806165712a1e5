// Every button of the menu, the economy popups, the style scenes, the nail studio, the photo
// studio and the album is big enough for a child's finger: at least 120 x 120 screen pixels
// on the 1080 x 1920 screen, whether it shows now or only later (a popup, a template).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "tests/support/game_world.h"

namespace {

constexpr float kMinSide = 120.0f;

void collect(eng::World& w, const eng::Node& n, std::vector<std::string>& small) {
  if (n.get_component<eng::Button>() && n.has_rect()) {
    eng::Vec2 k[4];
    n.world_corners(k);
    if (eng::Camera* cam = w.main_camera()) {
      for (auto& p : k) p = cam->world_to_screen(p);
      const float side_a = (k[1] - k[0]).length(), side_b = (k[3] - k[0]).length();
      // A stretched rectangle of no size takes its box from its parent's layout at draw
      // time; it is left to the layout's own tests.
      if (side_a > 0.5f && side_b > 0.5f && (side_a + 0.5f < kMinSide || side_b + 0.5f < kMinSide))
        small.push_back(fmt::format("{} ({:.0f} x {:.0f})", n.path(), side_a, side_b));
    }
  }
  for (const auto& c : n.children()) collect(w, *c, small);
}

TEST(TouchTargets, EveryButtonIsAtLeast120PixelsSquare) {
  for (const char* scene : {"MainMenu", "MakeUpScene", "DressingScene", "MenDressingScene", "NailArtScene",
                            "PhotoScene", "AlbumScene", "ShopScene"}) {
    SCOPED_TRACE(scene);
    test::GameWorld gw;
    ASSERT_TRUE(gw.load(scene));
    gw.run(6);  // the popups that open by themselves have come in and settled
    std::vector<std::string> small;
    collect(gw.w(), gw.w().scene_root(), small);
    collect(gw.w(), gw.w().kept_root(), small);
    for (const auto& s : small) ADD_FAILURE() << "a button smaller than 120 px: " << s;
  }
}

// The nail studio's closing words stand clear of the "All done!" panel that comes over them.
TEST(TouchTargets, NailFinishPanelHidesNoCaption) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("NailArtScene"));
  gw.step();
  const eng::Node* say = gw.node("/Canvas/Fadepart/Say");
  const eng::Node* panel = gw.node("/Canvas/Fade/Finish");
  ASSERT_TRUE(say && panel);
  eng::Vec2 a[4], b[4];
  say->world_corners(a);
  panel->world_corners(b);
  const bool apart = a[2].x <= b[0].x || b[2].x <= a[0].x || a[2].y <= b[0].y || b[2].y <= a[0].y;
  EXPECT_TRUE(apart) << "caption (" << a[0].x << "," << a[0].y << ")-(" << a[2].x << "," << a[2].y << ") panel ("
                     << b[0].x << "," << b[0].y << ")-(" << b[2].x << "," << b[2].y << ")";
}

}  // namespace
