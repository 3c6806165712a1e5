// The picture picker over a gallery folder of real PNGs and one damaged file: the list it
// shows, what a tap, a cancel and a drag do, the placeholder of a picture that will not load,
// its textures (loaded once, in the background or waited for, cut at the grid, given back on
// close), and its layout.
#include "engine/services/null_renderer.h"
#include "platform/desktop/picture_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/desktop_gallery.h"
#include "platform/headless/screenshot.h"
#include "tests/support/files.h"

namespace eng {
namespace {
namespace fs = std::filesystem;

constexpr Vec2i kScreen{1080, 1920};
using Box = PicturePicker::Box;

Vec2 centre(const Box& b) { return {b.x + b.w / 2, b.y + b.h / 2}; }

// Keeps the textures alive, the quads drawn (texture, corners, uv) and the texts.
class RecordingRenderer final : public NullRenderer {
 public:
  struct Quad {
    TextureId tex;
    Vec2 corners[4], uv[4];
  };

  RecordingRenderer() { screen = kScreen; }
  TextureId create_texture(int w, int h) override {
    ++made;
    live.insert(made);
    sizes.push_back({w, h});
    return made;
  }
  void destroy_texture(TextureId tex) override { EXPECT_EQ(live.erase(tex), 1u) << "texture " << tex; }
  void draw_quad(TextureId tex, const Vec2 corners[4], const Vec2 uv[4], Color) override {
    Quad q{tex, {}, {}};
    std::copy(corners, corners + 4, q.corners);
    std::copy(uv, uv + 4, q.uv);
    quads.push_back(q);
  }
  void draw_text(const TextDraw& text) override { texts.emplace_back(text.text); }

  bool wrote(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
  void clear() { quads.clear(), texts.clear(); }

  int made = 0;
  std::set<TextureId> live;
  std::vector<Vec2i> sizes;
  std::vector<Quad> quads;
  std::vector<std::string> texts;
};

Picture solid(int w, int h, uint8_t shade) {
  Picture pic{w, h, {}};
  for (int i = 0; i < w * h; ++i) pic.rgba.insert(pic.rgba.end(), {shade, 40, 90, 255});
  return pic;
}

class PickerTest : public ::testing::Test {
 protected:
  // In the gallery, newest first: c.png (600 x 300), broken.png (not a PNG inside),
  // Salon/b.png (40 x 80), a.png (10 x 10).
  PickerTest() {
    c = add("c.png", solid(600, 300, 200), 1);
    broken = (dir.path() / "broken.png").string();
    test::write_bytes(broken, "\x89PNG\r\n\x1a\n but the rest is not a picture");
    fs::last_write_time(broken, now - std::chrono::minutes(2));
    b = add("Salon/b.png", solid(40, 80, 120), 3);
    a = add("a.png", solid(10, 10, 60), 4);
    picker.set_wait_for_thumbnails(true);  // each draw shows what it started loading
  }

  std::string add(const std::string& name, const Picture& pic, int minutes_ago) {
    const fs::path path = dir.path() / name;
    EXPECT_TRUE(write_png(pic, path));
    fs::last_write_time(path, now - std::chrono::minutes(minutes_ago));
    return path.string();
  }
  void start_pick() {
    gallery.pick_picture([this](std::string path) { answers.push_back(std::move(path)); });
  }
  void tap(Vec2 at) {
    picker.handle_pointer_down(at, kScreen);
    picker.handle_pointer_up(at, kScreen);
  }
  PicturePicker::Layout layout() { return PicturePicker::layout(kScreen, static_cast<int>(picker.tiles().size())); }
  Vec2 tile_centre(int index) { return centre(layout().thumb(layout().tile(index, picker.scroll()))); }
  void draw(int frames) {
    for (int i = 0; i < frames; ++i) picker.draw(renderer, kScreen);
  }
  long count(PicturePicker::Thumb thumb) {
    return std::count_if(picker.tiles().begin(), picker.tiles().end(), [&](const auto& t) { return t.thumb == thumb; });
  }
  std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const auto& tile : picker.tiles()) out.push_back(tile.path);
    return out;
  }

  const fs::file_time_type now = fs::file_time_type::clock::now();
  test::TempDir dir{"salon-picker"};
  DesktopGallery gallery{dir.path()};
  RecordingRenderer renderer;  // before the picker: it gives its textures back when destroyed
  PicturePicker picker{gallery};
  std::string a, b, c, broken;
  std::vector<std::string> answers;
};

// ---- the list and the answers -------------------------------------------------------------

TEST_F(PickerTest, OpensWithThePickListingNewestFirstAndClosesWithIt) {
  EXPECT_FALSE(picker.showing());
  EXPECT_TRUE(picker.tiles().empty());
  start_pick();
  EXPECT_TRUE(picker.showing());
  EXPECT_EQ(paths(), (std::vector<std::string>{c, broken, b, a}));
  EXPECT_EQ(picker.tiles()[2].name, "b.png");

  draw(1);
  EXPECT_TRUE(renderer.wrote("Choose a picture"));
  EXPECT_TRUE(renderer.wrote("Cancel"));
  EXPECT_TRUE(renderer.wrote("c.png"));

  gallery.answer_pick("");  // answered elsewhere: the picker follows
  EXPECT_FALSE(picker.showing());
  renderer.clear();
  draw(1);
  EXPECT_TRUE(renderer.quads.empty() && renderer.texts.empty());
}

TEST_F(PickerTest, TapOnATileAnswersWithItsPathAndCancelWithNothing) {
  struct Case {
    int tile;  // -1: the Cancel button
    std::string answer;
  };
  for (const Case& k : {Case{0, c}, Case{2, b}, Case{3, a}, Case{-1, ""}}) {
    start_pick();
    draw(2);
    tap(k.tile < 0 ? centre(layout().cancel) : tile_centre(k.tile));
    EXPECT_EQ(answers, std::vector<std::string>{k.answer}) << "tile " << k.tile;
    EXPECT_FALSE(gallery.picking());
    EXPECT_FALSE(picker.showing());
    answers.clear();
  }
}

TEST_F(PickerTest, PressesThatAreNoTapAnswerNothing) {
  start_pick();
  const PicturePicker::Layout at = layout();
  const Box first = at.tile(0, 0), second = at.tile(1, 0);
  const Vec2 between{(first.x + first.w + second.x) / 2, centre(first).y};  // the gap
  picker.handle_pointer_down(centre(at.cancel), kScreen);  // off Cancel before the release
  picker.handle_pointer_up(centre(at.title), kScreen);
  picker.handle_pointer_down(tile_centre(0), kScreen);  // from one tile to the next
  picker.handle_pointer_up({centre(second).x, tile_centre(0).y}, kScreen);
  for (Vec2 p : {between, centre(at.title), Vec2{5, 5}, centre(at.tile(9, 0))}) tap(p);
  picker.handle_pointer_up(tile_centre(0), kScreen);  // a release without its press
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(picker.showing());

  // A small slip of the finger is still a tap.
  picker.handle_pointer_down(tile_centre(3), kScreen);
  picker.handle_pointer_move(tile_centre(3) + Vec2{PicturePicker::kDragSlop / 2, 0}, kScreen);
  picker.handle_pointer_up(tile_centre(3) + Vec2{PicturePicker::kDragSlop / 2, 0}, kScreen);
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
  EXPECT_TRUE(picker.choose(1));  // a script may pick a damaged file on purpose
  start_pick();
  EXPECT_TRUE(picker.cancel());
  EXPECT_EQ(answers, (std::vector<std::string>{broken, ""}));
}

TEST_F(PickerTest, AnAnswerThatStartsTheNextPickOpensAFreshList) {
  gallery.pick_picture([this](std::string path) {
    answers.push_back(path);
    add("d.png", solid(8, 8, 10), 0);  // saved just now: the newest
    start_pick();
  });
  draw(2);
  const int textures = renderer.made;
  tap(tile_centre(0));
  EXPECT_EQ(answers, std::vector<std::string>{c});
  EXPECT_TRUE(picker.showing());
  EXPECT_EQ(picker.tiles().size(), 5u);
  EXPECT_EQ(picker.tiles()[0].name, "d.png");
  EXPECT_EQ(picker.tiles()[1].thumb, PicturePicker::Thumb::Waiting);
  EXPECT_TRUE(renderer.live.empty()) << "the first list's textures";
  draw(1);
  EXPECT_GT(renderer.made, textures);
}

TEST_F(PickerTest, AnEmptyGallerySaysSoAndOnlyCancels) {
  test::TempDir empty_dir{"salon-picker-empty"};
  DesktopGallery empty(empty_dir.path());
  PicturePicker empty_picker(empty);
  empty.pick_picture([this](std::string path) { answers.push_back("answer:" + path); });
  empty_picker.draw(renderer, kScreen);
  EXPECT_TRUE(renderer.wrote("No pictures yet"));
  EXPECT_TRUE(renderer.wrote("Choose a picture"));
  const PicturePicker::Layout at = PicturePicker::layout(kScreen, 0);
  EXPECT_EQ(at.max_scroll, 0);
  empty_picker.handle_pointer_down(centre(at.grid), kScreen);
  empty_picker.handle_pointer_move(centre(at.grid) + Vec2{0, 400}, kScreen);
  EXPECT_EQ(empty_picker.scroll(), 0);
  empty_picker.handle_pointer_up(centre(at.grid) + Vec2{0, 400}, kScreen);
  EXPECT_TRUE(answers.empty());
  empty_picker.handle_pointer_down(centre(at.cancel), kScreen);
  empty_picker.handle_pointer_up(centre(at.cancel), kScreen);
  EXPECT_EQ(answers, std::vector<std::string>{"answer:"});
}

// ---- presses --------------------------------------------------------------------------------

TEST_F(PickerTest, TakesEveryPressWhileItShowsAndNoneOtherwise) {
  const Vec2 points[] = {{5, 5}, {540, 960}, {1075, 1915}};
  for (Vec2 p : points) {
    EXPECT_FALSE(picker.handle_pointer_down(p, kScreen));
    EXPECT_FALSE(picker.handle_pointer_move(p, kScreen));
    EXPECT_FALSE(picker.handle_pointer_up(p, kScreen));
  }
  start_pick();
  for (Vec2 p : points) {
    EXPECT_TRUE(picker.handle_pointer_down(p, kScreen));
    EXPECT_TRUE(picker.handle_pointer_move(p, kScreen));
    EXPECT_TRUE(picker.handle_pointer_up(p, kScreen));
  }
  picker.cancel();
  EXPECT_FALSE(picker.handle_pointer_down(points[1], kScreen));
}

TEST_F(PickerTest, DraggingScrollsWithinTheListAndIsNoTap) {
  for (int i = 0; i < 20; ++i) add("Many/p" + std::to_string(i) + ".png", solid(4, 4, 30), 10 + i);
  start_pick();
  const PicturePicker::Layout at = layout();
  ASSERT_GT(at.max_scroll, 300);
  const Vec2 from = tile_centre(0);
  // Past the slop first: the scroll follows the finger from there.
  auto drag = [&](float dy) {
    const float slip = dy > 0 ? 20 : -20;
    picker.handle_pointer_down(from, kScreen);
    picker.handle_pointer_move(from + Vec2{0, slip}, kScreen);
    picker.handle_pointer_move(from + Vec2{0, dy}, kScreen);
    picker.handle_pointer_up(from + Vec2{0, dy}, kScreen);
  };
  drag(200);  // finger up: the list moves up
  EXPECT_FLOAT_EQ(picker.scroll(), 180);
  drag(-100);
  EXPECT_FLOAT_EQ(picker.scroll(), 100);
  drag(-100000);
  EXPECT_FLOAT_EQ(picker.scroll(), 0);
  drag(100000);
  EXPECT_FLOAT_EQ(picker.scroll(), at.max_scroll);
  EXPECT_TRUE(answers.empty());

  // At the bottom the oldest picture's tile is whole in the grid, and a tap there takes it.
  const Box last = at.tile(23, picker.scroll());
  EXPECT_GE(last.y, at.grid.y - 0.01f);
  EXPECT_LE(last.y + last.h, at.grid.y + at.grid.h);
  const std::string oldest = picker.tiles().back().path;
  EXPECT_EQ(fs::path(oldest).filename(), "p19.png");
  tap(centre(last));
  EXPECT_EQ(answers, std::vector<std::string>{oldest});
}

// ---- thumbnails -----------------------------------------------------------------------------

TEST_F(PickerTest, ADamagedPictureIsAPlaceholderTileAndALogLine) {
  start_pick();
  test::LogCapture log;
  draw(3);
  using Thumb = PicturePicker::Thumb;
  const auto& tiles = picker.tiles();
  EXPECT_EQ(tiles[1].thumb, Thumb::Broken);
  for (int i : {0, 2, 3}) EXPECT_EQ(tiles[static_cast<size_t>(i)].thumb, Thumb::Ready) << i;
  EXPECT_TRUE(log.contains("broken.png will not load; it shows as a placeholder")) << log.text();
  EXPECT_TRUE(renderer.wrote("Cannot open"));
  EXPECT_TRUE(renderer.wrote("broken.png"));

  tap(tile_centre(1));  // nothing to choose there
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(picker.showing());
}

TEST_F(PickerTest, ThumbnailsLoadOnceAtMostTwoHundredPixelsAndKeepTheirShape) {
  start_pick();
  draw(10);
  // The white texture, then c, b and a (the damaged one makes none).
  EXPECT_EQ(renderer.made, 4);
  EXPECT_EQ(renderer.sizes, (std::vector<Vec2i>{{1, 1}, {200, 100}, {40, 80}, {10, 10}}));
  // c's picture fills its thumbnail's width, half its height, centred.
  const PicturePicker::Layout at = layout();
  const Box thumb = at.thumb(at.tile(0, 0));
  int drawn = 0;
  for (const auto& q : renderer.quads) {
    if (q.tex != picker.tiles()[0].texture) continue;
    ++drawn;
    EXPECT_NEAR(q.corners[0].x, thumb.x, 0.01);
    EXPECT_NEAR(q.corners[2].x, thumb.x + thumb.w, 0.01);
    EXPECT_NEAR(q.corners[2].y - q.corners[0].y, thumb.h / 2, 0.01);
    EXPECT_NEAR(q.corners[0].y, thumb.y + thumb.h / 4, 0.01);
  }
  EXPECT_EQ(drawn, 10);
}

TEST_F(PickerTest, OnlyTilesInViewLoadAFewPerFrameAndPicturesAreCutAtTheGrid) {
  for (int i = 0; i < 30; ++i) add("Many/p" + std::to_string(i) + ".png", solid(4, 4, 30), 10 + i);
  start_pick();
  const auto waiting = [&] { return count(PicturePicker::Thumb::Waiting); };
  const auto all = waiting();
  draw(1);
  EXPECT_EQ(waiting(), all - static_cast<long>(PicturePicker::kLoadsAtOnce));
  draw(40);
  const auto unseen = waiting();
  EXPECT_GT(unseen, 0) << "tiles below the grid wait until they come into view";

  // Scroll by a row and a half: the second row is cut by the grid's top edge.
  const PicturePicker::Layout at = layout();
  const float cut = at.tile_h() + at.gap + at.tile_h() / 2;
  const Vec2 from = centre(at.grid);
  picker.handle_pointer_down(from, kScreen);
  picker.handle_pointer_move(from + Vec2{0, 20}, kScreen);
  picker.handle_pointer_move(from + Vec2{0, 20 + cut}, kScreen);
  ASSERT_FLOAT_EQ(picker.scroll(), cut);
  renderer.clear();
  draw(40);
  EXPECT_LT(waiting(), unseen);
  std::set<TextureId> thumbnails;
  for (const auto& t : picker.tiles()) thumbnails.insert(t.texture);
  int cut_quads = 0;
  for (const auto& q : renderer.quads) {
    if (!thumbnails.count(q.tex)) continue;
    for (int k = 0; k < 4; ++k) {
      EXPECT_GE(q.corners[k].y, at.grid.y - 0.01f);
      EXPECT_LE(q.corners[k].y, at.grid.y + at.grid.h + 0.01f);
      EXPECT_GE(q.uv[k].y, -0.001f);
      EXPECT_LE(q.uv[k].y, 1.001f);
    }
    if (q.uv[2].y > 0.01f) ++cut_quads;  // its top is not drawn
  }
  EXPECT_GT(cut_quads, 0);
}

TEST_F(PickerTest, InTheBackgroundAFewLoadAtOnceAndEachShowsOnce) {
  using Thumb = PicturePicker::Thumb;
  picker.set_wait_for_thumbnails(false);
  start_pick();
  long most_loading = 0;
  for (int i = 0; i < 20000 && count(Thumb::Ready) + count(Thumb::Broken) < 4; ++i) {
    draw(1);
    most_loading = std::max(most_loading, count(Thumb::Loading));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_EQ(count(Thumb::Ready), 3);
  EXPECT_EQ(count(Thumb::Broken), 1);
  EXPECT_GE(most_loading, 1);
  EXPECT_LE(most_loading, static_cast<long>(PicturePicker::kLoadsAtOnce));
  draw(5);
  EXPECT_EQ(renderer.made, 4);  // the white one and three thumbnails
}

TEST_F(PickerTest, ClosingWhileThumbnailsLoadLeavesNoTexture) {
  picker.set_wait_for_thumbnails(false);
  for (int round = 0; round < 3; ++round) {
    start_pick();
    draw(1);  // starts loads and goes on at once
    EXPECT_TRUE(picker.cancel());
    EXPECT_TRUE(renderer.live.empty());
    draw(1);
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
  draw(1);  // the loads start and wait for memory
  EXPECT_TRUE(picker.cancel());  // would never return if it waited for them
  EXPECT_EQ(answers, (std::vector<std::string>{""}));
  EXPECT_FALSE(picker.showing());
  gallery.decode_budget().release(DesktopGallery::kDecodeBudget);
  start_pick();
  picker.set_wait_for_thumbnails(true);
  draw(1);
  EXPECT_FALSE(renderer.live.empty()) << "a fresh list loads again";
  EXPECT_EQ(gallery.decode_budget().in_use(), 0u);
}

TEST_F(PickerTest, GivesItsTexturesBackWhenItCloses) {
  start_pick();
  draw(3);
  ASSERT_EQ(renderer.live.size(), 4u);
  picker.choose(0);
  EXPECT_TRUE(renderer.live.empty());

  start_pick();
  draw(3);
  gallery.answer_pick("");  // answered past the picker: given back on its next draw
  draw(1);
  EXPECT_TRUE(renderer.live.empty());

  {
    PicturePicker other(gallery);
    start_pick();
    other.draw(renderer, kScreen);
    EXPECT_FALSE(renderer.live.empty());
  }
  EXPECT_TRUE(renderer.live.empty()) << "destroyed while it showed";
}

// ---- layout ---------------------------------------------------------------------------------

TEST(PickerLayout, TilesFillTheGridRowByRowAndHitTestsFindThem) {
  for (Vec2i screen : {Vec2i{1080, 1920}, Vec2i{1920, 1080}, Vec2i{800, 600}, Vec2i{320, 240}}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    const int count = 14;
    const auto at = PicturePicker::layout(screen, count);
    EXPECT_GE(at.columns, 2);
    const Box& g = at.grid;
    for (const Box& inner : {at.title, at.grid, at.cancel}) {
      EXPECT_GE(inner.x, at.panel.x);
      EXPECT_LE(inner.x + inner.w, at.panel.x + at.panel.w + 0.01f);
    }
    EXPECT_LE(at.cancel.y + at.cancel.h, g.y);
    EXPECT_LE(g.y + g.h, at.title.y);
    for (int i = 0; i < count; ++i) {
      const Box t = at.tile(i, 0);
      EXPECT_GE(t.x, g.x - 0.01f);
      EXPECT_LE(t.x + t.w, g.x + g.w + 0.01f);
      if (i % at.columns) EXPECT_NEAR(t.x, at.tile(i - 1, 0).x + at.cell + at.gap, 0.01f) << i;
      else if (i) EXPECT_NEAR(t.y + t.h, at.tile(i - 1, 0).y - at.gap, 0.01f) << i;
      if (g.contains(centre(t))) EXPECT_EQ(at.tile_at(centre(t), 0, count), i);
      // The same tile, scrolled by half a tile, is found where it moved to.
      const Vec2 moved = centre(at.tile(i, at.tile_h() / 2));
      if (g.contains(moved)) EXPECT_EQ(at.tile_at(moved, at.tile_h() / 2, count), i);
    }
    EXPECT_EQ(at.tile_at(centre(at.tile(count, 0)), 0, count), -1);  // past the end
    EXPECT_EQ(at.tile_at(centre(at.title), 0, count), -1);
    EXPECT_EQ(at.tile_at(centre(at.tile(0, 0)), 0, 0), -1);
    const int rows = (count + at.columns - 1) / at.columns;
    EXPECT_NEAR(at.max_scroll, std::max(0.0f, rows * at.tile_h() + (rows - 1) * at.gap - g.h), 0.01f);
  }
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

}  // namespace
}  // namespace eng
