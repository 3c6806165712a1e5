// The treatment sequence on the real spa scenes: the table of the thirteen steps, the scene
// start (cue 5, the step effect, the board), a stored start step, when the Next button is
// shown, the checklist ticks and two board showings that overlap.
#include <gtest/gtest.h>

#include <set>

#include "engine/tween/named_tweens.h"
#include "engine/ui/animator.h"
#include "game/audio/sound_manager.h"
#include "game/spa/bottom_bar.h"
#include "game/spa/drag_script.h"
#include "engine/physics/collider.h"
#include "engine/ui/hit_group.h"
#include "game/spa/scratch_tools.h"
#include "game/spa/tissue.h"
#include "tests/support/game_world.h"

namespace {

using salon::BottomBar;

struct Spa {
  test::GameWorld gw;
  BottomBar* bar = nullptr;

  // Loads the scene; `before_start` runs before its first frame (the scene start).
  explicit Spa(std::string_view scene = "SpaScene", const std::function<void(BottomBar&)>& before_start = {}) {
    EXPECT_TRUE(gw.load(scene));
    auto bars = gw.w().find_all<BottomBar>();
    EXPECT_EQ(bars.size(), 1u);
    bar = bars.empty() ? nullptr : bars.front();
    if (bar && before_start) before_start(*bar);
    gw.step();
  }
  eng::Node& tray(int step) { return *bar->Tools[static_cast<size_t>(step)]; }
  bool drag_on(int step) { return tray(step).get_component<salon::DragScript>()->enabled(); }
  bool tool_on(int step) {
    auto* t = tray(step).get_component<salon::ScratchTool>();
    return t && t->enabled();
  }
  std::set<std::string> layers_shown() {
    std::set<std::string> out;
    for (auto* layer : {&bar->Cleaner, &bar->Scrub, &bar->Mask, &bar->Shinner})
      if ((*layer)->active_self()) out.insert((*layer)->name());
    return out;
  }
  std::vector<eng::Node*> drops() {
    std::vector<eng::Node*> out;
    for (auto& d : bar->Drops->children()) out.push_back(d.get());
    return out;
  }
  int hints_on() {
    int n = 0;
    for (auto& a : bar->ToolsAnim) n += a->enabled();
    return n;
  }
  bool next_shown() { return bar->Next_Button->active_self(); }
};

enum class Drops { Unchanged, Shown, Hidden };

struct StepRow {
  int step;
  bool tool;  // a tool component is switched on beside the DragScript
  std::set<std::string> layers;
  Drops drops;
};

const StepRow kSteps[] = {
    {0, true, {"Foam"}, Drops::Unchanged},       {1, true, {"Foam"}, Drops::Unchanged},
    {2, false, {}, Drops::Shown},                {3, true, {"ScrubLayer"}, Drops::Hidden},
    {4, true, {"ScrubLayer"}, Drops::Unchanged}, {5, false, {}, Drops::Shown},
    {6, true, {"MaskLayer"}, Drops::Hidden},     {7, true, {"MaskLayer"}, Drops::Unchanged},
    {8, false, {}, Drops::Shown},                {9, true, {"ShineLayer"}, Drops::Hidden},
    {10, true, {"ShineLayer"}, Drops::Unchanged}, {11, false, {}, Drops::Shown},
    {12, false, {}, Drops::Hidden},
};

}  // namespace

// Every step of the table, entered one after the other on the real scene. Before each step
// the first drop is shown half faded and the second hidden, so the table's "unchanged" and
// the fresh, opaque drops of the wipe steps both show.
TEST(SpaSequence, EachStepSwitchesOnItsToolsAndShowsItsLayersAndDrops) {
  Spa spa;
  for (const StepRow& row : kSteps) {
    SCOPED_TRACE(row.step);
    if (row.step > 0) {
      auto d = spa.drops();
      d[0]->set_active(true);
      d[0]->get_component<eng::Image>()->set_color({1, 1, 1, 0.3f});
      d[1]->set_active(false);
      spa.bar->Slider->set_fill_amount(0.6f);
      spa.bar->EnableItems();
    }
    spa.gw.step();
    EXPECT_EQ(spa.bar->current_Tool, row.step);
    EXPECT_EQ(spa.bar->Slider->fill_amount(), 0.0f);
    EXPECT_TRUE(spa.bar->part->is_playing());
    if (row.step <= BottomBar::kLastToolStep) {
      EXPECT_TRUE(spa.drag_on(row.step));
      EXPECT_EQ(spa.tool_on(row.step), row.tool);
      EXPECT_EQ(spa.hints_on(), 1);
      EXPECT_TRUE(spa.bar->ToolsAnim[static_cast<size_t>(row.step)]->enabled());
    } else {
      EXPECT_EQ(spa.hints_on(), 0);
    }
    EXPECT_EQ(spa.layers_shown(), row.layers);
    const auto d = spa.drops();
    switch (row.drops) {
      case Drops::Unchanged:
        if (row.step > 0) {
          EXPECT_TRUE(d[0]->active_self());
          EXPECT_FALSE(d[1]->active_self());
        }
        break;
      case Drops::Shown:
        for (eng::Node* drop : d) {
          EXPECT_TRUE(drop->active_self());
          EXPECT_EQ(drop->get_component<eng::Image>()->get_color(), (eng::Color{1, 1, 1, 1}));
        }
        break;
      case Drops::Hidden:
        for (eng::Node* drop : d) EXPECT_FALSE(drop->active_self());
        break;
    }
    EXPECT_EQ(spa.bar->FadePart->active_self(), row.step == BottomBar::kFinalStep);
    EXPECT_EQ(spa.bar->Fade->is_playing("FadeOut"), row.step == BottomBar::kFinalStep);
  }
  // Past the end only the common part repeats.
  spa.bar->EnableItems();
  EXPECT_EQ(spa.bar->current_Tool, 13);
  EXPECT_EQ(spa.hints_on(), 0);
}

TEST(SpaSequence, SceneStartEntersStepZeroWithTheStepCueAndShowsTheBoardForTwoSeconds) {
  Spa spa;
  ASSERT_TRUE(spa.gw.w().single<salon::SoundManager>());
  const auto& cues = spa.gw.w().single<salon::SoundManager>()->cues_played();
  EXPECT_NE(std::find(cues.begin(), cues.end(), 5), cues.end());
  EXPECT_TRUE(spa.bar->part->is_playing());
  eng::Node& board = spa.bar->Board->node();
  spa.gw.run(0.9);
  EXPECT_FALSE(board.active_self());
  spa.gw.run(0.15);
  EXPECT_TRUE(board.active_self());
  EXPECT_EQ(spa.bar->Board->current_clip(), "In");
  spa.gw.run(1.9);
  EXPECT_EQ(spa.bar->Board->current_clip(), "In");
  spa.gw.run(0.15);
  EXPECT_EQ(spa.bar->Board->current_clip(), "Out");
  spa.gw.run(1);
  EXPECT_FALSE(board.active_self()) << "the board hides itself after Out";
}

TEST(SpaSequence, StoredStartStepIsFollowedByTheNextOne) {
  Spa spa("MenSpaScene", [](BottomBar& b) { b.current_Tool = 4; });
  EXPECT_EQ(spa.bar->current_Tool, 5);
  EXPECT_TRUE(spa.drag_on(5));
  EXPECT_FALSE(spa.drag_on(0));
  for (eng::Node* d : spa.drops()) EXPECT_TRUE(d->active_self());
}

// The finishing tools call Next and EnableItems in their own order: the shower Next(false)
// first, the tissue EnableItems first. Either way the Next button tests the step just
// entered, so it is shown after every rinse and wipe but the fourth wipe.
struct NextCase {
  int entered;
  bool wipe;
  bool shown;
};

class SpaNextButton : public ::testing::TestWithParam<NextCase> {};

TEST_P(SpaNextButton, ShownAfterRinsesAndWipesButNotAfterTheLastWipe) {
  const NextCase c = GetParam();
  Spa spa("SpaScene", [&](BottomBar& b) { b.current_Tool = c.entered - 2; });
  spa.gw.run(4);  // the start's board has come and gone
  ASSERT_FALSE(spa.next_shown());
  if (c.wipe) {
    spa.bar->EnableItems();
    spa.bar->Next(true);
    spa.gw.run(4.4);
    EXPECT_FALSE(spa.next_shown()) << "not before the board sequence ends";
    EXPECT_TRUE(spa.bar->tick[0]->active_self()) << "each wipe ticks the board";
    spa.gw.run(0.2);
  } else {
    spa.bar->Next(false);
    spa.bar->EnableItems();
    spa.gw.step(2);
  }
  EXPECT_EQ(spa.next_shown(), c.shown);
  spa.gw.run(3);
  EXPECT_EQ(spa.next_shown(), c.shown) << "never hidden again";
}

INSTANTIATE_TEST_SUITE_P(Steps, SpaNextButton,
                         ::testing::Values(NextCase{2, false, true}, NextCase{5, false, true}, NextCase{8, false, true},
                                           NextCase{11, false, true}, NextCase{3, true, true}, NextCase{6, true, true},
                                           NextCase{9, true, true}, NextCase{12, true, false}));

TEST(SpaSequence, TicksFollowTheListOrderOnePerBoardShowing) {
  Spa spa;
  spa.gw.run(4);
  for (int i = 0; i < 4; ++i) {
    spa.bar->Next(true);
    spa.gw.run(1.4);
    EXPECT_FALSE(spa.bar->tick[static_cast<size_t>(i)]->active_self());
    spa.gw.run(0.2);
    EXPECT_TRUE(spa.bar->tick[static_cast<size_t>(i)]->active_self());
    EXPECT_TRUE(spa.bar->tick[static_cast<size_t>(i)]->child(0)->get_component<eng::ParticleEffect>()->is_playing());
    spa.gw.run(3);
  }
  EXPECT_EQ(spa.bar->checked(), 4);
  EXPECT_FALSE(spa.bar->tick[4]->active_self()) << "the nose strip's tick waits for the strip";
}

// Two showings less than two seconds apart both tick the tick that `check` names then: the
// same one twice, while `check` still moves on twice.
TEST(SpaSequence, OverlappingBoardShowingsTickTheSameTickTwice) {
  Spa spa;
  spa.gw.run(4);
  spa.bar->Next(true);
  spa.gw.run(1);
  spa.bar->Next(true);
  spa.gw.run(6);
  EXPECT_TRUE(spa.bar->tick[0]->active_self());
  EXPECT_FALSE(spa.bar->tick[1]->active_self());
  EXPECT_EQ(spa.bar->checked(), 2);
}

// What the sequence relies on in each spa scene: the tools of every step on their tray
// nodes (switched off), a pointer-hit group on each tray node, the tissue with its trigger
// shape on the wipe tools, at least five drops named "Drop" with trigger shapes, and ticks
// whose first child carries a particle effect (one more in the scene with the nose strip).
class SpaSceneWiring : public ::testing::TestWithParam<std::pair<const char*, size_t>> {};

TEST_P(SpaSceneWiring, EveryStepFindsWhatItSwitchesOn) {
  const auto [scene, ticks] = GetParam();
  test::GameWorld gw;
  ASSERT_TRUE(gw.load(scene));
  BottomBar* bar = gw.w().find_all<BottomBar>().front();
  ASSERT_EQ(bar->Tools.size(), 12u);
  ASSERT_EQ(bar->ToolsAnim.size(), 12u);
  const std::string_view treatment[] = {"Cleaner", "Scrub", "Mask", "Shinner"};
  for (int s = 0; s < 12; ++s) {
    SCOPED_TRACE(s);
    eng::Node& tray = *bar->Tools[static_cast<size_t>(s)];
    auto* drag = tray.get_component<salon::DragScript>();
    ASSERT_NE(drag, nullptr);
    EXPECT_FALSE(drag->enabled());
    EXPECT_NE(tray.get_component<eng::PointerHitGroup>(), nullptr);
    ASSERT_TRUE(drag->DragObj && drag->HideIt && drag->Indicator);
    auto* tool = tray.get_component<salon::ScratchTool>();
    if (s % 3 == 2) {
      EXPECT_EQ(tool, nullptr);
      EXPECT_NE(drag->DragObj->get_component<salon::Tissue>(), nullptr);
      EXPECT_NE(drag->DragObj->get_component<eng::Collider2D>(), nullptr);
    } else {
      ASSERT_NE(tool, nullptr);
      EXPECT_FALSE(tool->enabled());
      EXPECT_EQ(tool->type_name(), s % 3 == 0 ? treatment[s / 3] : "Shower");
      EXPECT_TRUE(tool->ScratchMask && tool->Scratch && tool->Slider && tool->Pos && tool->Toolbar);
    }
  }
  size_t drops = 0;
  for (auto& d : bar->Drops->children()) {
    EXPECT_EQ(d->name(), "Drop");
    EXPECT_NE(d->get_component<eng::Image>(), nullptr);
    EXPECT_NE(d->get_component<eng::Collider2D>(), nullptr);
    ++drops;
  }
  EXPECT_GE(drops, 5u);
  ASSERT_EQ(bar->tick.size(), ticks);
  for (auto& t : bar->tick) {
    ASSERT_TRUE(t && t->child(0));
    EXPECT_NE(t->child(0)->get_component<eng::ParticleEffect>(), nullptr);
  }
  EXPECT_TRUE(bar->Board && bar->Fade && bar->FadePart && bar->Next_Button && bar->Slider && bar->part);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SpaSceneWiring,
                         ::testing::Values(std::make_pair("SpaScene", size_t{5}), std::make_pair("MenSpaScene", size_t{4})));
