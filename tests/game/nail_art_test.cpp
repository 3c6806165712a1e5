// The nail studio on its real scene: the fingers offered in order, the tool swap, the Done
// button following the tools used, the fitting of each nail, the fifth fitting leading to
// the closing sequence and its photo; the stickers' controls (move, resize and turn about
// their centre, keep, remove), two-finger pinch, the undo; and MyDragScript's box and return.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/canvas.h"
#include "game/nails/nail_art.h"
#include "game/nails/nail_tools.h"
#include "game/nails/sticker_handles.h"
#include "game/photo/take_screenshot.h"
#include "game/screen/screen_helpers.h"
#include "tests/support/nail_studio.h"

namespace {
using namespace salon;

using Studio = test::NailStudio;

TEST(NailArt, OffersTheFingersInOrderAndEndsAfterTheFifth) {
  Studio t;
  ASSERT_NE(t.art, nullptr);
  t.run(1.9);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(t.active(t.finger_button(i))) << i;  // the fade in first
  t.run(0.2);
  EXPECT_TRUE(t.active(t.finger_button(0)));
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(t.active(t.finger_button(i))) << i;
  t.tap_path("/Canvas/HowTo/Ok");

  for (int i = 0; i < 4; ++i) {
    t.decorate(i);
    EXPECT_EQ(t.art->countFinger, i + 1);
    EXPECT_FALSE(t.active(t.finger_button(i)));
    EXPECT_TRUE(t.active(t.finger_button(i + 1)));
    EXPECT_TRUE(t.active("/Canvas/HandHint")) << "the hand items come back after nail " << i;
    // The nail on the finger: the working nail's colour and its sticker, without controls.
    eng::Node* slot = t.n("/Canvas/Stage/Hand/Slot" + std::to_string(i));
    ASSERT_EQ(slot->child_count(), 1u);
    EXPECT_EQ(slot->child(0)->get_component<eng::Image>()->sprite.name, "nail_c0" + std::to_string(i));
    EXPECT_EQ(slot->child(0)->child_count(), 1u);  // the stickers' holder; the controls' holder is gone
    EXPECT_EQ(slot->child(0)->child(0)->child_count(), 1u);
    EXPECT_EQ(t.n("/Canvas/Stage/Finger/WorkingNail/Stickers")->child_count(), 0u);
    EXPECT_EQ(t.art->workingTool, 0);
  }
  t.decorate(4);
  EXPECT_TRUE(t.art->ending());
  EXPECT_FALSE(t.active("/Canvas/HandHint"));  // the last fitting hides the hand items
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(t.active(t.finger_button(i))) << i;
  // The closing sequence: the camera after 3 s, the photo at 11.3 s, the fade out at 18.3 s.
  auto* shot = t.n("/Canvas/Capture")->get_component<TakeScreenshot>();
  t.run(2.8);
  EXPECT_FALSE(t.n("/Canvas/Stage")->get_component<eng::Animator>()->enabled());
  t.run(0.2);
  EXPECT_TRUE(t.n("/Canvas/Stage")->get_component<eng::Animator>()->enabled());
  t.run(8.0);
  EXPECT_EQ(shot->capture_count(), 0);
  t.run(0.3);
  EXPECT_EQ(shot->capture_count(), 1);
  t.run(0.5);  // saved a band a frame
  ASSERT_EQ(t.gallery.saved.size(), 1u);
  EXPECT_EQ(t.gallery.saved[0].album, "Sunny Salon");
  EXPECT_TRUE(t.gallery.saved[0].file.starts_with("NailArt_"));
  t.run(0.6);
  EXPECT_TRUE(t.active("/Canvas/Pic"));
  EXPECT_FALSE(t.active("/Canvas/Fadepart"));
  t.run(3.0);
  EXPECT_TRUE(t.active("/Canvas/Fadepart"));
  EXPECT_FALSE(t.active("/Canvas/Fade/Finish"));
  t.run(3.0 + 1.7);
  EXPECT_TRUE(t.active("/Canvas/Fade/Finish"));  // the scene waits for its finish button
}

TEST(NailArt, TheDoneButtonFollowsTheToolsUsed) {
  Studio t;
  t.run(2.1);
  t.tap_path("/Canvas/HowTo/Ok");
  t.tap_path(t.finger_button(0));
  t.run(0.8);
  EXPECT_TRUE(t.active("/Canvas/Tools/Lists/ColourList"));  // the colours come first
  EXPECT_FALSE(t.active("/Canvas/Controls/DoneButton"));
  t.tap_path("/Canvas/Tools/Lists/ColourList/Item02");
  t.step();
  EXPECT_EQ(t.art->workingTool, 1);
  EXPECT_TRUE(t.active("/Canvas/Controls/DoneButton"));
  t.tap_path("/Canvas/Tools/Lists/ColourList/Item03");  // another colour is not another tool
  t.step();
  EXPECT_EQ(t.art->workingTool, 1);

  auto* done = t.n("/Canvas/Controls/DoneButton")->get_component<eng::Button>();
  t.tap_path("/Canvas/Tools/Tab1");
  t.step();
  t.tap_path("/Canvas/Tools/Lists/GemList/Item02");
  t.step();
  EXPECT_EQ(t.art->workingTool, 2);
  EXPECT_FALSE(done->interactable);  // while the sticker is edited
  t.tap_path("/Canvas/Tools/Lists/GemList/Item02");  // the same sticker again: one unconfirmed left
  t.step();
  EXPECT_EQ(t.n("/Canvas/Stage/Finger/WorkingNail/Stickers")->child_count(), 1u);
  EXPECT_EQ(t.n("/Canvas/Stage/Finger/WorkingNail/Controls")->child_count(), 2u);
  t.tap(*t.controls()->find("Remove"));
  t.step();
  EXPECT_TRUE(done->interactable);
  EXPECT_EQ(t.n("/Canvas/Stage/Finger/WorkingNail/Stickers")->child_count(), 0u);
  EXPECT_EQ(t.art->workingTool, 2);  // cancelling leaves the tool counted

  t.tap_path("/Canvas/Controls/DoneButton");
  EXPECT_FALSE(done->interactable);
  t.run(1.1);
  EXPECT_EQ(t.art->workingTool, 0);
  EXPECT_FALSE(t.active("/Canvas/Controls/DoneButton"));
  // The next finger starts with the colours again, and its first colour counts once more,
  // even though the colour list was hidden behind the stickers when the nail was fitted.
  t.run(0.6);
  t.tap_path(t.finger_button(1));
  t.run(0.8);
  EXPECT_TRUE(t.active("/Canvas/Tools/Lists/ColourList"));
  t.tap_path("/Canvas/Tools/Lists/ColourList/Item03");
  t.step();
  EXPECT_EQ(t.art->workingTool, 1);
}

TEST(NailArt, ChoosingAFingerAgainReplacesItsNail) {
  Studio t;
  t.run(2.1);
  t.tap_path("/Canvas/HowTo/Ok");
  t.decorate(0, false);
  t.art->selectFinger(0);  // as a finger button bound to 0 would
  t.run(0.8);
  t.tap_path("/Canvas/Tools/Lists/ColourList/Item05");
  t.run(0.7);
  t.tap_path("/Canvas/Controls/DoneButton");
  t.run(1.6);
  eng::Node* slot = t.n("/Canvas/Stage/Hand/Slot0");
  ASSERT_EQ(slot->child_count(), 1u);
  EXPECT_EQ(slot->child(0)->get_component<eng::Image>()->sprite.name, "nail_c05");
}

struct Sticker : Studio {
  InstantiateDrag* drag = nullptr;
  eng::Camera* cam = nullptr;
  Sticker() {
    run(2.1);
    tap_path("/Canvas/HowTo/Ok");
    tap_path(finger_button(0));
    run(0.8);
    tap_path("/Canvas/Tools/Tab1");
    step();
    tap_path("/Canvas/Tools/Lists/GemList/Item00");
    run(0.2);
    drag = controls()->get_component<InstantiateDrag>();
    cam = w().main_camera();
  }
  eng::Node& sticker() { return *drag->DragImage; }
  eng::Vec2 centre() { return cam->world_to_screen(drag->node().position().xy()); }
};

TEST(StickerHandles, ResizeByTheDistanceFromTheCentre) {
  Sticker t;
  const eng::Vec2 c = t.centre();
  eng::Node* handle = t.controls()->find("Resize");
  t.press(t.screen_of(*handle));
  // The handle sits one world unit from the centre: scale 1 at once, before any move.
  EXPECT_NEAR(t.sticker().local_scale().x, 1.0f, 0.01f);
  t.move(c + eng::Vec2{2 * 192, 0});  // two units out
  EXPECT_NEAR(t.sticker().local_scale().x, 2.0f, 0.01f);
  EXPECT_NEAR(t.drag->node().local_scale().y, 2.0f, 0.01f);
  EXPECT_FALSE(t.drag->enabled());  // the controls take no drags while a handle is held
  t.move(c);
  EXPECT_NEAR(t.sticker().local_scale().x, 0.0f, 0.01f);
  t.move(c + eng::Vec2{0, 1.5f * 192});
  EXPECT_NEAR(t.sticker().local_scale().x, 1.5f, 0.01f);
  t.release(c + eng::Vec2{0, 1.5f * 192});
  EXPECT_TRUE(t.drag->enabled());
}

TEST(StickerHandles, TurnAboutTheCentreKeepingTheAngleOfThePress) {
  Sticker t;
  const eng::Vec2 c = t.centre();
  eng::Node* handle = t.controls()->find("Turn");
  const eng::Vec2 at = t.screen_of(*handle);  // 45 degrees up and right of the centre
  t.press(at);
  EXPECT_NEAR(t.drag->node().rotation(), 0, 0.01f);  // the press turns nothing
  const eng::Vec2 r = at - c;
  t.move(c + eng::Vec2{-r.y, r.x} * 0.5f);  // a quarter turn round, closer in
  t.move(c + eng::Vec2{-r.y, r.x});
  EXPECT_NEAR(t.drag->node().rotation(), 90, 0.1f);
  EXPECT_NEAR(t.sticker().rotation(), 90, 0.1f);
  t.release(c + eng::Vec2{-r.y, r.x});
}

TEST(StickerHandles, TheControlsCarryTheStickerAboveTheFinger) {
  Sticker t;
  const eng::Vec2 from = t.centre();
  t.drag_to(from, from + eng::Vec2{100, -150});
  const eng::Vec3 w = t.cam->screen_to_world({from.x + 100, from.y - 150, 0});
  EXPECT_NEAR(t.sticker().position().x, w.x, 0.01f);
  EXPECT_NEAR(t.sticker().position().y, w.y + 0.8f, 0.01f);
  EXPECT_NEAR(t.drag->node().position().y, w.y + 0.8f, 0.01f);
  t.release(from + eng::Vec2{100, -150});
  // Kept: under the stickers' holder where it was, controls hidden; a hold brings them back.
  t.tap(*t.controls()->find("Keep"));
  EXPECT_FALSE(t.controls()->active_self());
  EXPECT_TRUE(t.sticker().get_component<Delparticles>()->isAttach);
  EXPECT_NEAR(t.sticker().position().y, w.y + 0.8f, 0.01f);
  const eng::Vec2 s = t.screen_of(t.sticker());
  t.press(s);
  t.run(0.6);
  t.release(s);
  EXPECT_TRUE(t.controls()->active_self());
}

TEST(StickerHandles, TwoFingersPinchAndTurn) {
  Sticker t;
  const eng::Vec2 c = t.centre();
  t.press(c - eng::Vec2{60, 0}, 0);
  t.press(c + eng::Vec2{60, 0}, 1);
  // Spread to twice the distance and turn the pair a quarter round.
  for (int k = 1; k <= 10; ++k) {
    const float a = 1.5707963f * k / 10, d = 60 + 60.0f * k / 10;
    t.w().input().pointer_move(0, c - eng::Vec2{d * std::cos(a), d * std::sin(a)});
    t.w().input().pointer_move(1, c + eng::Vec2{d * std::cos(a), d * std::sin(a)});
    t.step();
  }
  EXPECT_NEAR(t.sticker().local_scale().x, 2.0f, 0.05f);
  EXPECT_NEAR(t.sticker().rotation(), 90, 1.0f);
  t.release(c, 0);
  t.release(c, 1);
}

TEST(NailUndo, TakesBackTheLastColourOrSticker) {
  Sticker t;  // a gem sticker is on the nail, unconfirmed
  auto* undo = t.n("/Canvas/Controls/UndoButton")->get_component<NailUndo>();
  t.tap(*t.controls()->find("Keep"));
  t.tap_path("/Canvas/Tools/Tab0");
  t.step();
  t.tap_path("/Canvas/Tools/Lists/ColourList/Item01");
  t.run(0.7);
  eng::Image* nail = t.n("/Canvas/Stage/Finger/WorkingNail")->get_component<eng::Image>();
  EXPECT_EQ(nail->sprite.name, "nail_c01");
  EXPECT_EQ(undo->steps(), 2);
  t.tap_path("/Canvas/Controls/UndoButton");  // the colour goes
  t.step();
  EXPECT_EQ(nail->color.a, 0);
  EXPECT_EQ(t.n("/Canvas/Tools/Lists/ColourList")->get_component<ChangeNailColors>()->current, -1);
  EXPECT_EQ(t.n("/Canvas/Stage/Finger/WorkingNail/Stickers")->child_count(), 1u);
  t.tap_path("/Canvas/Controls/UndoButton");  // then the sticker
  t.step();
  EXPECT_EQ(t.n("/Canvas/Stage/Finger/WorkingNail/Stickers")->child_count(), 0u);
  EXPECT_FALSE(t.n("/Canvas/Controls/UndoButton")->get_component<eng::Button>()->interactable);
}

struct Drag : test::GameWorld {
  eng::Node* el = nullptr;
  MyDragScript* drag = nullptr;
  explicit Drag(const std::string& settings) {
    w().create_node("Camera")->add_component<eng::Camera>();
    eng::Node* holder = w().create_node("Holder");
    holder->set_active(false);
    const std::string json = R"({"nodes": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "El", "position": [100, 50], "rect": {"size": [120, 120]}, "components": [{"type": "Image"},
          {"type": "PointerHitGroup"}, {"type": "MyDragScript", )" + settings + R"(}]}]}]})";
    for (const auto& e : w().scenes().build_text(w(), "drag.json", json, *holder)) ADD_FAILURE() << e.to_string();
    holder->set_active(true);
    el = node("/Holder/Canvas/El");
    drag = el->get_component<MyDragScript>();
  }
};

TEST(MyDragScript, StaysInItsBoxAndGoesBackToItsStart) {
  {
    // Clamped into (-150, -150)..(150, 150) in local units, z set to Z.
    Drag t(R"("ClampType": 0, "Type": 1, "X1": -150, "X2": 150, "Y1": -150, "Y2": 150, "Z": 2)");
    const eng::Vec2 at = t.screen_of(*t.el);
    t.drag_to(at, at + eng::Vec2{600, 30});
    EXPECT_NEAR(t.el->local_position().x, 150, 0.01f);
    EXPECT_NEAR(t.el->local_position().y, 80, 0.01f);
    EXPECT_EQ(t.el->local_position().z, 2);
    t.release(at + eng::Vec2{600, 30});
    EXPECT_NEAR(t.el->local_position().x, 150, 0.01f);  // CurrentPosition: it stays
  }
  {
    Drag t(R"("ClampType": 1, "Position": 1, "Type": 1, "MovetoStart": 0)");
    const eng::Vec2 at = t.screen_of(*t.el);
    t.drag_to(at, at + eng::Vec2{300, -200});
    EXPECT_NEAR(t.el->local_position().x, 400, 0.01f);
    t.release(at + eng::Vec2{300, -200});
    t.run(0.2);
    EXPECT_GT(t.el->local_position().x, 101);  // gliding back over 0.4 s
    t.run(0.25);
    EXPECT_NEAR(t.el->local_position().x, 100, 0.01f);
    EXPECT_NEAR(t.el->local_position().y, 50, 0.01f);
  }
  {
    Drag t(R"("ClampType": 1, "Position": 1, "Type": 1, "MovetoStart": 1)");
    const eng::Vec2 at = t.screen_of(*t.el);
    t.drag_to(at, at + eng::Vec2{300, -200});
    t.release(at + eng::Vec2{300, -200});
    EXPECT_NEAR(t.el->local_position().x, 100, 0.01f);  // Fast: at once
  }
  {
    Drag t(R"("ClampType": 1, "Position": 0)");
    const eng::Vec2 at = t.screen_of(*t.el);
    t.drag_to(at, at + eng::Vec2{-250, 400});
    t.release(at + eng::Vec2{-250, 400});
    EXPECT_NEAR(t.el->local_position().x, -150, 0.01f);
    EXPECT_NEAR(t.el->local_position().y, 450, 0.01f);
  }
}

}  // namespace
