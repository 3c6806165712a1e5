// The tissue wipe and the fruit mask with the nose strip, on the real girl's scene: a drop
// takes eight contacts, resting on it counts once, the fifth drop taken away ends the wipe,
// lifting the finger cuts the single sounds; the fruit and strip fills, their removal and
// the board tick of the strip.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/tween/named_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/sound_player.h"
#include "game/audio/sound_manager.h"
#include "game/spa/bottom_bar.h"
#include "game/spa/drag_script.h"
#include "game/spa/fruits.h"
#include "game/spa/tissue.h"
#include "tests/support/game_world.h"

namespace {

// Brings the spa scene up at a chosen step. The bar is found and given its step before the first
// frame, because the step it works on is settled as it starts. References handed out by the
// helpers point into the world of gw, so they last only as long as this object.
struct Spa {
  test::GameWorld gw;
  salon::BottomBar* bar = nullptr;
  explicit Spa(int stored_step) {
    EXPECT_TRUE(gw.load("SpaScene"));
    bar = gw.w().find_all<salon::BottomBar>().front();
    // The bar moves on by one from the stored step: Spa(1) leaves current_Tool at 2 and Spa(4)
    // leaves it at 5. A test therefore stores the step before the one it wants.
    bar->current_Tool = stored_step;
    gw.step();
    gw.run(3.5);
  }
  // The step indexes Tools directly, so it must lie within the list; a negative one would turn
  // into a huge size_t.
  eng::Node& tray(int step) { return *bar->Tools[static_cast<size_t>(step)]; }
  eng::Node& drop(int i) { return *bar->Drops->child(static_cast<size_t>(i)); }
  float alpha(int i) { return drop(i).get_component<eng::Image>()->get_color().a; }
  eng::Node& node(std::string_view path) {
    eng::Node* n = gw.node(path);
    EXPECT_NE(n, nullptr) << path;
    return *n;
  }
};

// Holds the wipe tool of the current step and moves the tissue in hand on and off drops.
struct Wipe {
  // The hand is bound once, from the step current at construction, so it still names the old
  // tissue after the bar moves on. It must stay declared before tissue, which is initialised from
  // it.
  Spa& spa;
  eng::Node& hand;
  salon::Tissue& tissue;
  eng::Vec2 lift;  // the tissue in hand sits this far above the finger
  eng::Vec2 away;  // a finger position whose tissue touches no drop

  explicit Wipe(Spa& s)
      : spa(s),
        hand(*s.tray(s.bar->current_Tool).get_component<salon::DragScript>()->DragObj),
        tissue(*hand.get_component<salon::Tissue>()) {
    const eng::Vec2 start = spa.gw.screen_of(spa.tray(spa.bar->current_Tool));
    spa.gw.press(start);
    // Measured only after the press, while the finger still rests at start, so the difference is
    // purely the offset of the held tissue.
    lift = spa.gw.screen_of(hand) - start;
    away = start + eng::Vec2{0, 60};
    spa.gw.move(away);
  }
  // The finger goes where the tissue, not the finger itself, lands on the drop. With a lift of (0,
  // 100) and a drop at (500, 900) the finger moves to (500, 800).
  void onto(int drop) { spa.gw.move(spa.gw.screen_of(spa.drop(drop)) - lift); }
  void off() { spa.gw.move(away); }
  // Moving off again is part of the contact: without it the next onto() on the same drop would not
  // count.
  void contact(int drop) {
    onto(drop);
    off();
  }
};

}  // namespace

TEST(SpaWipe, DropFadesSevenTimesAndGoesAtTheEighthContact) {
  Spa spa(1);
  ASSERT_EQ(spa.bar->current_Tool, 2);
  Wipe wipe(spa);
  eng::Image& fill = *spa.bar->Slider;
  EXPECT_TRUE(spa.node("/Canvas/Slider").active_self()) << "the tissue shows the slider";
  // Each contact takes 0.15 from an alpha of 1, so the seventh gives 1 - 7 x 0.15 = -0.05. Even
  // below zero the drop stays active until one more contact.
  const float fades[] = {0.85f, 0.7f, 0.55f, 0.4f, 0.25f, 0.1f, -0.05f};
  float expected_fill = 0;
  for (float a : fades) {
    wipe.contact(0);
    expected_fill += salon::Tissue::kFillPerFade;
    EXPECT_NEAR(spa.alpha(0), a, 1e-5);
    EXPECT_TRUE(spa.drop(0).active_self());
  }
  EXPECT_NEAR(fill.fill_amount(), expected_fill, 1e-5);
  wipe.contact(0);
  EXPECT_FALSE(spa.drop(0).active_self()) << "the eighth contact takes the drop away";
  EXPECT_EQ(wipe.tissue.taken(), 1);
  // The slider grows with fades only: the contact that removes the drop adds nothing to the seven
  // steps already there.
  EXPECT_NEAR(fill.fill_amount(), expected_fill, 1e-5);
}

TEST(SpaWipe, RestingOnADropCountsOnce) {
  Spa spa(1);
  Wipe wipe(spa);
  wipe.onto(1);
  // Thirty frames on the drop still cost a single 0.15.
  spa.gw.step(30);
  EXPECT_NEAR(spa.alpha(1), 0.85f, 1e-6);
  wipe.off();
  wipe.onto(1);
  EXPECT_NEAR(spa.alpha(1), 0.7f, 1e-6);
}

TEST(SpaWipe, FifthDropTakenAwayEndsTheWipeAndTicksTheBoard) {
  Spa spa(4);
  ASSERT_EQ(spa.bar->current_Tool, 5);
  Wipe wipe(spa);
  for (int d = 0; d < 4; ++d)
    for (int c = 0; c < 8; ++c) wipe.contact(d);
  EXPECT_EQ(wipe.tissue.taken(), 4);
  EXPECT_EQ(spa.bar->current_Tool, 5);
  // Seven contacts fade the last drop, and the eighth is made by onto() alone. The step thus has
  // to end on the touch itself, without waiting for the tissue to leave.
  for (int c = 0; c < 7; ++c) wipe.contact(4);
  wipe.onto(4);

  EXPECT_EQ(spa.bar->current_Tool, 6);
  // The count is back at 0 rather than 5, since ending the step resets it.
  EXPECT_EQ(wipe.tissue.taken(), 0);
  EXPECT_FALSE(spa.tray(5).get_component<salon::DragScript>()->enabled());
  EXPECT_FALSE(wipe.hand.active_self());
  EXPECT_FALSE(spa.node("/Canvas/Slider").active_self());
  EXPECT_TRUE(spa.gw.logged("Enter"));
  EXPECT_FALSE(spa.drop(5).active_self()) << "step 6 hides the drop that was left";
  // The tick and the Next button come with a delay after the step changes, so time has to pass
  // before they are checked.
  spa.gw.run(4.6);
  EXPECT_TRUE(spa.bar->tick[0]->active_self());
  EXPECT_TRUE(spa.bar->Next_Button->active_self());
}

TEST(SpaWipe, LiftingTheFingerCutsTheSingleSounds) {
  Spa spa(1);
  ASSERT_TRUE(spa.gw.w().single<salon::SoundManager>());
  // The source is fetched before the wipe begins, so the same player is watched through both the
  // touch and the release.
  eng::SoundPlayer& other = *spa.gw.w().single<salon::SoundManager>()->audio_src_Other;
  Wipe wipe(spa);
  wipe.onto(2);
  EXPECT_TRUE(other.is_playing()) << "the wipe sound";
  spa.gw.release(wipe.away);
  EXPECT_FALSE(other.is_playing());
}

// ---- the fruit mask and the nose strip ------------------------------------------------------

struct FruitPanel : Spa {
  salon::Fruits* fruits = nullptr;
  // The base loads the scene first, which is why the panel can be looked up in this body.
  FruitPanel() : Spa(-1) { fruits = gw.w().find_all<salon::Fruits>().front(); }
  bool shown(std::string_view path) { return node(path).active_self(); }
};

TEST(SpaFruits, ChoosingAFruitReplacesTheOneOnTheFace) {
  FruitPanel p;
  p.gw.tap(p.node("/Canvas/FruitTab"));
  EXPECT_TRUE(p.fruits->SideBar->is_playing("In"));
  EXPECT_TRUE(p.shown("/Canvas/SidePanel/FruitPage"));
  // Gives the side bar's "In" clip time to play before its buttons are tapped.
  p.gw.run(0.6);
  p.gw.tap(p.node("/Canvas/SidePanel/FruitPage/Fruit0"));
  EXPECT_TRUE(p.shown("/Canvas/Face/Cucumber"));
  p.gw.tap(p.node("/Canvas/SidePanel/FruitPage/Fruit2"));
  EXPECT_FALSE(p.shown("/Canvas/Face/Cucumber"));
  EXPECT_TRUE(p.shown("/Canvas/Face/Orange"));
  // Choosing the fruit already worn keeps it on; a second choice is not a toggle.
  p.fruits->SelectFruit(2);
  EXPECT_TRUE(p.shown("/Canvas/Face/Orange"));

  p.gw.tap(p.node("/Canvas/NoseTab"));
  EXPECT_FALSE(p.shown("/Canvas/SidePanel/FruitPage"));
  EXPECT_TRUE(p.shown("/Canvas/SidePanel/NosePage"));
}

// The fill grows by 0.005 a wait of 0.01 s, and every wait lasts a frame: 201 frames, then
// 0.1 s at full, then the fruit comes off and the Next button shows.
TEST(SpaFruits, StartFillsTheSliderThenTakesTheFruitOff) {
  FruitPanel p;
  p.fruits->SelectFruit(1);
  // The flag picks the treatment: false runs the fruit mask and locks the fruit buttons, true runs
  // the nose strip and locks its button.
  p.fruits->ButtonStart(false);
  EXPECT_TRUE(p.fruits->SideBar->is_playing("Out"));
  EXPECT_TRUE(p.gw.logged("Slider Enter"));
  EXPECT_TRUE(p.shown("/Canvas/FruitSlider"));
  for (auto& b : p.fruits->FruitsBtns) EXPECT_FALSE(b->interactable);
  EXPECT_TRUE(p.fruits->NoseBtn->interactable);
  p.gw.step(200);
  EXPECT_TRUE(p.shown("/Canvas/Face/Lemon"));
  EXPECT_LT(p.fruits->Slider->child(0)->get_component<eng::Image>()->fill_amount(), 1.0f);
  p.gw.step(3);
  // Compared exactly, although sums of 0.005 in float need not land on 1, so the fill has to end
  // clamped or set to 1. The lemon is still on because the hold at full has only begun.
  EXPECT_EQ(p.fruits->Slider->child(0)->get_component<eng::Image>()->fill_amount(), 1.0f);
  EXPECT_TRUE(p.shown("/Canvas/Face/Lemon"));
  p.gw.run(0.15);
  EXPECT_FALSE(p.shown("/Canvas/Face/Lemon"));
  EXPECT_FALSE(p.shown("/Canvas/FruitSlider"));
  EXPECT_TRUE(p.fruits->FaceParticles[0]->is_playing());
  EXPECT_TRUE(p.fruits->FaceParticles[1]->is_playing());
  p.gw.step(2);
  EXPECT_TRUE(p.bar->Next_Button->active_self());
  EXPECT_EQ(p.bar->checked(), 0) << "the fruit mask does not tick the board";
}

TEST(SpaFruits, StartWithoutAFruitStillEndsWithNext) {
  FruitPanel p;
  // With no fruit chosen there is no picture to take off, yet the fill must still run out, or the
  // player would be left without a Next button.
  p.fruits->ButtonStart(false);
  p.gw.run(4);
  EXPECT_FALSE(p.shown("/Canvas/Face/Cucumber"));
  EXPECT_TRUE(p.bar->Next_Button->active_self());
}

TEST(SpaFruits, NoseStripTakesTheDirtAwayAndTicksTheBoard) {
  FruitPanel p;
  // The strip is one node whose sprite changes with the index, unlike the fruits, which each have
  // a node of their own.
  p.fruits->SelectNoseStrip(2);
  EXPECT_TRUE(p.shown("/Canvas/Face/NoseStrip"));
  EXPECT_EQ(p.fruits->NoseStrip->sprite.name, "nose_strip_blue");
  p.fruits->ButtonStart(true);
  EXPECT_FALSE(p.fruits->NoseBtn->interactable);
  p.gw.run(3.6);
  EXPECT_FALSE(p.shown("/Canvas/Face/NoseDirt"));
  EXPECT_FALSE(p.shown("/Canvas/Face/NoseStrip"));
  EXPECT_TRUE(p.fruits->FaceParticles[2]->is_playing());
  p.gw.run(1.6);
  EXPECT_TRUE(p.bar->tick[0]->active_self());
  // The tick picture is already on by now; checked() is read only after a further wait.
  p.gw.run(2);
  EXPECT_EQ(p.bar->checked(), 1);
}
