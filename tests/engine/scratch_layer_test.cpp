// The erasable mask components: the mode setter and its delayed reset, progress in whole
// steps of 1/255 kept between strokes, pointer input only while switched on and pressed, the
// drag point's shift (and the work offset pointer drivers read), partial texture uploads,
// and a picture that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/services/null_renderer.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/mask/scratch_layer.h"
#include "engine/ui/canvas.h"
#include "tests/support/art_folder.h"
#include "tests/support/engine_world.h"

namespace {

// Records texture uploads; draws nothing.
class UploadRecorder final : public eng::NullRenderer {
 public:
  struct Upload {
    eng::TextureId tex;
    eng::RectI region;
  };
  std::vector<Upload> uploads;
  int quads = 0;
  void update_texture(eng::TextureId tex, eng::RectI region, const uint8_t*, int) override { uploads.push_back({tex, region}); }
  void draw_quad(eng::TextureId, const eng::Vec2[4], const eng::Vec2[4], eng::Color) override { ++quads; }
};

// A 1080 x 1920 screen whose canvas puts reference pixels on screen pixels, the world origin
// at the screen centre (540, 960). The layer is 400 x 400 reference pixels at the origin, so
// one picture pixel of "solid" is 4 screen pixels.
struct MaskWorld : test::ArtFolder, test::EngineWorld {
  eng::Node* layer_node = nullptr;
  eng::ScratchLayer* layer = nullptr;
  eng::ScratchMask* mask = nullptr;

  explicit MaskWorld(const std::string& sprite = "solid", int mode = 0, eng::Services services = {})
      : test::EngineWorld(services, config()) {
    add_camera();
    eng::Node* canvas = w().create_node("Canvas");
    canvas->add_component<eng::Canvas>();
    layer_node = canvas->create_child("Layer");
    layer_node->set_active(false);  // awake once the fields are set
    layer_node->set_size({400, 400});
    layer = &layer_node->add_component<eng::ScratchLayer>();
    layer->sprite = {sprite};
    layer->brush_radius = 2;
    mask = &layer_node->add_component<eng::ScratchMask>();
    mask->mode = mode;
    layer_node->set_active(true);
    step(2);  // the mask starts and its reset runs
  }
  uint8_t coverage(int x, int y) { return layer->surface()->coverage()[static_cast<size_t>(y) * layer->surface()->width() + x]; }
  bool all_coverage(uint8_t v) {
    auto c = layer->surface()->coverage();
    return std::all_of(c.begin(), c.end(), [v](uint8_t x) { return x == v; });
  }
  void down(eng::Vec2 s) { w().input().pointer_down(0, s); step(); }
  void move(eng::Vec2 s) { w().input().pointer_move(0, s); step(); }
  void up(eng::Vec2 s) { w().input().pointer_up(0, s); step(); }
};

constexpr eng::Vec2 kCentre{540, 960};

}  // namespace

TEST(ScratchLayer, ModeSetterZeroesProgressAtOnceAndResetsTheLayerAfterTheDelay) {
  struct Case {
    int mode;
    uint8_t coverage_after;
    float brush_scale;
  };
  for (const Case c : {Case{0, 255, 0.9f}, Case{1, 0, 1.0f}}) {
    SCOPED_TRACE(c.mode);
    MaskWorld mw("solid", 1 - c.mode);
    mw.layer->surface()->reset_whole();
    mw.layer->surface()->set_mode(eng::ScratchMode::erase);
    mw.layer->stroke_at({10, 10});
    mw.layer->stroke_at({90, 90});
    mw.layer->set_input(true);
    ASSERT_GT(mw.mask->progress(), 0.0f);

    mw.mask->set_mode(c.mode);
    EXPECT_EQ(mw.mask->progress(), 0.0f);
    EXPECT_LT(mw.coverage(10, 10), 128) << "the layer itself waits for the delay";
    EXPECT_TRUE(mw.layer->input());

    mw.step();  // one frame is more than 0.001 s
    EXPECT_TRUE(mw.all_coverage(c.coverage_after));
    EXPECT_FLOAT_EQ(mw.layer->surface()->brush_radius(), 2 * c.brush_scale);
    EXPECT_FALSE(mw.layer->input());
    EXPECT_EQ(mw.mask->progress(), 0.0f);
    EXPECT_EQ(mw.mask->current_mode(), c.mode);

    // The next input starts a new stroke: no line back to (90, 90).
    mw.layer->surface()->take_dirty_rect();
    mw.layer->stroke_at({10, 50});
    const eng::RectI d = mw.layer->surface()->take_dirty_rect();
    EXPECT_LT(d.x + d.w, 20);
  }
}

TEST(ScratchLayer, StartingMaskAppliesItsConfiguredMode) {
  MaskWorld restore("solid", 1);
  EXPECT_TRUE(restore.all_coverage(0));
  EXPECT_EQ(restore.mask->current_mode(), 1);
  MaskWorld erase("solid", 0);
  EXPECT_TRUE(erase.all_coverage(255));
}

TEST(ScratchLayer, ProgressIsWholeStepsOf255thsAndKeptWithoutStrokes) {
  // 255 pixels in a row, a 2 px brush: a line to x = 252 removes pixels 0..253 of 255.
  MaskWorld mw("row", 0);
  mw.layer->stroke_at({0, 0.5f});
  mw.layer->stroke_at({252, 0.5f});
  EXPECT_EQ(mw.mask->progress(), 254.0f / 255.0f);
  mw.step(30);
  EXPECT_EQ(mw.mask->progress(), 254.0f / 255.0f) << "no strokes, no change";
  mw.layer->stroke_at({254, 0.5f});
  EXPECT_EQ(mw.mask->progress(), 1.0f);
}

TEST(ScratchLayer, RestoreModeProgressGrowsAsTheLayerIsPaintedBack) {
  MaskWorld mw("row", 1);
  EXPECT_EQ(mw.mask->progress(), 0.0f);
  mw.layer->stroke_at({0, 0.5f});
  mw.layer->stroke_at({254, 0.5f});
  EXPECT_EQ(mw.mask->progress(), 1.0f);
}

TEST(ScratchLayer, PointerStrokesOnlyWhileInputIsOnAndAPointerIsDown) {
  MaskWorld mw;
  mw.down(kCentre);
  mw.move(kCentre + eng::Vec2{40, 0});
  EXPECT_TRUE(mw.all_coverage(255)) << "input off";
  mw.up(kCentre);

  mw.layer->set_input(true);
  mw.w().input().pointer_move(0, kCentre);  // hovering: no pointer is down
  mw.step(3);
  EXPECT_TRUE(mw.all_coverage(255)) << "pointer up";

  mw.down(kCentre);
  EXPECT_LT(mw.coverage(50, 50), 128) << "the screen centre is the picture's centre";
  mw.move(kCentre + eng::Vec2{0, 160});  // 40 picture pixels up
  EXPECT_LT(mw.coverage(50, 30), 128) << "the line joins the two points";
  EXPECT_EQ(mw.coverage(50, 80), 255);
}

TEST(ScratchLayer, DragPointShiftsTheWorkingPointRightAndUpInPicturePixels) {
  MaskWorld mw;
  eng::Node* point = mw.w().create_node("Pos");
  point->set_local_position({20, 10, 0});
  mw.mask->set_drag_point(eng::Ref<eng::Node>(point));
  EXPECT_EQ(mw.mask->drag_point(), point);
  const eng::Vec2 offset = mw.layer->work_offset_screen();
  EXPECT_NEAR(offset.x, 80, 1e-3);  // 4 screen pixels per picture pixel
  EXPECT_NEAR(offset.y, 40, 1e-3);

  mw.layer->set_input(true);
  mw.down(kCentre);
  EXPECT_LT(mw.coverage(70, 40), 128);
  EXPECT_EQ(mw.coverage(50, 50), 255);
}

TEST(ScratchLayer, UploadsTheWholePictureOnceAndThenOnlyWhatChanged) {
  UploadRecorder renderer;
  eng::Services s;
  s.renderer = &renderer;
  MaskWorld mw("solid", 0, s);
  ASSERT_FALSE(renderer.uploads.empty());
  EXPECT_EQ(renderer.uploads.front().region, (eng::RectI{0, 0, 100, 100}));
  const size_t before = renderer.uploads.size();
  mw.step(3);
  EXPECT_EQ(renderer.uploads.size(), before) << "an idle frame uploads nothing";

  mw.layer->stroke_at({30, 60});
  mw.step();
  ASSERT_EQ(renderer.uploads.size(), before + 1);
  const eng::RectI r = renderer.uploads.back().region;
  EXPECT_LE(r.w, 6);
  EXPECT_LE(r.h, 6);
  EXPECT_LE(r.x, 30);
  EXPECT_GE(r.x + r.w, 30);
  EXPECT_GT(renderer.quads, 0);
}

TEST(ScratchLayer, PictureThatCannotBeReadLeavesAnEmptyLayerThatDoesNothing) {
  MaskWorld mw("no_such_picture", 0);
  EXPECT_EQ(mw.layer->surface(), nullptr);
  EXPECT_TRUE(mw.w().log().contains("no_such_picture"));
  mw.layer->set_input(true);
  mw.down(kCentre);
  mw.layer->stroke_at({1, 1});
  mw.mask->set_mode(1);
  mw.step(2);
  EXPECT_EQ(mw.mask->progress(), 0.0f);
  EXPECT_EQ(mw.layer->work_offset_screen(), (eng::Vec2{0, 0}));
}

TEST(ScratchLayer, ModeOtherThanEraseOrRestoreIsRefused) {
  MaskWorld mw("solid", 0);
  mw.mask->set_mode(7);
  mw.step();
  EXPECT_EQ(mw.mask->current_mode(), 0);
  EXPECT_TRUE(mw.w().log().contains("mode 7"));
}
