// The spa's help for a child: the first-time hand, wrong tools that wiggle with a soft
// sound, the rinse that washes the dirt off, and a layer that keeps its work while hidden.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/mask/scratch_layer.h"
#include "game/shell/cues.h"
#include "game/audio/sound_manager.h"
#include "game/spa/bottom_bar.h"
#include "game/spa/drag_script.h"
#include "game/spa/spa_help.h"
#include "tests/support/game_world.h"

namespace {

// Gives -1 both when there is no sound manager and when nothing has been played, so back() is
// never called on an empty list.
int last_cue(test::GameWorld& gw) {
  auto* sm = gw.w().single<salon::SoundManager>();
  return sm && !sm->cues_played().empty() ? sm->cues_played().back() : -1;
}

TEST(SpaHelp, TheHandShowsTheFirstToolOnTheFirstVisitOnlyAndGoesWhenItIsPickedUp) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("SpaScene"));
  eng::Node* hand = gw.node("/Canvas/Help/Hand");
  ASSERT_NE(hand, nullptr);
  // The board comes up about 1 s after the scene starts and plays its Out clip about 2 s later. At
  // 3 s it is still on screen; one more second sees it gone and the hand out.
  gw.run(3);
  EXPECT_FALSE(hand->active_in_hierarchy()) << "not while the board shows";
  gw.run(1);
  EXPECT_TRUE(hand->active_in_hierarchy());
  // The flag sits in the store of gw, which is kept across the second load below. That is what
  // makes that load a later visit.
  EXPECT_EQ(gw.store.get_int("SpaHelpShown"), 1);
  // A hint only: a press through the hand reaches the tool.
  auto* bar = gw.w().find_all<salon::BottomBar>().front();
  eng::Node& slot = *bar->Tools[0];
  gw.press(gw.screen_of(slot));
  EXPECT_TRUE(gw.logged("tool picked up: Slot00"));
  EXPECT_FALSE(hand->active_in_hierarchy()) << "picking the tool up ends the hint";
  gw.release(gw.screen_of(slot));

  // The next visit: no hand.
  ASSERT_TRUE(gw.load("SpaScene"));
  // Longer than the 4 s the hand needed on the first visit, so its absence is not just a matter of
  // looking too early.
  gw.run(6);
  EXPECT_FALSE(gw.node("/Canvas/Help/Hand")->active_in_hierarchy());
}

TEST(SpaHelp, AToolThatIsNotForNowWigglesWithASoftSoundAndTheToolForNowDoesNot) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("SpaScene"));
  gw.run(4);
  auto* bar = gw.w().find_all<salon::BottomBar>().front();
  struct Case {
    int step;
    bool wrong;
  };
  // A fresh scene is at step 0, so slots 3, 9 and 1 belong to later steps and only slot 0 may be
  // picked up.
  for (const Case c : {Case{3, true}, Case{9, true}, Case{1, true}, Case{0, false}}) {
    SCOPED_TRACE("slot " + std::to_string(c.step));
    eng::Node& slot = *bar->Tools[static_cast<size_t>(c.step)];
    const float before = slot.local_rotation();
    auto* sm = gw.w().single<salon::SoundManager>();
    // The list of cues keeps growing over the cases. Searching from this count on keeps the wrong
    // cue of slot 3, say, from counting for slot 0.
    const size_t cues_before = sm->cues_played().size();
    gw.press(gw.screen_of(slot));
    // Eight frames, about 0.13 s, land in the middle of the wiggle; the 0.6 s after the release
    // let it end, so each case starts from rest.
    gw.step(8);
    const auto& cues = sm->cues_played();
    const bool wrong_cue = std::find(cues.begin() + static_cast<long>(cues_before), cues.end(), salon::cue::Wrong) != cues.end();
    if (c.wrong) {
      EXPECT_TRUE(wrong_cue);
      EXPECT_EQ(last_cue(gw), salon::cue::Wrong);
      EXPECT_NE(slot.local_rotation(), before) << "the tool wiggles";
      EXPECT_FALSE(slot.get_component<salon::DragScript>()->DragObj->active_self()) << "and is not picked up";
    } else {
      EXPECT_FALSE(wrong_cue);
      EXPECT_TRUE(slot.get_component<salon::DragScript>()->DragObj->active_self());
    }
    gw.release(gw.screen_of(slot));
    gw.run(0.6);
    EXPECT_FLOAT_EQ(slot.local_rotation(), before) << "back at rest";
  }
}

TEST(SpaHelp, TheRinseWashesTheDirtOffAsItWorks) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("SpaScene"));
  auto* bar = gw.w().find_all<salon::BottomBar>().front();
  // Set before the first frame, because the scene start enters the step after the stored one: 0
  // becomes 1.
  bar->current_Tool = 0;  // the rinse after the cleanser comes next
  // Entering step 1 leaves the layers as they are. The foam is normally left showing by step 0,
  // which is skipped here, so it has to be shown by hand.
  bar->Cleaner->set_active(true);
  auto* dirt = gw.get<eng::Image>("/Canvas/Face/Dirt");
  auto* pimples = gw.get<eng::Image>("/Canvas/Face/Dirt/Pimples");
  dirt->set_color({1, 1, 1, 0.5f});  // as the cleanser leaves it
  gw.step();
  gw.run(3.5);
  ASSERT_EQ(bar->current_Tool, 1);
  auto* foam = gw.get<eng::ScratchMask>("/Canvas/Face/Foam");
  eng::ScratchLayer* layer = foam->get_component<eng::ScratchLayer>();
  // Pick the shower up and start a drag (its progress check starts), then rub half the foam
  // away by hand: the dirt fades with the rinse's progress.
  const eng::Vec2 slot = gw.screen_of(*bar->Tools[1]);
  gw.press(slot);
  gw.move(slot + eng::Vec2{0, 60});
  // Comes after the drag has started the check. From here on only the direct strokes change the
  // layer, not the finger that is still down.
  layer->set_input(false);
  for (float y = 0; y < 900 && foam->progress() < 0.5f; y += 20) {
    layer->new_stroke();
    layer->stroke_at({0, y});
    layer->stroke_at({760, y});
  }
  // The strokes change the mask at once, but the dirt follows only when the tool's check runs in a
  // frame.
  gw.step();
  const float p = foam->progress();
  ASSERT_GT(p, 0.3f);
  // The fade scales the alpha the cleanser left, not full opacity: at progress 0.5 the dirt is at
  // 0.5 * (1 - 0.5) = 0.25.
  EXPECT_NEAR(dirt->get_color().a, 0.5f * (1 - p), 0.02f);
  EXPECT_NEAR(pimples->get_color().a, 0.5f * (1 - p), 0.02f) << "the pimples go with the dirt";
  for (float y = 0; y < 900; y += 20) {
    layer->new_stroke();
    layer->stroke_at({0, y});
    layer->stroke_at({760, y});
  }
  // Covers the 0.2 s a tool waits after its slider is full before it hands over to the next step.
  gw.run(0.5);
  gw.release(slot);
  EXPECT_EQ(bar->current_Tool, 2);
  EXPECT_EQ(dirt->get_color().a, 0.0f) << "clean once the rinse is done";
}

TEST(SpaHelp, AHiddenLayerKeepsOnlyItsCoverageAndComesBackWithItsWork) {
  test::GameWorld gw;
  ASSERT_TRUE(gw.load("SpaScene"));
  gw.run(1);
  eng::Node* foam = gw.node("/Canvas/Face/Foam");
  auto* layer = foam->get_component<eng::ScratchLayer>();
  ASSERT_NE(layer->surface(), nullptr);
  for (float y = 300; y < 700; y += 20) {
    layer->new_stroke();
    layer->stroke_at({200, y});
    layer->stroke_at({560, y});
  }
  // A copy, since hiding the layer drops the surface that owns the coverage.
  const std::vector<uint8_t> before(layer->surface()->coverage().begin(), layer->surface()->coverage().end());
  const float progress = layer->progress();
  ASSERT_GT(progress, 0.2f);
  foam->set_active(false);
  EXPECT_EQ(layer->surface(), nullptr) << "no working buffers while hidden";
  foam->set_active(true);
  ASSERT_NE(layer->surface(), nullptr);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), layer->surface()->coverage().begin()));
  // Measures again from the restored coverage, so the progress compared below comes from the
  // pixels.
  layer->surface()->measure();
  EXPECT_FLOAT_EQ(layer->surface()->progress(), progress);

  // A layer built ahead is ready the moment it shows.
  auto* scrub = gw.get<eng::ScratchLayer>("/Canvas/Face/ScrubLayer");
  scrub->prepare();
  EXPECT_TRUE(scrub->prepared());
  // No frame is stepped between showing the layer and the check, so the surface must be there at
  // once.
  scrub->node().set_active(true);
  EXPECT_NE(scrub->surface(), nullptr);
}

}  // namespace
