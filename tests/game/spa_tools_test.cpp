// The scratch-progress tools: a tool finishes only on a progress of exactly 1, 0.2 s after
// the slider is full; completion while the finger is still down stops the tool sound and
// hands over to the next step; only the first drag starts the check; the set-up's mode
// setter clears or fills the layer 0.001 s later; the Shinner's log line per frame.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/mask/scratch_layer.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/hit_group.h"
#include "game/audio/sound_manager.h"
#include "game/spa/bottom_bar.h"
#include "game/spa/drag_script.h"
#include "game/spa/scratch_tools.h"
#include "game/spa/spa_types.h"
#include "tests/support/art_folder.h"
#include "tests/support/engine_world.h"
#include "tests/support/game_world.h"

namespace {

// A cleaner on a tray node over a 255 x 1 pixel layer ("row", brush radius 2), with a
// BottomBar that starts at step 6 and has no tools of its own: the layer is stroked
// directly, so its progress can be set to the exact step wanted.
struct RowTool : test::ArtFolder, test::EngineWorld {
  eng::ScratchLayer* layer = nullptr;
  eng::ScratchMask* mask = nullptr;
  salon::BottomBar* bar = nullptr;
  salon::DragScript* drag = nullptr;
  salon::Cleaner* cleaner = nullptr;
  eng::Image* fill = nullptr;
  eng::Image* dirt = nullptr;
  eng::Node* slider = nullptr;
  static constexpr eng::Vec2 kTray{540, 360};

  RowTool() : test::EngineWorld({}, config()) {
    salon::register_spa_types(registry);
    add_camera();
    eng::Node* canvas = w().create_node("Canvas");
    canvas->add_component<eng::Canvas>();

    eng::Node* face = canvas->create_child("Layer");
    face->set_active(false);
    face->set_size({510, 2});
    layer = &face->add_component<eng::ScratchLayer>();
    layer->sprite = {"row"};
    layer->brush_radius = 2;
    mask = &face->add_component<eng::ScratchMask>();
    face->set_active(true);

    dirt = &canvas->create_child("Dirt")->add_component<eng::Image>();
    slider = canvas->create_child("Slider");
    fill = &slider->create_child("Fill")->add_component<eng::Image>();
    slider->set_active(false);
    eng::Node* bar_node = canvas->create_child("Bar");
    bar_node->set_active(false);
    bar = &bar_node->add_component<salon::BottomBar>();
    bar->current_Tool = 5;
    bar_node->set_active(true);

    eng::Node* tray = canvas->create_child("Tray");
    tray->set_active(false);
    tray->set_local_position({0, -600, 0});
    tray->set_size({200, 200});
    tray->add_component<eng::Image>();
    tray->add_component<eng::PointerHitGroup>();
    eng::Node* hand = tray->create_child("InHand");
    hand->set_active(false);
    drag = &tray->add_component<salon::DragScript>();
    drag->DragObj = hand;
    drag->HideIt = tray->create_child("Picture");
    drag->Indicator = tray->create_child("Glow");
    cleaner = &tray->add_component<salon::Cleaner>();
    cleaner->Toolbar = bar;
    cleaner->ScratchMask = mask;
    cleaner->Scratch = layer;
    cleaner->Slider = slider;
    cleaner->Pos = canvas->create_child("Pos");
    cleaner->Dirt = dirt;
    tray->set_active(true);
    step(2);
  }
  // Presses the tray and moves beyond the drag threshold: the drag starts.
  void start_drag() {
    w().input().pointer_down(0, kTray);
    step();
    w().input().pointer_move(0, kTray + eng::Vec2{0, 40});
    step();
  }
};

// Sweeps the work point of a real scene's tool over a layer in rows, one move per frame,
// until done() holds or the pass ends; the finger stays down. Returns done().
bool sweep(test::GameWorld& gw, eng::Node& tray, eng::ScratchLayer& layer, const std::function<bool()>& done) {
  const eng::Vec2 start = gw.screen_of(tray);
  gw.press(start);
  gw.move(start + eng::Vec2{0, 40});
  const eng::Vec2 offset = layer.work_offset_screen();
  eng::Vec2 k[4];
  layer.node().world_corners(k);
  const eng::Camera& cam = *gw.w().main_camera();
  const eng::Vec2 lo = cam.world_to_screen(k[0]), hi = cam.world_to_screen(k[2]);
  bool right = true;
  for (float y = lo.y; y <= hi.y + 1; y += 40, right = !right)
    for (float t = 0; t <= 1.0001f; t += 0.04f) {
      const float x = right ? lo.x + (hi.x - lo.x) * t : hi.x - (hi.x - lo.x) * t;
      gw.move(eng::Vec2{x, y} - offset);
      if (done()) return true;
    }
  return done();
}

struct Spa {
  test::GameWorld gw;
  salon::BottomBar* bar = nullptr;
  // Starts at the step after stored_step. A rinse needs the layer its stage's tool showed.
  explicit Spa(int stored_step = -1) {
    EXPECT_TRUE(gw.load("SpaScene"));
    bar = gw.w().find_all<salon::BottomBar>().front();
    bar->current_Tool = stored_step;
    const int entered = stored_step + 1;
    if (entered % 3 == 1) {
      eng::Ref<eng::Node>* layers[] = {&bar->Cleaner, &bar->Scrub, &bar->Mask, &bar->Shinner};
      (*layers[entered / 3])->set_active(true);
    }
    gw.step();
    gw.run(3.5);  // the board has shown itself and gone
  }
  eng::Node& tray(int step) { return *bar->Tools[static_cast<size_t>(step)]; }
  salon::ScratchTool& tool(int step) { return *tray(step).get_component<salon::ScratchTool>(); }
  int tool_cue() { return gw.w().single<salon::SoundManager>() ? gw.w().single<salon::SoundManager>()->tool_cue() : -2; }
};

}  // namespace

TEST(SpaTools, ProgressOf254In255NeverFinishesTheToolAndExactlyOneDoes) {
  RowTool t;
  EXPECT_EQ(t.bar->current_Tool, 6);
  t.start_drag();
  EXPECT_TRUE(t.slider->active_self());
  EXPECT_TRUE(t.layer->input());
  EXPECT_FALSE(t.cleaner->first_drag_pending());
  t.layer->set_input(false);  // from here on only the strokes below touch the layer
  t.layer->new_stroke();

  t.layer->stroke_at({0, 0.5f});
  t.layer->stroke_at({252, 0.5f});
  ASSERT_EQ(t.mask->progress(), 254.0f / 255.0f);
  t.step(120);
  EXPECT_EQ(t.fill->fill_amount(), 254.0f / 255.0f);
  EXPECT_TRUE(t.cleaner->enabled());
  EXPECT_TRUE(t.drag->enabled());
  EXPECT_EQ(t.bar->current_Tool, 6);

  t.layer->stroke_at({254, 0.5f});
  t.step();  // check copies 1 to the slider and sees it after one frame
  t.step();
  EXPECT_EQ(t.fill->fill_amount(), 1.0f);
  t.step(9);  // 0.15 s of the 0.2 s wait
  EXPECT_TRUE(t.drag->enabled());
  t.step(4);
  EXPECT_FALSE(t.drag->enabled());
  EXPECT_FALSE(t.cleaner->enabled());
  EXPECT_FALSE(t.slider->active_self());
  EXPECT_FALSE(t.drag->DragObj->active_self()) << "the tool in hand goes although the finger is down";
  EXPECT_EQ(t.bar->current_Tool, 7);
  EXPECT_EQ(t.dirt->get_color(), (eng::Color{1, 1, 1, 0.5f}));
}

// Completion usually comes while the finger is down: the tool sound stops with the check,
// and the end of that drag never reaches the tool.
struct FinishCase {
  int step;
  int tool_cue;
  bool input_after;
};

class SpaToolFinish : public ::testing::TestWithParam<FinishCase> {};

TEST_P(SpaToolFinish, StopsTheToolSoundAndHandsOverWhileTheFingerIsDown) {
  const FinishCase c = GetParam();
  Spa spa(c.step - 1);
  ASSERT_EQ(spa.bar->current_Tool, c.step);
  salon::ScratchTool& tool = spa.tool(c.step);
  eng::ScratchLayer& layer = *tool.Scratch;
  int cue_while_dragging = -3;
  const bool done = sweep(spa.gw, spa.tray(c.step), layer, [&] {
    if (cue_while_dragging == -3) cue_while_dragging = spa.tool_cue();
    return spa.bar->current_Tool == c.step + 1;
  });
  ASSERT_TRUE(done);
  EXPECT_EQ(cue_while_dragging, c.tool_cue);
  EXPECT_TRUE(spa.gw.w().input().pointer_held(0));
  EXPECT_EQ(spa.tool_cue(), -1);
  EXPECT_FALSE(tool.enabled());
  EXPECT_FALSE(spa.tray(c.step).get_component<salon::DragScript>()->enabled());
  EXPECT_FALSE(tool.Slider->active_self());
  EXPECT_EQ(layer.input(), c.input_after);
  spa.gw.release(spa.gw.screen_of(spa.tray(c.step)));
  EXPECT_EQ(spa.tool_cue(), -1);
  EXPECT_EQ(spa.bar->current_Tool, c.step + 1);
}

INSTANTIATE_TEST_SUITE_P(Tools, SpaToolFinish,
                         ::testing::Values(FinishCase{0, 0, true}, FinishCase{1, 1, false}, FinishCase{3, 0, true},
                                           FinishCase{6, 0, true}, FinishCase{9, 0, true}, FinishCase{10, 1, false}));

TEST(SpaTools, LaterDragsContinueFromTheMaskAndNeverStartASecondCheck) {
  Spa spa;
  eng::Node& tray = spa.tray(0);
  salon::ScratchTool& cleaner = spa.tool(0);
  eng::ScratchMask& mask = *cleaner.ScratchMask;
  sweep(spa.gw, tray, *cleaner.Scratch, [&] { return mask.progress() > 0.3f; });
  spa.gw.release(spa.gw.screen_of(tray));
  EXPECT_FALSE(cleaner.Slider->active_self());
  EXPECT_FALSE(cleaner.Scratch->input());
  const float kept = mask.progress();
  spa.gw.run(1);
  EXPECT_EQ(mask.progress(), kept);

  const eng::Vec2 start = spa.gw.screen_of(tray);
  spa.gw.press(start);
  spa.gw.move(start + eng::Vec2{0, 40});
  EXPECT_TRUE(cleaner.Slider->active_self());
  EXPECT_GE(cleaner.Slider->child(0)->get_component<eng::Image>()->fill_amount(), kept);
  spa.gw.release(start + eng::Vec2{0, 40});

  ASSERT_TRUE(sweep(spa.gw, tray, *cleaner.Scratch, [&] { return spa.bar->current_Tool >= 1; }));
  spa.gw.run(1);
  EXPECT_EQ(spa.bar->current_Tool, 1) << "one check, one step";
}

TEST(SpaTools, SetUpClearsARestoreLayerAndTheShowerMakesItWholeAfterTheDelay) {
  Spa spa(2);  // step 3: the scrub
  eng::ScratchLayer& layer = *spa.tool(3).Scratch;
  const auto all = [&](uint8_t v) {
    auto c = layer.surface()->coverage();
    return std::all_of(c.begin(), c.end(), [v](uint8_t x) { return x == v; });
  };
  EXPECT_TRUE(all(0));
  EXPECT_FLOAT_EQ(layer.surface()->brush_radius(), layer.brush_radius);
  EXPECT_EQ(spa.tool(3).ScratchMask->current_mode(), 1);

  spa.bar->EnableItems();  // step 4: the shower rinses the same layer
  spa.gw.step();           // its set-up
  EXPECT_TRUE(all(0)) << "not before 0.001 s";
  spa.gw.step();
  EXPECT_TRUE(all(255));
  EXPECT_FLOAT_EQ(layer.surface()->brush_radius(), layer.brush_radius * 0.9f);
  EXPECT_EQ(spa.tool(4).ScratchMask->progress(), 0.0f);
}

// The Shinner logs its fill as it passes each tenth, from its first drag: one line for the
// start, none while it rests, more when a stroke moves it on, never one a frame.
TEST(SpaTools, ShinnerLogsItsFillAsItPassesEachTenthNotEveryFrame) {
  Spa spa(8);
  const auto lines = [&] {
    int n = 0;
    for (auto& l : spa.gw.w().log().lines()) n += l.find("Shinner Enter ") != std::string::npos;
    return n;
  };
  EXPECT_EQ(lines(), 0);
  const eng::Vec2 start = spa.gw.screen_of(spa.tray(9));
  spa.gw.press(start);
  spa.gw.move(start + eng::Vec2{0, 40});
  spa.gw.release(start + eng::Vec2{0, 40});
  EXPECT_TRUE(spa.gw.logged("Shinner Enter 0"));
  const int after_drag = lines();
  EXPECT_GE(after_drag, 1);
  spa.gw.step(30);
  EXPECT_EQ(lines(), after_drag) << "a resting fill writes nothing";
  const eng::Vec2 face = spa.gw.screen_of(*spa.bar->Shinner);
  spa.gw.press(start);
  for (int i = 0; i < 20; ++i) spa.gw.move(face + eng::Vec2{static_cast<float>(i * 12 - 120), 0});
  spa.gw.release(face);
  spa.gw.step(2);
  EXPECT_GT(lines(), after_drag) << "a stroke that moves the fill writes a line";
  EXPECT_LE(lines(), 11) << "at most a line a tenth";
}
