// Screen capture and the gallery: the picture's rows for check and Startpos, cut to the
// screen when they leave it; the file name from the local clock; two captures in one second;
// a refused or failed save (a full disk too); the save spread over frames keeping the pixels
// read, and leaving mid-save; the preview being the saved picture with its frame; the gallery
// pick with a path, with none and with a picture that will not load; the storage permission.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>


#include "engine/services/null_renderer.h"
#include "engine/ui/png_decode.h"
#include "engine/ui/sprite_catalog.h"
#include "game/photo/photo_album.h"
#include "game/photo/take_screenshot.h"
#include "platform/desktop/desktop_gallery.h"
#include "tests/support/files.h"
#include "tests/support/game_world.h"

namespace {
using salon::CaptureRows;
using salon::TakeScreenshot;

TEST(CaptureRows, FollowCheckAndStartpos) {
  struct Case {
    float check, startpos;
    int H, start, height;
    bool clamped;
  } cases[] = {
      {0, 0, 1920, 0, 1920, false},        // the whole screen
      {20, 0, 1920, 384, 1536, false},     // the bottom 384 rows left out
      {20, 100, 1920, 100, 1536, false},   // Startpos moves the rows, the height stays
      {12.5f, 0, 1000, 125, 875, false},
      {33.3f, 0, 1920, 639, 1280, false},  // 0.333 * 1920 = 639.36 and 1280.64, toward zero
      {100, 0, 1920, 1919, 1, true},       // nothing left: one row at the top, logged
      {150, 0, 1920, 1919, 1, true},
      {-10, 0, 1920, 0, 1920, true},       // 2112 rows asked of a 1920-row screen
      {20, 600, 1920, 600, 1320, true},    // 600 + 1536 passes the top
      {0, 5000, 1920, 1919, 1, true},
  };
  for (const Case& c : cases) {
    const CaptureRows r = salon::capture_rows(c.check, c.startpos, c.H);
    EXPECT_EQ(r.start, c.start) << c.check << " " << c.startpos;
    EXPECT_EQ(r.height, c.height) << c.check << " " << c.startpos;
    EXPECT_EQ(r.clamped, c.clamped) << c.check << " " << c.startpos;
  }
}

TEST(CaptureRows, CutTheScreenBottomUp) {
  // A 2 x 4 screen, rows top to bottom valued 40, 30, 20, 10 (the bottom row is 10).
  eng::Picture screen{2, 4, {}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) screen.rgba.insert(screen.rgba.end(), {static_cast<uint8_t>(40 - 10 * y), 0, 0, 255});
  const eng::Picture cut = salon::cut_rows(screen, 2, {1, 2, false});  // rows 1 and 2 from the bottom
  ASSERT_EQ(cut.height, 2);
  EXPECT_EQ(cut.rgba[0], 30);  // the picture's top row is screen row 2
  EXPECT_EQ(cut.rgba[8], 20);  // its bottom row is screen row 1
  // Cut in place from a screen of the picture's width: the same rows.
  const eng::Picture moved = salon::cut_rows(eng::Picture(screen), 2, {1, 2, false});
  EXPECT_EQ(moved.rgba, cut.rgba);
  EXPECT_EQ(moved.height, 2);
  // A narrower picture than the screen, or rows past its top, are copied and filled black.
  const eng::Picture narrow = salon::cut_rows(screen, 1, {3, 2, false});
  ASSERT_EQ(narrow.rgba.size(), 8u);
  EXPECT_EQ(narrow.rgba[0], 0);   // screen row 4 does not exist
  EXPECT_EQ(narrow.rgba[4], 40);  // screen row 3 is the top row
}

TEST(ShrinkToFit, KeepsTheShapeAndAveragesWhatItCovers) {
  struct Case {
    int w, h, max_w, max_h, out_w, out_h;
  } cases[] = {{1080, 1920, 540, 960, 540, 960}, {1080, 1536, 360, 640, 360, 512}, {1080, 1920, 2000, 2000, 1080, 1920},
               {9, 3, 2, 2, 2, 1}, {1000, 1, 10, 10, 10, 1}};
  for (const Case& c : cases) {
    eng::Picture p{c.w, c.h, std::vector<uint8_t>(static_cast<size_t>(c.w) * c.h * 4, 90)};
    const eng::Picture out = salon::shrink_to_fit(p, c.max_w, c.max_h);
    EXPECT_EQ(out.width, c.out_w) << c.w << "x" << c.h;
    EXPECT_EQ(out.height, c.out_h) << c.w << "x" << c.h;
    EXPECT_EQ(out.rgba.size(), static_cast<size_t>(out.width) * out.height * 4);
    EXPECT_EQ(out.rgba.front(), 90);
    EXPECT_EQ(out.rgba.back(), 90);
  }
  // Stripes one pixel wide average to their mean; a clear pixel lends no colour.
  eng::Picture stripes{4, 2, {}};
  for (int i = 0; i < 8; ++i) stripes.rgba.insert(stripes.rgba.end(), {static_cast<uint8_t>(i % 2 ? 200 : 100), 0, 0, 255});
  const eng::Picture half = salon::shrink_to_fit(stripes, 2, 1);
  ASSERT_EQ(half.rgba.size(), 8u);
  EXPECT_EQ(half.rgba[0], 150);
  EXPECT_EQ(half.rgba[3], 255);
  eng::Picture faded{2, 1, {255, 0, 0, 255, 0, 255, 0, 0}};
  const eng::Picture one = salon::shrink_to_fit(faded, 1, 1);
  EXPECT_EQ(one.rgba, (std::vector<uint8_t>{255, 0, 0, 128}));
}

TEST(CaptureStamp, LocalTimeInTheFileNamePattern) {
  using namespace std::chrono;
  EXPECT_EQ(salon::capture_stamp(sys_days{2024y / 12 / 18} + 8h + 32min + 5s), "2024-12-18_08-32-05");
  EXPECT_EQ(salon::capture_stamp(sys_days{2025y / 1 / 2} + 23h + 59min + 59s), "2025-01-02_23-59-59");
}

// A screen of 1080 x 1920 whose every pixel tells its place: red = column, green = row.
// `window` reads it back at another size (a window bigger or smaller than the game).
class PatternRenderer final : public eng::NullRenderer {
 public:
  eng::Vec2i window{0, 0};
  eng::Picture last_read;
  eng::Picture read_screen() override {
    const eng::Vec2i s = window.x > 0 ? window : screen;
    eng::Picture p{s.x, s.y, std::vector<uint8_t>(static_cast<size_t>(s.x) * s.y * 4)};
    for (int y = 0; y < s.y; ++y)
      for (int x = 0; x < s.x; ++x) {
        uint8_t* q = &p.rgba[(static_cast<size_t>(y) * s.x + x) * 4];
        q[0] = static_cast<uint8_t>(x % 251), q[1] = static_cast<uint8_t>(y % 251), q[2] = static_cast<uint8_t>((x ^ y) & 0xff), q[3] = 255;
      }
    last_read = p;
    return p;
  }
  // The last whole picture uploaded into a texture (the preview).
  eng::Picture uploaded;
  void update_texture(eng::TextureId, eng::RectI r, const uint8_t* px, int pitch) override {
    uploaded = eng::Picture{r.w, r.h, {}};
    for (int y = 0; y < r.h; ++y)
      uploaded.rgba.insert(uploaded.rgba.end(), px + static_cast<size_t>(y) * pitch, px + static_cast<size_t>(y) * pitch + r.w * 4);
  }
};

// A gallery that keeps what it was given, and may fail.
class KeepingGallery final : public eng::Gallery {
 public:
  std::vector<std::pair<std::string, eng::Picture>> saved;
  bool fail = false;
  std::string save_png(std::string_view album, std::string_view file, const eng::Picture& pic) override {
    if (fail) return {};
    saved.emplace_back(std::string(album) + "/" + std::string(file), pic);
    return saved.back().first;
  }
  std::function<void(std::string)> pending;
  void pick_picture(std::function<void(std::string)> done) override { pending = std::move(done); }
  std::optional<eng::Picture> load_picture(std::string_view path, int max_size) override {
    loads.emplace_back(path, max_size);
    if (path == "broken.png") return std::nullopt;
    return eng::Picture{4, 2, std::vector<uint8_t>(32, 200)};
  }
  std::vector<std::pair<std::string, int>> loads;
};

// Made before the world, so that the world's sprite catalog uploads to it.
struct PatternHolder {
  PatternRenderer renderer;
};

struct Capture : PatternHolder, test::GameWorld {
  KeepingGallery keeping;
  TakeScreenshot* shot = nullptr;
  eng::Node *ui = nullptr, *blink = nullptr, *next = nullptr, *preview = nullptr, *picked = nullptr;

  Capture() : test::GameWorld(&renderer) {
    w().services().gallery = &keeping;
    clock.set(std::chrono::sys_days{std::chrono::year{2024} / 12 / 18} + std::chrono::hours{8} +
              std::chrono::minutes{32} + std::chrono::seconds{5});
    w().create_node("Camera")->add_component<eng::Camera>();
    ui = w().create_node("Ui");
    blink = w().create_node("Blink");
    blink->set_active(false);
    next = w().create_node("Next");
    next->set_active(false);
    preview = w().create_node("Preview");
    preview->set_size({540, 960});
    picked = w().create_node("Picked");
    picked->set_size({400, 400});
    picked->set_active(false);
    eng::Node* n = w().create_node("Capture");
    shot = &n->add_component<TakeScreenshot>();
    shot->Ui = eng::Ref<eng::Node>(ui);
    shot->blink = eng::Ref<eng::Node>(blink);
    shot->Next = eng::Ref<eng::Node>(next);
    shot->obj = eng::Ref<eng::Image>(&preview->add_component<eng::Image>());
    shot->ScreenImg = eng::Ref<eng::Image>(&picked->add_component<eng::Image>());
    shot->GameName = "Sunny Salon";
    shot->ScreenShotName = "Look_";
    caption = &w().create_node("Caption")->add_component<eng::Text>();
    caption->set_text("before");
    shot->SavedCaption = eng::Ref<eng::Text>(caption);
    step();
  }
  eng::Text* caption = nullptr;
  // Runs a capture to its end (saved, the flash over).
  void capture() {
    shot->TakeAShot();
    step();
    for (int i = 0; i < 600 && shot->saving(); ++i) step();
    run(0.15);
  }
};

TEST(TakeScreenshot, SavesTheRowsAboveCheckUnderTheDatedName) {
  struct Case {
    float check, startpos;
    int height, first_row;  // rows of the picture, screen row of its bottom
  } cases[] = {{0, 0, 1920, 0}, {20, 0, 1536, 384}, {20, 200, 1536, 200}};
  for (const Case& c : cases) {
    Capture t;
    t.shot->check = c.check;
    t.shot->Startpos = c.startpos;
    t.shot->FrameBorder = 0;  // no frame: every pixel is the screen's
    t.capture();
    ASSERT_EQ(t.keeping.saved.size(), 1u);
    const auto& [name, pic] = t.keeping.saved[0];
    EXPECT_EQ(name, "Sunny Salon/Look_2024-12-18_08-32-05.png");
    EXPECT_EQ(pic.width, 1080);
    EXPECT_EQ(pic.height, c.height);
    // The picture's bottom row is screen row first_row (green = row from the top % 251).
    const int screen_row_from_top = 1920 - 1 - c.first_row;
    const size_t bottom = static_cast<size_t>(pic.height - 1) * pic.width * 4;
    EXPECT_EQ(pic.rgba[bottom + 1], screen_row_from_top % 251) << c.check;
    EXPECT_EQ(t.store.get_string("ImageName"), "Look_");
    EXPECT_TRUE(t.logged(std::to_string(c.height)));
  }
}

TEST(TakeScreenshot, HidesTheControlsFlashesAndShowsThePictureItSaved) {
  Capture t;
  t.shot->TakeAShot();
  EXPECT_FALSE(t.ui->active_self());  // hidden until the frame is read
  t.step();
  EXPECT_TRUE(t.ui->active_self());  // shown again as soon as the frame was read
  EXPECT_FALSE(t.blink->active_self());
  t.step();
  EXPECT_TRUE(t.blink->active_self());  // the flash, at the end of the next frame
  EXPECT_FALSE(t.next->active_self());
  EXPECT_TRUE(t.shot->saving());  // the picture is saved a band a frame as the flash shows
  t.run(0.1);
  EXPECT_FALSE(t.blink->active_self());
  EXPECT_FALSE(t.next->active_self());
  EXPECT_TRUE(t.keeping.saved.empty());
  for (int i = 0; i < 600 && t.shot->saving(); ++i) t.step();
  EXPECT_TRUE(t.next->active_self());  // with the preview, as soon as the file is in place
  ASSERT_EQ(t.keeping.saved.size(), 1u);
  // The saved picture is whole; the preview is that picture, frame included, shrunk once to
  // its 540 x 960 box: each preview pixel the mean of the 2 x 2 saved pixels under it.
  const eng::Picture& saved = t.keeping.saved[0].second;
  ASSERT_EQ(saved.width, 1080);
  ASSERT_EQ(saved.height, 1920);
  EXPECT_EQ(t.shot->last_size(), (eng::Vec2i{1080, 1920}));
  EXPECT_EQ(t.shot->last_preview_size(), (eng::Vec2i{540, 960}));
  EXPECT_EQ(t.shot->obj->sprite.name, "capture:" + std::to_string(t.shot->id()));
  EXPECT_EQ(t.w().sprites().info(t.shot->obj->sprite.name).size, (eng::Vec2i{540, 960}));
  EXPECT_EQ(t.preview->rect().size, (eng::Vec2{540, 960}));
  const eng::Picture& shown = t.renderer.uploaded;
  ASSERT_EQ(shown.width, 540);
  ASSERT_EQ(shown.height, 960);
  int worst = 0;
  for (int y = 0; y < 960; y += 7)
    for (int x = 0; x < 540; x += 5)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) sum += saved.rgba[((static_cast<size_t>(2 * y + dy)) * 1080 + 2 * x + dx) * 4 + c];
        worst = std::max(worst, std::abs(shown.rgba[(static_cast<size_t>(y) * 540 + x) * 4 + c] - (sum + 2) / 4));
      }
  EXPECT_LE(worst, 1);
  // The frame is in the picture: the corner pixel has the frame's colour, the screen had 0.
  EXPECT_EQ(saved.rgba[0], 255);
  EXPECT_EQ(saved.rgba[2], 184);
  EXPECT_EQ(t.shot->saved_count(), 1);
}

TEST(TakeScreenshot, ControlsOnCanvasesOfTheirOwnHideWithTheUi) {
  Capture t;
  eng::Node* counter = t.w().create_node("CoinCounter");
  t.shot->HideToo = {eng::Ref<eng::Node>(counter), eng::Ref<eng::Node>()};  // an empty entry is skipped
  t.shot->TakeAShot();
  EXPECT_FALSE(t.ui->active_self());
  EXPECT_FALSE(counter->active_self());
  t.step();
  EXPECT_TRUE(t.ui->active_self());
  EXPECT_TRUE(counter->active_self());
  // A capture cut off by leaving the scene gives them back too.
  t.run(0.7);
  t.shot->TakeAShot();
  EXPECT_FALSE(counter->active_self());
  t.shot->node().set_active(false);
  EXPECT_TRUE(counter->active_self());
  EXPECT_TRUE(t.ui->active_self());
}

TEST(TakeScreenshot, TwoCapturesInOneSecondKeepTwoFiles) {
  test::TempDir dir;
  eng::DesktopGallery gallery(dir.path());
  Capture t;
  t.w().services().gallery = &gallery;
  t.shot->TakeAShot();
  t.run(TakeScreenshot::kRepeatGap + 0.1);  // the clock's second has not moved
  t.capture();
  const auto listed = gallery.list_album("Sunny Salon");
  ASSERT_EQ(listed.size(), 2u);
  std::vector<std::string> names;
  for (const auto& p : listed) names.push_back(std::filesystem::path(p).filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names[0], "Look_2024-12-18_08-32-05.png");
  EXPECT_EQ(names[1], "Look_2024-12-18_08-32-05_2.png");
  EXPECT_EQ(t.shot->saved_count(), 2);
}

TEST(TakeScreenshot, OneTapOnePhotoADoubleTapTakesOne) {
  struct Case {
    double second_after;  // seconds between the two taps (0: the same frame)
    size_t photos;
  } cases[] = {{0, 1}, {1.0 / 60, 1}, {0.25, 1}, {TakeScreenshot::kRepeatGap - 0.05, 1},
               {TakeScreenshot::kRepeatGap + 0.1, 2}};
  for (const Case& c : cases) {
    Capture t;
    t.shot->TakeAShot();
    if (c.second_after > 0) t.run(c.second_after);
    t.shot->TakeAShot();
    t.run(0.8);
    EXPECT_EQ(t.keeping.saved.size(), c.photos) << c.second_after;
    EXPECT_EQ(t.shot->capture_count(), static_cast<int>(c.photos)) << c.second_after;
    EXPECT_TRUE(t.ui->active_self());
    EXPECT_FALSE(t.shot->capturing());
    EXPECT_EQ(t.logged("this tap takes no second one"), c.photos == 1) << c.second_after;
  }
}

TEST(TakeScreenshot, ACaptureCutOffByTheSceneGivesTheControlsBack) {
  Capture t;
  t.shot->TakeAShot();
  EXPECT_FALSE(t.ui->active_self());
  t.shot->node().set_active(false);  // before the frame is read
  t.step();
  EXPECT_TRUE(t.ui->active_self());
  EXPECT_TRUE(t.keeping.saved.empty());
  t.shot->node().set_active(true);
  t.run(TakeScreenshot::kRepeatGap + 0.1);
  t.capture();
  EXPECT_EQ(t.keeping.saved.size(), 1u);
}

TEST(TakeScreenshot, AFailedOrRefusedSaveIsLoggedAndNotCounted) {
  {
    Capture t;
    t.keeping.fail = true;
    t.capture();
    EXPECT_EQ(t.shot->saved_count(), 0);
    EXPECT_EQ(t.shot->capture_count(), 1);
    EXPECT_EQ(t.shot->last_saved(), "");
    EXPECT_TRUE(t.logged("not saved: the gallery could not write it"));
    EXPECT_TRUE(t.next->active_self());  // the preview still shows
    EXPECT_EQ(t.shot->last_preview_size(), (eng::Vec2i{540, 960}));
  }
  {
    Capture t;
    t.permissions.set(salon::kStoragePermission, false);
    t.capture();
    EXPECT_TRUE(t.keeping.saved.empty());
    EXPECT_TRUE(t.logged("not saved: the permission to write to the gallery is not given"));
  }
  {
    // A real gallery whose album folder cannot be made: nothing is left behind.
    test::TempDir dir;
    test::write_bytes(dir.path() / "Sunny Salon", "a file where the album folder should go");
    eng::DesktopGallery gallery(dir.path());
    Capture t;
    t.w().services().gallery = &gallery;
    t.capture();
    EXPECT_EQ(t.shot->saved_count(), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
  }
}

// The preview's caption never says "saved" for a photo that is not in the album.
TEST(TakeScreenshot, TheCaptionSaysWhetherThePhotoIsInTheAlbum) {
  struct Case {
    const char* name;
    bool gallery_fails, refused, saved;
  };
  for (const Case c : {Case{"saved", false, false, true}, Case{"gallery fails", true, false, false},
                       Case{"permission refused", false, true, false}}) {
    Capture t;
    t.keeping.fail = c.gallery_fails;
    if (c.refused) t.permissions.set(salon::kStoragePermission, false);
    t.capture();
    EXPECT_EQ(t.shot->saved_count(), c.saved ? 1 : 0) << c.name;
    EXPECT_TRUE(t.next->active_self()) << c.name;
    EXPECT_EQ(t.caption->text, c.saved ? "Saved to the album!" : "Oops! Not saved.") << c.name;
  }
}

TEST(TakeScreenshot, ACaptureOutsideTheScreenIsCutToItAndLogged) {
  Capture t;
  t.shot->check = 150;
  t.capture();
  ASSERT_EQ(t.keeping.saved.size(), 1u);
  EXPECT_EQ(t.keeping.saved[0].second.height, 1);
  EXPECT_TRUE(t.logged("leave the 1920-row screen"));
}

TEST(TakeScreenshot, PickingAPictureShowsItOrLogsWhy) {
  Capture t;
  t.shot->GetFromGaller();
  ASSERT_TRUE(t.keeping.pending);
  t.keeping.pending("");  // cancelled
  EXPECT_TRUE(t.logged("Image path: "));
  EXPECT_TRUE(t.keeping.loads.empty());
  EXPECT_FALSE(t.picked->active_self());

  t.shot->GetFromGaller();
  t.keeping.pending("broken.png");
  EXPECT_TRUE(t.logged("Couldn't load texture from broken.png"));
  EXPECT_FALSE(t.picked->active_self());
  EXPECT_TRUE(t.shot->ScreenImg->sprite.empty());

  t.shot->GetFromGaller();
  t.keeping.pending("/pictures/look.png");
  ASSERT_EQ(t.keeping.loads.size(), 2u);
  EXPECT_EQ(t.keeping.loads.back(), (std::pair<std::string, int>{"/pictures/look.png", 1024}));
  EXPECT_TRUE(t.picked->active_self());
  EXPECT_EQ(t.w().sprites().info(t.shot->ScreenImg->sprite.name).size, (eng::Vec2i{4, 2}));
  EXPECT_EQ(t.picked->rect().size, (eng::Vec2{400, 200}));  // the whole picture, to its shape
}

// What a capture should save, worked out from the whole screen it read: resampled to the
// game's size, the rows cut, the frame drawn in.
eng::Picture expected_photo(const Capture& t, const eng::Picture& read, const eng::Picture* label) {
  eng::Picture pic = salon::cut_rows(salon::fit_screen(read, 1080, 1920), 1080,
                                     salon::capture_rows(t.shot->check, t.shot->Startpos, 1920));
  salon::frame_picture(pic, t.shot->FrameBorder, t.shot->FrameColour, label);
  return pic;
}

std::vector<std::string> files_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file()) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Saved a band of rows a frame, the photo is still exactly the screen the capture read (cut,
// resampled from a window of another size, framed with its label), in the file as well as
// in what the gallery was given; the preview is that photo shrunk to its box.
TEST(TakeScreenshot, TheSavedPhotoIsTheScreenItReadAndThePreviewIsItsShrink) {
  struct Case {
    float check, startpos;
    eng::Vec2i window;
    bool label, real_gallery;
  } cases[] = {{0, 0, {0, 0}, true, false},       {20, 200, {0, 0}, true, false}, {0, 0, {720, 1280}, false, false},
               {35, 0, {1440, 2560}, true, false}, {12.5f, 0, {0, 0}, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.check << " " << c.window.x);
    Capture t;
    test::TempDir dir;
    eng::DesktopGallery gallery(dir.path());
    if (c.real_gallery) t.w().services().gallery = &gallery;
    t.shot->check = c.check;
    t.shot->Startpos = c.startpos;
    t.renderer.window = c.window;
    eng::Picture label{30, 12, std::vector<uint8_t>(30 * 12 * 4)};
    for (size_t i = 0; i < label.rgba.size(); ++i) label.rgba[i] = static_cast<uint8_t>(i * 37 % 256);
    if (c.label) {
      t.w().sprites().add_picture("frame_label", label);
      t.shot->FrameSprite = eng::Sprite{"frame_label"};
    }
    t.shot->TakeAShot();
    t.step();
    EXPECT_TRUE(t.shot->saving());
    int frames = 0;
    for (; frames < 600 && t.shot->saving(); ++frames) t.step();
    EXPECT_GE(frames, 5);  // spread over frames, not done in one
    const eng::Picture want = expected_photo(t, t.renderer.last_read, c.label ? t.w().sprites().pixels("frame_label") : nullptr);
    eng::Picture saved;
    if (c.real_gallery) {
      ASSERT_EQ(t.shot->saved_count(), 1);
      std::optional<eng::Picture> file = eng::decode_png(t.shot->last_saved());
      ASSERT_TRUE(file);
      saved = *file;
    } else {
      ASSERT_EQ(t.keeping.saved.size(), 1u);
      saved = t.keeping.saved[0].second;
    }
    ASSERT_EQ(saved.width, want.width);
    ASSERT_EQ(saved.height, want.height);
    EXPECT_TRUE(saved.rgba == want.rgba);
    EXPECT_EQ(t.shot->last_size(), (eng::Vec2i{want.width, want.height}));
    const eng::Picture preview = salon::shrink_to_fit(want, 540, 960);
    EXPECT_EQ(t.shot->last_preview_size(), (eng::Vec2i{preview.width, preview.height}));
    EXPECT_EQ(t.renderer.uploaded.width, preview.width);
    EXPECT_TRUE(t.renderer.uploaded.rgba == preview.rgba);
    EXPECT_EQ(files_in(dir.path()).size(), c.real_gallery ? 1u : 0u);  // no temp file left
  }
}

// The preview's shrink given its rows in bands gives the whole picture's shrink, for shrinks
// by whole blocks, by blocks then the area filter, by the filter alone, and none.
TEST(ShrinkRows, RowsInBandsGiveTheWholePicturesShrink) {
  struct Case {
    int w, h, max_w, max_h;
  } cases[] = {{1080, 1920, 540, 960}, {1080, 1920, 600, 660}, {1080, 1536, 371, 660}, {333, 517, 100, 77},
               {64, 48, 64, 48},       {7, 3, 2, 2},           {1080, 1, 371, 660}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.max_w << "x" << c.max_h);
    eng::Picture pic{c.w, c.h, std::vector<uint8_t>(static_cast<size_t>(c.w) * c.h * 4)};
    uint32_t seed = 99;
    for (auto& b : pic.rgba) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    const eng::Picture whole = salon::shrink_to_fit(pic, c.max_w, c.max_h);
    ASSERT_LE(whole.width, c.max_w);
    ASSERT_LE(whole.height, c.max_h);
    salon::ShrinkRows rows(c.w, c.h, c.max_w, c.max_h);
    for (int y = 0; y < c.h; ++y) {
      EXPECT_TRUE(rows.take().empty());  // nothing before the last row
      rows.push(&pic.rgba[static_cast<size_t>(y) * c.w * 4]);
    }
    rows.push(pic.rgba.data());  // a row too many is ignored
    const eng::Picture banded = rows.take();
    EXPECT_EQ(banded.width, whole.width);
    EXPECT_EQ(banded.height, whole.height);
    EXPECT_TRUE(banded.rgba == whole.rgba);
  }
}

// Leaving while the photo is being saved (the node switched off, the scene changed, the
// world closed): the save is finished at once, whole and in the gallery, with a log line;
// a world that closes without disabling anything drops it, with a log line and no file left.
TEST(TakeScreenshot, LeavingWhileAPhotoIsSavedKeepsItWhole) {
  // 0-2: while the rows are being saved; 3-4: while the file is being put in place.
  for (int how = 0; how < 5; ++how) {
    SCOPED_TRACE(how);
    test::TempDir dir;
    eng::DesktopGallery gallery(dir.path());
    Capture t;
    t.w().services().gallery = &gallery;
    t.shot->TakeAShot();
    t.run(0.1);
    ASSERT_TRUE(t.shot->saving());
    if (how >= 3) {
      for (int i = 0; i < 600 && !t.shot->finishing(); ++i) t.step();
      ASSERT_TRUE(t.shot->finishing());
    }
    const eng::Picture want = expected_photo(t, t.renderer.last_read, nullptr);
    if (how == 0 || how == 3) {
      t.shot->node().set_active(false);
      EXPECT_FALSE(t.shot->saving());
      EXPECT_EQ(t.shot->saved_count(), 1);
      EXPECT_TRUE(t.logged("was still being saved as the capture stopped; saving the rest now"));
    } else if (how == 1) {
      ASSERT_TRUE(t.load("MainMenu"));
      t.step();
      EXPECT_TRUE(t.logged("was still being saved as the capture stopped; saving the rest now"));
    } else if (how == 2) {
      // The world closes with no hooks: the save is dropped, with a line in the log.
      test::LogCapture log;
      t.world.reset();
      EXPECT_TRUE(log.contains("not saved: the game closed while it was being saved"));
    } else {
      // The file was being put in place: that is waited for, and the photo kept.
      test::LogCapture log;
      t.world.reset();
      EXPECT_TRUE(log.contains("saved as the game closed"));
    }
    const auto saved = gallery.list_album("Sunny Salon");
    for (const auto& name : files_in(dir.path())) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    if (how == 2) {
      EXPECT_TRUE(saved.empty());
      continue;
    }
    ASSERT_EQ(saved.size(), 1u);
    std::optional<eng::Picture> file = eng::decode_png(saved[0]);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->rgba == want.rgba);
  }
}

// A disk that fills up during the save: reported as not saved, the preview still shown, and
// nothing left in the album.
TEST(TakeScreenshot, ADiskThatFillsUpIsReportedAsNotSaved) {
  test::TempDir dir;
  eng::DesktopGallery gallery(dir.path());
  Capture t;
  t.w().services().gallery = &gallery;
  {
    test::FileSizeLimit full(16 * 1024);  // room for the start of the photo alone
    ASSERT_TRUE(full.set());
    t.capture();
  }
  EXPECT_EQ(t.shot->saved_count(), 0);
  EXPECT_EQ(t.shot->capture_count(), 1);
  EXPECT_EQ(t.shot->last_saved(), "");
  EXPECT_TRUE(t.logged("not saved: the gallery could not write it"));
  EXPECT_TRUE(t.next->active_self());
  EXPECT_EQ(t.shot->last_preview_size(), (eng::Vec2i{540, 960}));
  EXPECT_TRUE(files_in(dir.path()).empty());
}

TEST(Permissions, AsksOnlyWhenNotHeldAndLogsARefusal) {
  test::GameWorld t;
  eng::Node* n = t.w().create_node("P");
  n->set_active(false);
  n->add_component<salon::Permissions>();
  n->set_active(true);
  EXPECT_FALSE(t.logged("storage permission refused"));
  n->set_active(false);
  t.permissions.set(salon::kStoragePermission, false);
  n->set_active(true);
  EXPECT_TRUE(t.logged("storage permission refused"));
}

}  // namespace

namespace {

// The album scene over a real gallery folder.
struct Album : test::GameWorld {
  test::TempDir dir;
  eng::DesktopGallery real{dir.path()};
  salon::PhotoAlbum* album = nullptr;
  void open() {
    w().services().gallery = &real;
    ASSERT_TRUE(load("AlbumScene"));
    step();
    album = w().find_all<salon::PhotoAlbum>().front();
    album->FinishLoads();
    step();
  }
  void save(const std::string& name, int w_px) {
    eng::Picture p{w_px, 40, std::vector<uint8_t>(static_cast<size_t>(w_px) * 40 * 4, 180)};
    real.save_png("Sunny Salon", name, p);
  }
};

TEST(PhotoAlbum, AnEmptyAlbumShowsItsPictureAndNoGrid) {
  Album t;
  t.open();
  EXPECT_EQ(t.album->count(), 0);
  EXPECT_TRUE(t.node("/Canvas/Empty")->active_self());
  EXPECT_FALSE(t.node("/Canvas/GridPanel")->active_self());
  EXPECT_EQ(t.ads.interstitials_requested(), 1);  // asked for each time it is enabled
  t.album->NextPicture();  // nothing to page through: no fault
  EXPECT_EQ(t.album->current, -1);
}

TEST(PhotoAlbum, ListsOnlyItsAlbumNewestFirstAndShowsAPlaceholderForABrokenPicture) {
  Album t;
  t.save("a.png", 30);
  std::filesystem::last_write_time(t.dir.path() / "Sunny Salon" / "a.png",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  test::write_bytes(t.dir.path() / "Sunny Salon" / "broken.png", "not a picture");
  std::filesystem::last_write_time(t.dir.path() / "Sunny Salon" / "broken.png",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  t.save("b.png", 60);
  t.real.save_png("Other", "c.png", eng::Picture{2, 2, std::vector<uint8_t>(16, 1)});  // another album
  t.open();
  ASSERT_EQ(t.album->count(), 3);
  EXPECT_EQ(std::filesystem::path(t.album->paths()[0]).filename(), "b.png");
  EXPECT_EQ(std::filesystem::path(t.album->paths()[2]).filename(), "a.png");
  EXPECT_EQ(t.album->ready_count(), 2);
  EXPECT_EQ(t.album->broken_count(), 1);
  EXPECT_EQ(t.node("/Canvas/GridPanel/Grid/Cell1/Thumb")->get_component<eng::Image>()->sprite.name, "album_broken");
  EXPECT_TRUE(t.logged("album: cannot open"));
  // Cells of 45 % x 35 % of the 1080 x 1920 screen.
  EXPECT_EQ(t.node("/Canvas/GridPanel/Grid/Cell0")->rect().size, (eng::Vec2{486, 672}));

  t.album->Open(2);
  t.album->NextPicture();
  EXPECT_EQ(t.album->current, 0);  // round from the last to the first
  t.album->PreviousPicture();
  EXPECT_EQ(t.album->current, 2);
  t.album->FinishLoads();
  EXPECT_EQ(t.w().sprites().info(t.node("/Canvas/Viewer/Picture")->get_component<eng::Image>()->sprite.name).size,
            (eng::Vec2i{30, 40}));
  t.album->PreviousPicture();
  t.album->FinishLoads();
  EXPECT_EQ(t.node("/Canvas/Viewer/Picture")->get_component<eng::Image>()->sprite.name, "album_broken");
}

// A window bigger or smaller than the game's screen gives its pixels at its own size: the
// picture is resampled to the game's size, so its edges are the screen's edges and no black
// band is left where the window lacked rows or columns.
TEST(CaptureRows, AWindowOfAnotherSizeFillsTheWholePicture) {
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{1035, 1840}, Case{720, 1280}, Case{1440, 2560}, Case{1080, 1920}}) {
    SCOPED_TRACE(c.w);
    // Top half red, bottom half blue, the right-most column green.
    eng::Picture window{c.w, c.h, {}};
    window.rgba.reserve(static_cast<size_t>(c.w) * c.h * 4);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const bool right = x == c.w - 1, top = y < c.h / 2;
        window.rgba.insert(window.rgba.end(), {static_cast<uint8_t>(!right && top ? 255 : 0),
                                               static_cast<uint8_t>(right ? 255 : 0),
                                               static_cast<uint8_t>(!right && !top ? 255 : 0), 255});
      }
    const eng::Picture fit = salon::fit_screen(window, 1080, 1920);
    ASSERT_EQ(fit.width, 1080);
    ASSERT_EQ(fit.height, 1920);
    const auto px = [&](int x, int y, int ch) { return fit.rgba[(static_cast<size_t>(y) * 1080 + x) * 4 + ch]; };
    EXPECT_EQ(px(0, 0, 0), 255);        // the top-left corner is the window's, red
    EXPECT_EQ(px(0, 1919, 2), 255);     // the bottom-left, blue
    EXPECT_GE(px(1079, 0, 1), 120);     // the right edge keeps the window's green column
    EXPECT_GE(px(1079, 1919, 1), 120);
    const eng::Picture cut = salon::cut_rows(fit, 1080, {0, 1920, false});
    EXPECT_EQ(cut.rgba[0], 255);        // the picture's top row is the screen's top row
  }
  EXPECT_TRUE(salon::fit_screen(eng::Picture{}, 1080, 1920).empty());
}

}  // namespace
