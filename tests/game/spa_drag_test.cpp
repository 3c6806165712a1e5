// Tool dragging: the states of a tray tool (unavailable, available, held) and what each shows,
// the height clamp on pointer down only, a tap that never touches the pointer-hit group, the
// primary pointer with two fingers, and switching off while the tool is held.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/hit_group.h"
#include "engine/ui/image.h"
#include "game/spa/drag_script.h"
#include "game/spa/spa_types.h"
#include "tests/support/engine_world.h"

namespace {

// A tray tool at the bottom of a 1080 x 1920 screen (192 screen pixels per world unit, the
// world origin at the screen centre).
struct Tray : test::EngineWorld {
  eng::Node* tray = nullptr;
  eng::Node *hand = nullptr, *picture = nullptr, *glow = nullptr;
  eng::PointerHitGroup* group = nullptr;
  eng::ParticleEffect* sparkle = nullptr;
  salon::DragScript* drag = nullptr;
  static constexpr eng::Vec2 kTray{540, 200};

  Tray() {
    salon::register_spa_types(registry);
    add_camera();
    eng::Node* canvas = w().create_node("Canvas");
    canvas->add_component<eng::Canvas>();
    tray = canvas->create_child("Tray");
    tray->set_active(false);
    tray->set_local_position({0, -760, 0});
    tray->set_size({200, 200});
    tray->add_component<eng::Image>();
    group = &tray->add_component<eng::PointerHitGroup>();
    hand = tray->create_child("InHand");
    hand->set_active(false);
    picture = tray->create_child("Picture");
    glow = tray->create_child("Glow");
    glow->set_active(false);
    sparkle = &tray->create_child("Sparkle")->add_component<eng::ParticleEffect>();
    sparkle->play_on_enable = false;
    drag = &tray->add_component<salon::DragScript>();
    drag->set_enabled(false);
    drag->DragObj = hand;
    drag->HideIt = picture;
    drag->Indicator = glow;
    drag->particle = sparkle;
    tray->set_active(true);
    step();
  }
  void down(eng::Vec2 s, int id = 0) { w().input().pointer_down(id, s); step(); }
  void move(eng::Vec2 s, int id = 0) { w().input().pointer_move(id, s); step(); }
  void up(eng::Vec2 s, int id = 0) { w().input().pointer_up(id, s); step(); }
  // Where the tool in hand belongs for a pointer at screen point s: half a unit above it.
  static eng::Vec2 above(eng::Vec2 s) { return {(s.x - 540) / 192.0f, (s.y - 960) / 192.0f + 0.5f}; }
  void expect_hand_at(eng::Vec2 world) {
    EXPECT_NEAR(hand->position().x, world.x, 1e-4);
    EXPECT_NEAR(hand->position().y, world.y, 1e-4);
    EXPECT_EQ(hand->position().z, 0.0f);
  }
  // Shown: hand, picture, glow; particle playing.
  void expect_shown(bool h, bool p, bool g, bool playing) {
    EXPECT_EQ(hand->active_self(), h);
    EXPECT_EQ(picture->active_self(), p);
    EXPECT_EQ(glow->active_self(), g);
    EXPECT_EQ(sparkle->is_emitting(), playing);
  }
};

}  // namespace

TEST(SpaDrag, ToolGoesFromUnavailableToAvailableToHeldAndBack) {
  Tray t;
  t.down(Tray::kTray);
  t.up(Tray::kTray);
  t.expect_shown(false, true, false, false);  // unavailable: a press does nothing
  EXPECT_EQ(t.drag->drag_follower(), t.hand);

  t.drag->set_enabled(true);
  t.expect_shown(false, true, true, false);  // available
  t.down(Tray::kTray);
  t.expect_shown(true, false, false, true);  // held
  t.expect_hand_at(Tray::above(Tray::kTray));
  t.up(Tray::kTray);
  t.expect_shown(false, true, true, false);
  EXPECT_TRUE(t.group->blocks_hits) << "a tap never touches the pointer-hit group";
}

TEST(SpaDrag, DragClearsTheHitGroupAndTheToolFollowsTheFinger) {
  Tray t;
  t.drag->set_enabled(true);
  t.down(Tray::kTray);
  const eng::Vec2 to{700, 900};
  t.move(to);
  EXPECT_FALSE(t.group->blocks_hits);
  t.expect_hand_at(Tray::above(to));
  t.up(to);
  EXPECT_TRUE(t.group->blocks_hits);
  t.expect_shown(false, true, true, false);
  t.expect_hand_at(Tray::above(to));  // a release never moves the tool back
}

// On pointer down the height is held to 0.7 of the screen; the first drag move lets go.
TEST(SpaDrag, HeightIsClampedOnPointerDownOnly) {
  Tray t;
  t.drag->set_enabled(true);
  t.tray->set_local_position({0, 800, 0});  // near the top: 1760 px up
  const eng::Vec2 press{540, 1760};
  t.down(press);
  t.expect_hand_at(Tray::above({540, 0.7f * 1920}));
  t.move(press + eng::Vec2{0, 30});
  t.expect_hand_at(Tray::above(press + eng::Vec2{0, 30}));
}

TEST(SpaDrag, ToolFollowsThePrimaryPointerWithTwoFingers) {
  Tray t;
  t.drag->set_enabled(true);
  const eng::Vec2 first{200, 700};
  t.down(first, 0);         // a finger elsewhere on the screen
  t.down(Tray::kTray, 1);   // the second finger takes the tool
  t.expect_hand_at(Tray::above(first));
  t.move(Tray::kTray + eng::Vec2{0, 60}, 1);
  t.expect_hand_at(Tray::above(first));
}

TEST(SpaDrag, SwitchingOffWhileHeldPutsTheToolDownAndLeavesTheHintHidden) {
  Tray t;
  t.drag->set_enabled(true);
  t.down(Tray::kTray);
  t.move(Tray::kTray + eng::Vec2{0, 50});
  t.drag->set_enabled(false);
  t.expect_shown(false, true, false, false);
  t.up(Tray::kTray + eng::Vec2{0, 50});
  EXPECT_FALSE(t.group->blocks_hits) << "the end of that drag no longer arrives";
  t.expect_shown(false, true, false, false);

  t.drag->set_enabled(true);
  t.expect_shown(false, true, true, false);
}
