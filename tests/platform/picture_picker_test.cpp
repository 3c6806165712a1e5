// The picture picker over a gallery folder of real PNGs and one damaged file, as kept nodes of
// a world pressed through its input dispatch: the list it shows, what a tap, a cancel and a
// drag do, the placeholder of a picture that will not load, its thumbnails (loaded once, in the
// background or waited for, cut at the grid, given back on close), and its layout.
#include "platform/desktop/picture_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/null_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite_catalog.h"
#include "engine/ui/text.h"
#include "platform/desktop/desktop_gallery.h"
#include "platform/headless/screenshot.h"
#include "tests/support/engine_world.h"
#include "tests/support/files.h"

namespace eng {
namespace {
namespace fs = std::filesystem;

constexpr TextureId kSpriteIds = 100000;  // sprites loaded from the art folder are numbered from here

// Keeps the textures made while the game runs alive, and records the quads and texts drawn
// with the cut each was drawn under.
class RecordingRenderer final : public NullRenderer {
 public:
  struct Quad {
    TextureId tex;
    Vec2 corners[4], uv[4];
    std::optional<RectF> clip;
  };

  TextureId load_texture(std::string_view) override { return ++sprites; }
  TextureId create_texture(int w, int h) override {
    ++made;
    live.insert(made);
    sizes.push_back({w, h});
    return made;
  }
  void destroy_texture(TextureId tex) override {
    if (tex < kSpriteIds) EXPECT_EQ(live.erase(tex), 1u) << "texture " << tex;
  }
  void draw_quad(TextureId tex, const Vec2 corners[4], const Vec2 uv[4], Color) override {
    Quad q{tex, {}, {}, clip};
    std::copy(corners, corners + 4, q.corners);
    std::copy(uv, uv + 4, q.uv);
    quads.push_back(q);
  }
  void draw_text(const TextDraw& text) override { texts.emplace_back(text.text); }
  void set_clip(const RectF* box) override {
    clip.reset();
    if (box) clip = *box;
  }

  bool wrote(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
  void clear() { quads.clear(), texts.clear(); }

  int made = 0;
  TextureId sprites = kSpriteIds;
  std::set<TextureId> live;
  std::vector<Vec2i> sizes;
  std::vector<Quad> quads;
  std::vector<std::string> texts;
  std::optional<RectF> clip;
};

Picture solid(int w, int h, uint8_t shade) {
  Picture pic{w, h, {}};
  for (int i = 0; i < w * h; ++i) pic.rgba.insert(pic.rgba.end(), {shade, 40, 90, 255});
  return pic;
}

Services with(Renderer& renderer) {
  Services s;
  s.renderer = &renderer;
  return s;
}

WorldConfig with_art() {
  WorldConfig c;
  c.assets_dir = SALON_BINARY_DIR "/assets";
  return c;
}

using Thumb = PicturePicker::Thumb;

class PickerTest : public ::testing::Test {
 protected:
  // In the gallery, newest first: c.png (600 x 300), broken.png (not a PNG inside),
  // Salon/b.png (40 x 80), a.png (10 x 10).
  PickerTest() {
    ew.add_camera();
    picker.attach(ew.w());
    c = add("c.png", solid(600, 300, 200), 1);
    broken = (dir.path() / "broken.png").string();
    test::write_bytes(broken, "\x89PNG\r\n\x1a\n but the rest is not a picture");
    fs::last_write_time(broken, now - std::chrono::minutes(2));
    b = add("Salon/b.png", solid(40, 80, 120), 3);
    a = add("a.png", solid(10, 10, 60), 4);
    picker.set_wait_for_thumbnails(true);  // each frame shows what it started loading
  }

  std::string add(const std::string& name, const Picture& pic, int minutes_ago) {
    const fs::path path = dir.path() / name;
    EXPECT_TRUE(write_png(pic, path));
    fs::last_write_time(path, now - std::chrono::minutes(minutes_ago));
    return path.string();
  }
  void many(int n) {
    for (int i = 0; i < n; ++i) add("Many/p" + std::to_string(i) + ".png", solid(4, 4, 30), 10 + i);
  }
  void start_pick() {
    gallery.pick_picture([this](std::string path) { answers.push_back(std::move(path)); });
  }
  void step(int frames = 1) { ew.step(frames); }

  // ---- the screen, through the world's own input ---------------------------------------------
  RectF screen_box(const Node& n) {
    Vec2 w[4];
    n.world_corners(w);
    Camera& cam = *ew.w().main_camera();
    const Vec2 lo = cam.world_to_screen(w[0]), hi = cam.world_to_screen(w[2]);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  static Vec2 centre(const RectF& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
  Vec2 tile_centre(int index) {
    Node* n = picker.tile_node(index);
    EXPECT_TRUE(n) << "tile " << index;
    return n ? centre(screen_box(*n)) : Vec2{};
  }
  Vec2 cancel_centre(PicturePicker* p = nullptr) { return centre(screen_box(*(p ? p : &picker)->cancel_button())); }
  RectF grid_box(PicturePicker* p = nullptr) { return screen_box(*(p ? p : &picker)->root()->find("Screen/Panel/Grid")); }
  void down(Vec2 p) {
    ew.w().input().pointer_down(0, p);
    step();
  }
  void move(Vec2 p) {
    ew.w().input().pointer_move(0, p);
    step();
  }
  void up(Vec2 p) {
    ew.w().input().pointer_up(0, p);
    step();
  }
  void tap(Vec2 p) {
    down(p);
    up(p);
  }
  // Presses, goes past the drag threshold in the drag's direction, on to dy, and lets go.
  void drag(Vec2 from, float dy) {
    down(from);
    move(from + Vec2{0, dy > 0 ? 20.0f : -20.0f});
    move(from + Vec2{0, dy});
    up(from + Vec2{0, dy});
  }
  long count(Thumb thumb) {
    return std::count_if(picker.tiles().begin(), picker.tiles().end(), [&](const auto& t) { return t.thumb == thumb; });
  }
  std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const auto& tile : picker.tiles()) out.push_back(tile.path);
    return out;
  }
  bool shown(const std::string& path, PicturePicker* p = nullptr) {
    Node* n = (p ? p : &picker)->root()->find(path);
    return n && n->active_in_hierarchy();
  }

  const fs::file_time_type now = fs::file_time_type::clock::now();
  test::TempDir dir{"salon-picker"};
  DesktopGallery gallery{dir.path()};
  RecordingRenderer renderer;  // before the world and the picker: they give their textures back
  test::EngineWorld ew{with(renderer), with_art()};
  std::unique_ptr<PicturePicker> owned = std::make_unique<PicturePicker>(gallery);
  PicturePicker& picker = *owned;
  std::string a, b, c, broken;
  std::vector<std::string> answers;
};

// ---- the list and the answers -------------------------------------------------------------

TEST_F(PickerTest, OpensWithThePickListingNewestFirstAndClosesWithIt) {
  step();
  EXPECT_FALSE(picker.showing());
  EXPECT_FALSE(shown("Screen"));
  EXPECT_TRUE(picker.tiles().empty());
  EXPECT_TRUE(renderer.quads.empty() && renderer.texts.empty()) << "nothing shows while no pick waits";
  start_pick();
  EXPECT_TRUE(picker.showing());
  EXPECT_EQ(paths(), (std::vector<std::string>{c, broken, b, a}));
  EXPECT_EQ(picker.tiles()[2].name, "b.png");

  step();
  EXPECT_TRUE(shown("Screen/Panel/Grid/List/Tile3"));
  EXPECT_FALSE(shown("Screen/Panel/Empty"));
  EXPECT_TRUE(renderer.wrote("Choose a picture"));
  EXPECT_TRUE(renderer.wrote("Cancel"));
  EXPECT_TRUE(renderer.wrote("c.png"));
  EXPECT_EQ(picker.root()->get_component<Canvas>()->sort_order, PicturePicker::kSortOrder);
  EXPECT_EQ(ew.w().find("/PicturePicker"), picker.root()) << "a top-level node, kept across loads";

  gallery.answer_pick("");  // answered elsewhere: the picker follows
  EXPECT_FALSE(picker.showing());
  EXPECT_FALSE(shown("Screen"));
  renderer.clear();
  step();
  EXPECT_TRUE(renderer.quads.empty() && renderer.texts.empty());
}

TEST_F(PickerTest, TapOnATileAnswersWithItsPathAndCancelWithNothing) {
  struct Case {
    int tile;  // -1: the Cancel button
    std::string answer;
  };
  for (const Case& k : {Case{0, c}, Case{2, b}, Case{3, a}, Case{-1, ""}}) {
    start_pick();
    step(2);
    tap(k.tile < 0 ? cancel_centre() : tile_centre(k.tile));
    EXPECT_EQ(answers, std::vector<std::string>{k.answer}) << "tile " << k.tile;
    EXPECT_FALSE(gallery.picking());
    EXPECT_FALSE(picker.showing());
    EXPECT_FALSE(shown("Screen"));
    answers.clear();
  }
}

TEST_F(PickerTest, PressesThatAreNoTapAnswerNothing) {
  start_pick();
  step();
  const RectF first = screen_box(*picker.tile_node(0)), second = screen_box(*picker.tile_node(1));
  const Vec2 between{(first.right() + second.x) / 2, centre(first).y};  // the gap
  const Vec2 title = centre(screen_box(*picker.root()->find("Screen/Panel/Title")));
  const RectF grid = grid_box();
  const Vec2 below_the_last{centre(grid).x, grid.y + 20};  // inside the grid, past the list's end
  down(cancel_centre());  // off Cancel before the release
  up(title);
  down(tile_centre(0));  // from one tile to the next
  up(tile_centre(1));
  for (Vec2 p : {between, title, Vec2{5, 5}, below_the_last}) tap(p);
  up(tile_centre(0));  // a release without its press
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(picker.showing());

  // A small slip of the finger is still a tap.
  const float slip = ew.w().input().drag_threshold / 2;
  down(tile_centre(3));
  move(tile_centre(3) + Vec2{slip, 0});
  up(tile_centre(3) + Vec2{slip, 0});
  EXPECT_EQ(answers, std::vector<std::string>{a});
}

TEST_F(PickerTest, ChooseAndCancelAnswerLikeTapsAndRefuseWithoutAPick) {
  test::LogCapture log;
  EXPECT_FALSE(picker.choose(0));
  EXPECT_FALSE(picker.cancel());
  EXPECT_TRUE(log.contains("no picture pick is waiting"));
  start_pick();
  EXPECT_FALSE(picker.choose(4));
  EXPECT_FALSE(picker.choose(-1));
  EXPECT_TRUE(log.contains("no picture 4 (there are 4)"));
  EXPECT_TRUE(picker.showing());
  EXPECT_TRUE(picker.choose(2));
  step(2);  // the damaged one is known now
  start_pick();
  step(2);
  ASSERT_EQ(picker.tiles()[1].thumb, Thumb::Broken);
  EXPECT_TRUE(picker.choose(1));  // a script may pick a damaged file on purpose
  start_pick();
  EXPECT_TRUE(picker.cancel());
  EXPECT_EQ(answers, (std::vector<std::string>{b, broken, ""}));

  // They press the same buttons a player does: a button switched off answers nothing.
  start_pick();
  step();
  picker.tile_node(0)->get_component<Button>()->interactable = false;
  tap(tile_centre(0));
  EXPECT_TRUE(picker.showing());
  picker.choose(0);
  EXPECT_EQ(answers.back(), c) << "choose() answers even so";
}

TEST_F(PickerTest, AnAnswerThatStartsTheNextPickOpensAFreshList) {
  gallery.pick_picture([this](std::string path) {
    answers.push_back(path);
    add("d.png", solid(8, 8, 10), 0);  // saved just now: the newest
    start_pick();
  });
  step(2);
  const std::set<TextureId> first = renderer.live;
  ASSERT_FALSE(first.empty());
  tap(tile_centre(0));  // the next list loads in the same frame
  EXPECT_EQ(answers, std::vector<std::string>{c});
  EXPECT_TRUE(picker.showing());
  EXPECT_EQ(picker.tiles().size(), 5u);
  EXPECT_EQ(picker.tiles()[0].name, "d.png");
  for (TextureId t : first) EXPECT_EQ(renderer.live.count(t), 0u) << "the first list's thumbnail " << t;
  EXPECT_EQ(renderer.live.size(), 2u) << "d and c (broken, the third, makes none)";
  EXPECT_EQ(ew.w().sprites().picture_count(), 2u);
  EXPECT_TRUE(shown("Screen/Panel/Grid/List/Tile4"));
  EXPECT_EQ(picker.tile_node(0)->find("Name")->get_component<Text>()->text, "d.png");
}

TEST_F(PickerTest, AnEmptyGallerySaysSoAndOnlyCancels) {
  test::TempDir empty_dir{"salon-picker-empty"};
  DesktopGallery empty(empty_dir.path());
  PicturePicker other(empty);  // the fixture's picker stays closed: its gallery has no pick
  other.attach(ew.w());
  empty.pick_picture([this](std::string path) { answers.push_back("answer:" + path); });
  step();
  EXPECT_TRUE(renderer.wrote("No pictures yet"));
  EXPECT_TRUE(renderer.wrote("Choose a picture"));
  EXPECT_TRUE(shown("Screen/Panel/Empty", &other));
  EXPECT_FALSE(shown("Screen/Panel/ScrollBar", &other));
  EXPECT_FALSE(shown("Screen", &picker));
  EXPECT_EQ(other.current_layout().max_scroll, 0);
  drag(centre(grid_box(&other)), 400);
  EXPECT_EQ(other.scroll(), 0);
  EXPECT_TRUE(answers.empty());
  tap(cancel_centre(&other));
  EXPECT_EQ(answers, std::vector<std::string>{"answer:"});
}

// ---- presses --------------------------------------------------------------------------------

TEST_F(PickerTest, TakesEveryPressWhileItShowsAndNoneOtherwise) {
  // The game beneath: one button over the whole screen.
  Node* game = ew.w().create_node("Game");
  game->add_component<Canvas>();
  Node* back = ew.w().create_node("Back", game);
  back->set_size({4000, 4000});
  back->add_component<Image>().sprite = Sprite{"white"};
  int game_taps = 0;
  back->add_component<Button>().on_click_event.add_listener([&] { ++game_taps; });
  const Vec2 points[] = {{5, 5}, {540, 960}, {1075, 1915}};
  for (Vec2 p : points) tap(p);
  EXPECT_EQ(game_taps, 3);
  start_pick();
  step();
  for (Vec2 p : points) tap(p);
  EXPECT_EQ(game_taps, 3);
  picker.cancel();
  step();
  tap(points[1]);
  EXPECT_EQ(game_taps, 4);
}

TEST_F(PickerTest, DraggingScrollsWithinTheListAndIsNoTap) {
  many(20);
  start_pick();
  step();
  picker.scroll_view()->inertia = false;  // the numbers below without a glide
  const PicturePicker::Layout& at = picker.current_layout();
  ASSERT_GT(at.max_scroll, 300);
  const Vec2 from = tile_centre(0);
  const float unit = picker.root()->get_component<Canvas>()->scale_factor();  // screen pixels per canvas unit
  drag(from, 200);  // finger up: the list moves up with it
  EXPECT_NEAR(picker.scroll(), 200 / unit, 0.01f);
  drag(from, -100);
  EXPECT_NEAR(picker.scroll(), 100 / unit, 0.01f);
  drag(from, -100000);
  EXPECT_NEAR(picker.scroll(), 0, 0.01f);
  drag(from, 100000);
  EXPECT_NEAR(picker.scroll(), at.max_scroll, 0.01f);
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(shown("Screen/Panel/ScrollBar"));

  // At the bottom the oldest picture's tile is whole in the grid, and a tap there takes it.
  const RectF last = screen_box(*picker.tile_node(23)), grid = grid_box();
  EXPECT_GE(last.y, grid.y - 0.01f);
  EXPECT_LE(last.top(), grid.top() + 0.01f);
  const std::string oldest = picker.tiles().back().path;
  EXPECT_EQ(fs::path(oldest).filename(), "p19.png");
  tap(centre(last));
  EXPECT_EQ(answers, std::vector<std::string>{oldest});
}

TEST_F(PickerTest, AFlingGlidesOnAndStopsAtTheEnd) {
  many(30);
  start_pick();
  step();
  const Vec2 from = tile_centre(0);
  down(from);
  for (int i = 1; i <= 4; ++i) move(from + Vec2{0, 60.0f * i});
  up(from + Vec2{0, 240});
  const float released = picker.scroll();
  step(20);
  EXPECT_GT(picker.scroll(), released);
  step(600);
  EXPECT_LE(picker.scroll(), picker.current_layout().max_scroll + 0.01f);
  EXPECT_EQ(picker.scroll_view()->velocity().y, 0);
  EXPECT_TRUE(answers.empty());
}

// ---- thumbnails -----------------------------------------------------------------------------

TEST_F(PickerTest, ADamagedPictureIsAPlaceholderTileAndALogLine) {
  start_pick();
  test::LogCapture log;
  step(3);
  const auto& tiles = picker.tiles();
  EXPECT_EQ(tiles[1].thumb, Thumb::Broken);
  for (int i : {0, 2, 3}) EXPECT_EQ(tiles[static_cast<size_t>(i)].thumb, Thumb::Ready) << i;
  EXPECT_TRUE(log.contains("broken.png will not load; it shows as a placeholder")) << log.text();
  EXPECT_TRUE(renderer.wrote("Cannot open"));
  EXPECT_TRUE(renderer.wrote("broken.png"));
  EXPECT_TRUE(shown("Screen/Panel/Grid/List/Tile1/Note"));
  EXPECT_FALSE(shown("Screen/Panel/Grid/List/Tile0/Note"));
  EXPECT_EQ(picker.tile_node(1)->find("Thumb")->get_component<Image>()->sprite.name, "album_broken");

  tap(tile_centre(1));  // nothing to choose there
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(picker.showing());
  EXPECT_TRUE(log.contains("broken.png cannot be opened; it is not chosen"));
}

TEST_F(PickerTest, ThumbnailsLoadOnceAtMostTwoHundredPixelsAndKeepTheirShape) {
  start_pick();
  step(10);
  // c, b and a (the damaged one makes none).
  EXPECT_EQ(renderer.sizes, (std::vector<Vec2i>{{200, 100}, {40, 80}, {10, 10}}));
  // c's picture fills its well's width, half its height, centred.
  const PicturePicker::Layout& at = picker.current_layout();
  const Image& thumb = *picker.tile_node(0)->find("Thumb")->get_component<Image>();
  EXPECT_EQ(thumb.sprite.name, picker.tiles()[0].sprite);
  const RectF well = at.well();
  const Vec2 size = thumb.node().rect().size;
  EXPECT_NEAR(size.x, well.w, 0.01);
  EXPECT_NEAR(size.y, well.h / 2, 0.01);
  EXPECT_NEAR(thumb.node().local_position().y, well.y + well.h / 2, 0.01);
  renderer.clear();
  step();
  int drawn = 0;
  for (const auto& q : renderer.quads)
    if (q.tex == 1) ++drawn;  // c's
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(renderer.made, 3);
}

TEST_F(PickerTest, OnlyTilesInViewLoadAFewPerFrameAndAreCutAtTheGrid) {
  many(30);
  start_pick();
  const auto waiting = [&] { return count(Thumb::Waiting); };
  const auto all = waiting();
  step();
  EXPECT_EQ(waiting(), all - static_cast<long>(PicturePicker::kLoadsAtOnce));
  step(40);
  const auto unseen = waiting();
  EXPECT_GT(unseen, 0) << "tiles below the grid wait until they come into view";

  // Scroll by a row and a half: the second row is cut by the grid's top edge.
  picker.scroll_view()->inertia = false;
  const PicturePicker::Layout& at = picker.current_layout();
  const float unit = picker.root()->get_component<Canvas>()->scale_factor();
  const float cut = at.tile_h + at.gap + at.tile_h / 2;
  drag(centre(grid_box()), cut * unit);
  ASSERT_NEAR(picker.scroll(), cut, 0.01f);
  renderer.clear();
  step(40);
  EXPECT_LT(waiting(), unseen);

  // Every thumbnail is drawn under the grid's cut.
  const RectF grid = grid_box();
  std::set<TextureId> thumbnails;
  for (TextureId t = 1; t <= renderer.made; ++t) thumbnails.insert(t);
  int cut_quads = 0, drawn = 0;
  for (const auto& q : renderer.quads) {
    if (!thumbnails.count(q.tex)) continue;
    ++drawn;
    ASSERT_TRUE(q.clip.has_value());
    EXPECT_NEAR(q.clip->x, grid.x, 0.01f);
    EXPECT_NEAR(q.clip->y, grid.y, 0.01f);
    EXPECT_NEAR(q.clip->top(), grid.top(), 0.01f);
    EXPECT_NEAR(q.clip->right(), grid.right(), 0.01f);
    if (q.corners[2].y > grid.top()) ++cut_quads;  // reaches over the grid's top
  }
  EXPECT_GT(drawn, 0);
  EXPECT_GT(cut_quads, 0);

  // What the grid cuts away takes no tap: the first row is above it, the second half in it.
  const RectF second = screen_box(*picker.tile_node(3));
  ASSERT_LT(second.y, grid.top());
  ASSERT_GT(second.top(), grid.top());
  const std::string fourth = picker.tiles()[3].path;
  tap({centre(second).x, (grid.top() + second.top()) / 2});
  EXPECT_TRUE(answers.empty());
  tap({centre(second).x, (grid.top() + second.y) / 2});
  EXPECT_EQ(answers, std::vector<std::string>{fourth});
  EXPECT_EQ(fourth, a) << "newest first: c, broken, b, a";
}

TEST_F(PickerTest, InTheBackgroundAFewLoadAtOnceAndEachShowsOnce) {
  picker.set_wait_for_thumbnails(false);
  start_pick();
  long most_loading = 0;
  for (int i = 0; i < 20000 && count(Thumb::Ready) + count(Thumb::Broken) < 4; ++i) {
    step();
    most_loading = std::max(most_loading, count(Thumb::Loading));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_EQ(count(Thumb::Ready), 3);
  EXPECT_EQ(count(Thumb::Broken), 1);
  EXPECT_GE(most_loading, 1);
  EXPECT_LE(most_loading, static_cast<long>(PicturePicker::kLoadsAtOnce));
  step(5);
  EXPECT_EQ(renderer.made, 3);  // three thumbnails
}

TEST_F(PickerTest, ClosingWhileThumbnailsLoadLeavesNoTexture) {
  picker.set_wait_for_thumbnails(false);
  for (int round = 0; round < 3; ++round) {
    start_pick();
    step();  // starts loads and goes on at once
    EXPECT_TRUE(picker.cancel());
    EXPECT_TRUE(renderer.live.empty());
    step();
    EXPECT_TRUE(renderer.live.empty());
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"", "", ""}));
}

// Cancel answers at once even while every load is stuck (here waiting for memory that the
// test holds): the loads are told to stop, end on their own, and are dropped unseen.
TEST_F(PickerTest, CancelDoesNotWaitForTheLoadsStillRunning) {
  picker.set_wait_for_thumbnails(false);
  ASSERT_TRUE(gallery.decode_budget().acquire(DesktopGallery::kDecodeBudget, nullptr));
  start_pick();
  step();  // the loads start and wait for memory
  tap(cancel_centre());  // would never return if it waited for them
  EXPECT_EQ(answers, (std::vector<std::string>{""}));
  EXPECT_FALSE(picker.showing());
  gallery.decode_budget().release(DesktopGallery::kDecodeBudget);
  start_pick();
  picker.set_wait_for_thumbnails(true);
  step();
  EXPECT_FALSE(renderer.live.empty()) << "a fresh list loads again";
  EXPECT_EQ(gallery.decode_budget().in_use(), 0u);
}

TEST_F(PickerTest, GivesItsThumbnailsBackWhenItCloses) {
  start_pick();
  step(3);
  ASSERT_EQ(renderer.live.size(), 3u);
  const std::string sprite = picker.tiles()[0].sprite;
  EXPECT_TRUE(ew.w().sprites().has_picture(sprite));
  picker.choose(0);
  EXPECT_TRUE(renderer.live.empty());
  EXPECT_FALSE(ew.w().sprites().has_picture(sprite));

  start_pick();
  step(3);
  gallery.answer_pick("");  // answered past the picker: given back on its next frame
  step();
  EXPECT_TRUE(renderer.live.empty());
  EXPECT_EQ(ew.w().sprites().picture_count(), 0u);

  start_pick();
  step();
  EXPECT_FALSE(renderer.live.empty());
  owned.reset();
  EXPECT_TRUE(renderer.live.empty()) << "destroyed while it showed";
  EXPECT_EQ(ew.w().sprites().picture_count(), 0u);
  step();  // its nodes stay in the world, with nothing to show
}

// ---- layout ---------------------------------------------------------------------------------

TEST(PickerLayout, TilesFillTheGridRowByRowInsideThePanel) {
  // Phone, tall phone, tablet and a wide window, as canvases of reference pixels.
  for (Vec2 canvas : {Vec2{1080, 1920}, Vec2{1080, 2400}, Vec2{1440, 1920}, Vec2{3413, 1920}}) {
    SCOPED_TRACE(testing::Message() << canvas.x << "x" << canvas.y);
    const int count = 14;
    const auto at = PicturePicker::layout(canvas, count);
    EXPECT_GE(at.columns, 2);
    EXPECT_GE(at.cell, 200) << "thumbnails a child can see";
    EXPECT_GE(at.panel.x, -canvas.x / 2);
    EXPECT_LE(at.panel.top(), canvas.y / 2);
    for (const RectF& inner : {at.title, at.grid, at.cancel}) {
      EXPECT_GE(inner.x, at.panel.x);
      EXPECT_LE(inner.right(), at.panel.right() + 0.01f);
      EXPECT_GE(inner.y, at.panel.y);
      EXPECT_LE(inner.top(), at.panel.top() + 0.01f);
    }
    EXPECT_LE(at.cancel.top(), at.grid.y);
    EXPECT_LE(at.grid.top(), at.title.y);
    for (int i = 0; i < count; ++i) {
      const RectF t = at.tile(i);
      EXPECT_GE(t.x, -at.grid.w / 2 - 0.01f);
      EXPECT_LE(t.right(), at.grid.w / 2 + 0.01f);
      EXPECT_LE(t.top(), 0.01f);
      if (i % at.columns) EXPECT_NEAR(t.x, at.tile(i - 1).right() + at.gap, 0.01f) << i;
      else if (i) EXPECT_NEAR(t.top(), at.tile(i - 1).y - at.gap, 0.01f) << i;
    }
    const RectF well = at.well();
    EXPECT_NEAR(well.w, well.h, 0.01f);
    EXPECT_GT(well.y, -at.tile_h / 2 + 40) << "room for the name below";
    const int rows = (count + at.columns - 1) / at.columns;
    EXPECT_NEAR(at.content_h, rows * at.tile_h + (rows - 1) * at.gap, 0.01f);
    EXPECT_NEAR(at.max_scroll, std::max(0.0f, at.content_h - at.grid.h), 0.01f);
  }
  EXPECT_EQ(PicturePicker::layout({1080, 1920}, 0).max_scroll, 0);
}

TEST(PickerLayout, ShortNamesCutWholeCharacters) {
  struct Case {
    std::string in;
    size_t max;
    std::string out;
  };
  for (const Case& k : {Case{"photo.png", 18, "photo.png"}, Case{"salon_2024-12-18_083205.png", 18, "salon_2024-12-1..."},
                        Case{"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.png", 8, "\xC3\xA9\xC3\xA9..."},
                        Case{"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.png", 6, "\xC3\xA9..."}})
    EXPECT_EQ(short_name(k.in, k.max), k.out) << k.in;
}

TEST(PickerLayout, LongNamesTakeTwoLinesBrokenAfterASeparator) {
  struct Case {
    std::string in, out;
  };
  for (const Case& k : {Case{"a.png", "a.png"}, Case{"Photo_2024-12-18_08-32-05.png", "Photo_2024-12-18_\n08-32-05.png"},
                        Case{"NailArt_2024-12-18_08-32-05_2.png", "NailArt_2024-12-\n18_08-32-05_2.png"},
                        Case{"abcdefghijklmnopqrstuvwxyz0123456789.png", "abcdefghijklmnopq\nrstuvwxyz01234..."},
                        Case{"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.png",
                             "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n\xC3\xA9.png"}})
    EXPECT_EQ(name_lines(k.in, 17), k.out) << k.in;
}

}  // namespace
}  // namespace eng
