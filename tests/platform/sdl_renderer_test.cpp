// SdlRenderer on a software renderer over a memory surface (SDL_VIDEODRIVER=dummy): where
// quads land, blending, texture updates, text and the letterbox.
#include "platform/sdl/sdl_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless_video.h"
#include "platform/headless/screenshot.h"
#include "tests/support/files.h"

namespace {

using eng::Color;
using eng::Picture;
using eng::SdlRenderer;
using eng::TextureId;
using eng::Vec2;
using eng::Vec2i;

struct Rgb {
  int r, g, b;
};

// The pixel at screen point (x, y), origin bottom-left.
Rgb at(const Picture& p, int x, int y) {
  const size_t i = (static_cast<size_t>(p.height - 1 - y) * p.width + x) * 4;
  return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
}

::testing::AssertionResult near(Rgb seen, Rgb want, int tolerance = 2) {
  if (std::abs(seen.r - want.r) <= tolerance && std::abs(seen.g - want.g) <= tolerance &&
      std::abs(seen.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "saw (" << seen.r << "," << seen.g << "," << seen.b << "), wanted ("
                                       << want.r << "," << want.g << "," << want.b << ")";
}

const Vec2 kFullUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
const Color kBlack{0, 0, 0, 1};

class SdlRendererTest : public ::testing::Test {
 protected:
  SdlRendererTest() {
    std::filesystem::create_directories(assets_.path() / "art");
    std::filesystem::create_directory_symlink(std::filesystem::path(SALON_BINARY_DIR) / "assets" / "fonts",
                                              assets_.path() / "fonts");
  }
  void open(Vec2i logical, Vec2i surface, SdlRenderer::Target target = SdlRenderer::Target::Output) {
    renderer_.reset();
    video_.reset();
    video_ = eng::HeadlessVideo::open(surface);
    ASSERT_TRUE(video_);
    renderer_ = std::make_unique<SdlRenderer>(video_->renderer(), assets_.path(), logical, target);
  }
  void SetUp() override { open({64, 64}, {64, 64}); }

  TextureId white() {
    const TextureId t = renderer_->create_texture(4, 4);
    const std::vector<uint8_t> px(4 * 4 * 4, 255);
    renderer_->update_texture(t, {0, 0, 4, 4}, px.data(), 16);
    return t;
  }
  // Writes art/<name>.png of one colour.
  void write_sprite(const std::string& name, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                    eng::PngChannels channels) {
    Picture p;
    p.width = w;
    p.height = h;
    for (int i = 0; i < w * h; ++i) p.rgba.insert(p.rgba.end(), {r, g, b, a});
    ASSERT_TRUE(eng::write_png(p, assets_.path() / "art" / (name + ".png"), channels));
  }
  Picture frame(Color clear, const std::function<void()>& draw) {
    renderer_->begin_frame(clear);
    draw();
    renderer_->end_frame();
    return renderer_->read_screen();
  }
  static void rect(Vec2 out[4], float x0, float y0, float x1, float y1) {
    out[0] = {x0, y0};
    out[1] = {x1, y0};
    out[2] = {x1, y1};
    out[3] = {x0, y1};
  }

  test::TempDir assets_{"salon-renderer"};
  std::unique_ptr<eng::HeadlessVideo> video_;
  std::unique_ptr<SdlRenderer> renderer_;
};

// ---- where quads land -----------------------------------------------------------------------

struct QuadCase {
  const char* name;
  Vec2 corners[4];
  std::vector<Vec2> inside, outside;
};

TEST_F(SdlRendererTest, QuadCoversItsCornersWithTheOriginAtTheBottomLeft) {
  const QuadCase cases[] = {
      // Upright: drawn by the plain copy. (16, 52) is where it would land if y were not flipped.
      {"upright", {{8, 4}, {24, 4}, {24, 20}, {8, 20}}, {{16, 12}, {9, 5}, {23, 19}}, {{16, 52}, {16, 22}, {30, 12}, {6, 12}}},
      // A diamond (rotated 45 degrees): drawn as triangles.
      {"rotated", {{40, 30}, {50, 40}, {40, 50}, {30, 40}}, {{40, 40}, {40, 33}, {47, 40}}, {{32, 32}, {48, 48}, {40, 24}}},
      // Mirrored left to right: triangles too, still covering the same box.
      {"mirrored", {{24, 4}, {8, 4}, {8, 20}, {24, 20}}, {{16, 12}, {9, 5}}, {{16, 52}, {30, 12}}},
  };
  const TextureId tex = white();
  for (const QuadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture p = frame(kBlack, [&] { renderer_->draw_quad(tex, c.corners, kFullUv, {1, 0, 0, 1}); });
    ASSERT_EQ(p.width, 64);
    ASSERT_EQ(p.height, 64);
    for (Vec2 q : c.inside) EXPECT_TRUE(near(at(p, int(q.x), int(q.y)), {255, 0, 0})) << "at " << q.x << "," << q.y;
    for (Vec2 q : c.outside) EXPECT_TRUE(near(at(p, int(q.x), int(q.y)), {0, 0, 0})) << "at " << q.x << "," << q.y;
  }
}

// ---- blending -------------------------------------------------------------------------------

TEST_F(SdlRendererTest, HalfAlphaBlendsOverTheBackgroundOnBothDrawingPaths) {
  const TextureId tex = white();
  Vec2 upright[4];
  rect(upright, 0, 0, 32, 32);
  const Vec2 rotated[4] = {{48, 36}, {60, 48}, {48, 60}, {36, 48}};
  const Picture p = frame({0, 0, 1, 1}, [&] {
    renderer_->draw_quad(tex, upright, kFullUv, {1, 0, 0, 0.5f});
    renderer_->draw_quad(tex, rotated, kFullUv, {1, 0, 0, 0.5f});
  });
  EXPECT_TRUE(near(at(p, 16, 16), {128, 0, 127}));
  EXPECT_TRUE(near(at(p, 48, 48), {128, 0, 127}));
  EXPECT_TRUE(near(at(p, 48, 16), {0, 0, 255}));
}

TEST_F(SdlRendererTest, SpritesBlendByTheirOwnAlphaAndOpaqueOnesStillFade) {
  write_sprite("solid", 8, 8, 255, 255, 0, 255, eng::PngChannels::Rgb);  // no alpha channel
  write_sprite("clear", 8, 8, 255, 255, 0, 0, eng::PngChannels::Rgba);   // fully transparent
  const TextureId solid = renderer_->load_texture("solid");
  const TextureId clear = renderer_->load_texture("clear");
  ASSERT_NE(solid, 0);
  ASSERT_NE(clear, 0);
  EXPECT_EQ(renderer_->texture_size(solid), (Vec2i{8, 8}));
  Vec2 left[4], middle[4], right[4];
  rect(left, 0, 0, 16, 16);
  rect(middle, 24, 0, 40, 16);
  rect(right, 48, 0, 64, 16);
  const Picture p = frame({0, 0, 1, 1}, [&] {
    renderer_->draw_quad(solid, left, kFullUv, {1, 1, 1, 1});
    renderer_->draw_quad(solid, middle, kFullUv, {1, 1, 1, 0.5f});
    renderer_->draw_quad(clear, right, kFullUv, {1, 1, 1, 1});
  });
  EXPECT_TRUE(near(at(p, 8, 8), {255, 255, 0}));
  EXPECT_TRUE(near(at(p, 32, 8), {128, 128, 127}));
  EXPECT_TRUE(near(at(p, 56, 8), {0, 0, 255}));
  // The same opaque sprite at full alpha again: fading it did not leave it blending.
  const Picture again = frame({0, 0, 1, 1}, [&] { renderer_->draw_quad(solid, middle, kFullUv, {1, 1, 1, 1}); });
  EXPECT_TRUE(near(at(again, 32, 8), {255, 255, 0}));
}

TEST_F(SdlRendererTest, MissingOrBrokenSpritesGiveNoTexture) {
  std::ofstream(assets_.path() / "art" / "broken.png") << "not a picture";
  EXPECT_EQ(renderer_->load_texture("nowhere"), 0);
  EXPECT_EQ(renderer_->load_texture("broken"), 0);
  EXPECT_EQ(renderer_->texture_size(0), (Vec2i{0, 0}));
  Vec2 c[4];
  rect(c, 0, 0, 64, 64);
  const Picture p = frame(kBlack, [&] { renderer_->draw_quad(0, c, kFullUv, {1, 1, 1, 1}); });
  EXPECT_TRUE(near(at(p, 32, 32), {0, 0, 0}));
}

// ---- texture updates ------------------------------------------------------------------------

TEST_F(SdlRendererTest, UpdateTextureChangesOnlyTheGivenRegion) {
  const TextureId tex = renderer_->create_texture(8, 8);  // starts transparent
  // A source 5 pixels wide of which the region uses 3 columns: the pitch must be honoured.
  std::vector<uint8_t> green(5 * 2 * 4, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      uint8_t* px = &green[(y * 5 + x) * 4];
      px[1] = 255;
      px[3] = 255;
    }
  renderer_->update_texture(tex, {2, 1, 3, 2}, green.data(), 5 * 4);
  const uint8_t red[4 * 4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                  255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                  255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                  255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  renderer_->update_texture(tex, {6, 6, 4, 4}, red, 16);  // hangs over the corner: clipped

  // Texture pixel (x, row) lands on screen (x, 63 - row).
  Vec2 c[4];
  rect(c, 0, 56, 8, 64);
  const Picture p = frame(kBlack, [&] { renderer_->draw_quad(tex, c, kFullUv, {1, 1, 1, 1}); });
  auto texel = [&](int x, int row) { return at(p, x, 63 - row); };
  for (int row = 1; row <= 2; ++row)
    for (int x = 2; x <= 4; ++x) EXPECT_TRUE(near(texel(x, row), {0, 255, 0})) << x << "," << row;
  for (auto [x, row] : {std::pair{1, 1}, {5, 1}, {2, 0}, {2, 3}, {0, 0}, {5, 5}})
    EXPECT_TRUE(near(texel(x, row), {0, 0, 0})) << x << "," << row;
  for (auto [x, row] : {std::pair{6, 6}, {7, 7}}) EXPECT_TRUE(near(texel(x, row), {255, 0, 0})) << x << "," << row;
}

// ---- text -----------------------------------------------------------------------------------

struct Ink {
  int count = 0, outside = 0;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // bounding box of the ink, screen pixels
};

Ink ink(const Picture& p, int bx0, int by0, int bx1, int by1) {
  Ink k;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const Rgb c = at(p, x, y);
      if (c.r + c.g + c.b < 60) continue;
      const bool in = x >= bx0 && x < bx1 && y >= by0 && y < by1;
      (in ? k.count : k.outside)++;
      k.x0 = std::min(k.x0, x), k.x1 = std::max(k.x1, x), k.y0 = std::min(k.y0, y), k.y1 = std::max(k.y1, y);
    }
  return k;
}

class SdlTextTest : public SdlRendererTest {
 protected:
  void SetUp() override { open({240, 160}, {240, 160}); }
  // The text must outlive the draw: callers pass literals or strings they keep.
  eng::TextDraw text(std::string_view s, float px, float x0, float y0, float x1, float y1) {
    eng::TextDraw d;
    d.text = s;
    d.font_px = px;
    d.color = {1, 1, 1, 1};
    rect(d.corners, x0, y0, x1, y1);
    return d;
  }
  Picture draw(const eng::TextDraw& d) { return frame(kBlack, [&] { renderer_->draw_text(d); }); }
};

TEST_F(SdlTextTest, TextInksInsideItsBoxOnly) {
  const Ink k = ink(draw(text("Hello", 28, 40, 40, 200, 120)), 40, 40, 200, 120);
  EXPECT_GT(k.count, 50);
  EXPECT_EQ(k.outside, 0);
}

TEST_F(SdlTextTest, AlignmentPlacesTheTextInTheBox) {
  struct Case {
    int h, v;
    bool near_left, near_right, near_top, near_bottom;
  };
  const Case cases[] = {{0, 0, true, false, true, false}, {2, 2, false, true, false, true}, {1, 1, false, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "align " << c.h << "," << c.v);
    eng::TextDraw d = text("Hi", 24, 20, 20, 220, 140);
    d.align_h = c.h;
    d.align_v = c.v;
    const Ink k = ink(draw(d), 20, 20, 220, 140);
    ASSERT_GT(k.count, 0);
    EXPECT_EQ(k.outside, 0);
    EXPECT_EQ(k.x0 < 20 + 12, c.near_left);
    EXPECT_EQ(k.x1 > 220 - 12, c.near_right);
    EXPECT_EQ(k.y1 > 140 - 12, c.near_top);
    EXPECT_EQ(k.y0 < 20 + 12, c.near_bottom);
  }
}

TEST_F(SdlTextTest, LineBreaksAndWordWrapMakeMoreLinesWithinTheWidth) {
  const Ink one = ink(draw(text("one", 20, 0, 0, 240, 160)), 0, 0, 240, 160);
  const Ink broken = ink(draw(text("one\ntwo\nsix", 20, 0, 0, 240, 160)), 0, 0, 240, 160);
  const Ink wrapped = ink(draw(text("many words that cannot fit on one line here", 20, 60, 0, 180, 160)), 60, 0, 180, 160);
  const int line = one.y1 - one.y0;
  EXPECT_GT(broken.y1 - broken.y0, 2 * line);
  EXPECT_GT(wrapped.y1 - wrapped.y0, 2 * line);
  EXPECT_EQ(wrapped.outside, 0);  // every line within the 120 pixel width
}

TEST_F(SdlTextTest, TextInARotatedBoxIsRotated) {
  // The box turned a quarter to the left: its bottom edge runs up the screen.
  eng::TextDraw d = text("WIDE WORD", 20, 0, 0, 1, 1);
  d.corners[0] = {140, 10};
  d.corners[1] = {140, 150};
  d.corners[2] = {100, 150};
  d.corners[3] = {100, 10};
  const Ink k = ink(draw(d), 100, 10, 140, 150);
  ASSERT_GT(k.count, 0);
  EXPECT_EQ(k.outside, 0);
  EXPECT_GT(k.y1 - k.y0, 2 * (k.x1 - k.x0));
}

TEST_F(SdlTextTest, SeenTextIsNotRenderedAgainWhateverItsColour) {
  eng::TextDraw d = text("Coins: 120", 24, 0, 0, 240, 160);
  draw(d);
  const int after_first = renderer_->text_renders();
  draw(d);
  d.color = {1, 0.5f, 0, 0.7f};
  const Picture tinted = draw(d);
  EXPECT_EQ(renderer_->text_renders(), after_first);
  const Ink k = ink(tinted, 0, 0, 240, 160);
  ASSERT_GT(k.count, 0);
  d.text = "Coins: 125";
  draw(d);
  EXPECT_EQ(renderer_->text_renders(), after_first + 1);
}

TEST_F(SdlTextTest, TheCacheStaysSmallWhenTextsKeepChanging) {
  eng::TextDraw d = text("", 18, 0, 0, 240, 160);
  for (int i = 0; i < 1000; ++i) {
    const std::string label = "Score " + std::to_string(i);
    d.text = label;
    draw(d);
  }
  EXPECT_LE(renderer_->cached_texts(), 200);
  EXPECT_EQ(renderer_->text_renders(), 1000);
}

TEST_F(SdlTextTest, LargeTextsAreKeptWithinABudgetOfBytes) {
  // Big wrapped paragraphs, a new one each frame: far fewer than the count limit fit.
  eng::TextDraw d = text("", 40, 0, 0, 240, 160);
  for (int i = 0; i < 120; ++i) {
    const std::string label = "Paragraph " + std::to_string(i) + " of words that wrap over several lines of the box";
    d.text = label;
    draw(d);
  }
  EXPECT_EQ(renderer_->text_renders(), 120);
  EXPECT_LE(renderer_->cached_text_bytes(), size_t{6} << 20);
  EXPECT_GT(renderer_->cached_texts(), 0);
}

TEST_F(SdlTextTest, TextDrawnAgainAfterTheCacheWentLooksTheSame) {
  eng::TextDraw d = text("Well done!", 30, 0, 0, 240, 160);
  const Picture first = draw(d);
  ASSERT_GT(ink(first, 0, 0, 240, 160).count, 0);
  const int renders = renderer_->text_renders();
  renderer_->release_cached_text();
  EXPECT_EQ(renderer_->cached_texts(), 0);
  EXPECT_EQ(renderer_->cached_text_bytes(), 0u);
  const Picture again = draw(d);
  EXPECT_EQ(renderer_->text_renders(), renders + 1);
  EXPECT_EQ(again.rgba, first.rgba);
}

// A text left undrawn for a few seconds of frames goes, however few texts are cached, while
// one drawn every frame stays; the one that went looks the same when drawn again.
TEST_F(SdlTextTest, TextsNotDrawnForAWhileGoAndComeBackTheSame) {
  const eng::TextDraw label = text("Coins", 30, 0, 0, 240, 80), title = text("Nails", 30, 0, 80, 240, 160);
  const Picture first = frame(kBlack, [&] {
    renderer_->draw_text(label);
    renderer_->draw_text(title);
  });
  EXPECT_EQ(renderer_->cached_texts(), 2);
  for (int i = 0; i < 400; ++i) draw(title);
  EXPECT_EQ(renderer_->cached_texts(), 1) << "the label nobody drew is still kept";
  const int renders = renderer_->text_renders();
  const Picture again = frame(kBlack, [&] {
    renderer_->draw_text(label);
    renderer_->draw_text(title);
  });
  EXPECT_EQ(renderer_->text_renders(), renders + 1) << "only the label is rendered again";
  EXPECT_TRUE(again.rgba == first.rgba);
}

// ---- deferred drawing (headless) -----------------------------------------------------------

TEST_F(SdlRendererTest, DeferredFrameIsDrawnWhenReadAndMatchesTheDirectOne) {
  auto draw_scene = [&](TextureId tex, TextureId goes) {
    Vec2 a[4], b[4];
    rect(a, 4, 4, 40, 30);
    rect(b, 20, 20, 60, 60);
    const Vec2 diamond[4] = {{40, 2}, {62, 20}, {40, 38}, {18, 20}};
    renderer_->begin_frame({0.2f, 0.1f, 0.3f, 1});
    renderer_->draw_quad(tex, a, kFullUv, {1, 0, 0, 1});
    renderer_->draw_quad(tex, diamond, kFullUv, {0, 1, 0, 0.5f});
    renderer_->draw_quad(goes, b, kFullUv, {0, 0, 1, 0.7f});
    eng::TextDraw t;
    t.text = "Deferred";
    t.font_px = 14;
    rect(t.corners, 0, 40, 64, 64);
    renderer_->draw_text(t);
    renderer_->end_frame();
    renderer_->destroy_texture(goes);  // after drawing, before reading: still in the picture
  };
  draw_scene(white(), white());
  const Picture direct = renderer_->read_screen();

  open({64, 64}, {64, 64}, SdlRenderer::Target::Deferred);
  SDL_Surface* s = video_->surface();
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 9, 9, 9, 255));
  const TextureId tex = white(), goes = white();
  renderer_->begin_frame({0, 0, 0, 1});
  renderer_->end_frame();
  const uint8_t* px = static_cast<uint8_t*>(s->pixels);
  EXPECT_EQ(px[0], 9) << "the frame was drawn before anyone read it";
  draw_scene(tex, goes);
  renderer_->release_cached_text();  // the text goes as well, still in the recorded frame
  EXPECT_EQ(px[0], 9) << "giving textures back drew the recorded frame";
  const Picture deferred = renderer_->read_screen();
  ASSERT_EQ(deferred.width, direct.width);
  ASSERT_EQ(deferred.height, direct.height);
  EXPECT_TRUE(deferred.rgba == direct.rgba);
  EXPECT_TRUE(near(at(deferred, 30, 34), {15, 8, 201}));  // the destroyed texture, blue at 0.7
}

// Each texture knows the frame it was last drawn in, whether the frame is drawn at once or
// recorded; a faded-out draw counts (the picture is in use), a texture made counts as drawn
// in the frame it was made in, and one that is gone reads as never drawn.
TEST_F(SdlRendererTest, TexturesKnowTheFrameTheyWereLastDrawnIn) {
  for (auto target : {SdlRenderer::Target::Output, SdlRenderer::Target::Deferred}) {
    SCOPED_TRACE(target == SdlRenderer::Target::Output ? "drawn at once" : "recorded");
    open({64, 64}, {64, 64}, target);
    write_sprite("leaf", 4, 4, 20, 200, 20, 255, eng::PngChannels::Rgba);
    const uint64_t start = renderer_->frames_begun();
    const TextureId made = white(), loaded = renderer_->load_texture("leaf");
    EXPECT_EQ(renderer_->last_drawn(made), start);
    EXPECT_EQ(renderer_->last_drawn(loaded), start);
    Vec2 c[4];
    rect(c, 0, 0, 8, 8);
    frame(kBlack, [&] {
      renderer_->draw_quad(made, c, kFullUv, {1, 1, 1, 1});
      renderer_->draw_quad(loaded, c, kFullUv, {1, 1, 1, 0});
    });
    EXPECT_EQ(renderer_->frames_begun(), start + 1);
    EXPECT_EQ(renderer_->last_drawn(made), start + 1);
    EXPECT_EQ(renderer_->last_drawn(loaded), start + 1);
    frame(kBlack, [&] { renderer_->draw_quad(made, c, kFullUv, {1, 1, 1, 1}); });
    EXPECT_EQ(renderer_->last_drawn(made), start + 2);
    EXPECT_EQ(renderer_->last_drawn(loaded), start + 1);
    renderer_->destroy_texture(loaded);
    EXPECT_EQ(renderer_->last_drawn(loaded), 0u);
  }
}

// Pictures are read into their texture a band of rows at a time: every row lands where it
// belongs, opaque pictures (a texture without alpha) and ones with alpha alike, and a file
// cut short gives no texture.
TEST_F(SdlRendererTest, PicturesLoadWholeRowByRowWithOrWithoutAlpha) {
  const int w = 300, h = 300;  // over 256 KiB of rows: read in two bands
  open({w, h}, {w, h});
  Picture p{w, h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.rgba.insert(p.rgba.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>((x * y) >> 4), 255});
  for (auto channels : {eng::PngChannels::Rgb, eng::PngChannels::Rgba}) {
    SCOPED_TRACE(channels == eng::PngChannels::Rgb ? "opaque" : "with alpha");
    ASSERT_TRUE(eng::write_png(p, assets_.path() / "art" / "grid.png", channels));
    const TextureId tex = renderer_->load_texture("grid");
    ASSERT_NE(tex, 0);
    EXPECT_EQ(renderer_->texture_size(tex), (Vec2i{w, h}));
    Vec2 c[4];
    rect(c, 0, 0, static_cast<float>(w), static_cast<float>(h));
    const Picture shot = frame(kBlack, [&] { renderer_->draw_quad(tex, c, kFullUv, {1, 1, 1, 1}); });
    EXPECT_TRUE(shot.rgba == p.rgba) << "the picture on screen is not the file's";
    renderer_->destroy_texture(tex);
  }
  // The same file cut after its first band: no texture, and the error is logged.
  const std::string bytes = test::read_bytes(assets_.path() / "art" / "grid.png");
  test::write_bytes(assets_.path() / "art" / "cut.png", bytes.substr(0, bytes.size() * 2 / 3));
  EXPECT_EQ(renderer_->load_texture("cut"), 0);
}

// A picture of one colour is drawn as a filled rectangle, and with the frame's surface given
// to the renderer, blended into it by the renderer itself: both look the same, and as the
// stretched texture drawn as a picture does, on screen and cut at its edges, opaque and
// faded, in each target.
TEST_F(SdlRendererTest, FilledPicturesLookTheSameWhoeverFillsThem) {
  auto scene = [&](TextureId white, TextureId stripes) {
    return frame({0.2f, 0.4f, 0.6f, 1}, [&] {
      Vec2 c[4];
      rect(c, 4, 4, 60, 30);
      renderer_->draw_quad(stripes, c, kFullUv, {1, 1, 1, 1});
      rect(c, -100, -100, 40, 40);  // a dim hanging over two edges
      renderer_->draw_quad(white, c, kFullUv, {0.1f, 0.05f, 0.2f, 0.7f});
      rect(c, 30.5f, 20.25f, 90, 50.75f);  // half a pixel in, past the right edge
      renderer_->draw_quad(white, c, kFullUv, {1, 0.8f, 0, 0.35f});
      rect(c, 10, 44, 20, 54);
      renderer_->draw_quad(white, c, kFullUv, {0, 1, 0, 1});  // opaque
    });
  };
  auto textures = [&] {
    const TextureId stripes = renderer_->create_texture(8, 8);
    std::vector<uint8_t> px(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) {
      const uint8_t v = (i % 8) < 4 ? 240 : 30;
      px[i * 4] = v, px[i * 4 + 1] = 255 - v, px[i * 4 + 2] = 90, px[i * 4 + 3] = 255;
    }
    renderer_->update_texture(stripes, {0, 0, 8, 8}, px.data(), 32);
    return std::make_pair(white(), stripes);
  };
  for (auto target : {SdlRenderer::Target::Output, SdlRenderer::Target::Deferred}) {
    SCOPED_TRACE(target == SdlRenderer::Target::Output ? "output" : "deferred");
    open({64, 64}, {64, 64}, target);
    auto [w1, s1] = textures();
    const Picture by_sdl = scene(w1, s1);
    open({64, 64}, {64, 64}, target);
    renderer_->fill_directly_into(video_->surface());
    auto [w2, s2] = textures();
    const Picture direct = scene(w2, s2);
    // The same white, written in two halves so that it is drawn as a picture, not a fill.
    open({64, 64}, {64, 64}, target);
    auto [w3, s3] = textures();
    const TextureId halves = renderer_->create_texture(4, 4);
    const std::vector<uint8_t> white_px(4 * 2 * 4, 255);
    renderer_->update_texture(halves, {0, 0, 4, 2}, white_px.data(), 16);
    renderer_->update_texture(halves, {0, 2, 4, 2}, white_px.data(), 16);
    const Picture as_picture = scene(halves, s3);
    for (Vec2 q : {Vec2{20, 20}, Vec2{35, 25}, Vec2{50, 40}, Vec2{15, 49}, Vec2{2, 2}, Vec2{50, 60}})
      EXPECT_TRUE(near(at(direct, int(q.x), int(q.y)), at(as_picture, int(q.x), int(q.y)))) << q.x << "," << q.y;
    ASSERT_EQ(direct.rgba.size(), by_sdl.rgba.size());
    int worst = 0;
    for (size_t i = 0; i < direct.rgba.size(); ++i) worst = std::max(worst, std::abs(direct.rgba[i] - by_sdl.rgba[i]));
    EXPECT_LE(worst, 2);
    EXPECT_TRUE(near(at(direct, 15, 49), {0, 255, 0}));
    EXPECT_TRUE(near(at(direct, 50, 60), {51, 102, 153}));  // untouched background
    EXPECT_FALSE(near(at(direct, 20, 20), at(by_sdl, 50, 60), 10));  // the dim darkened this
  }
}

// ---- clipping -------------------------------------------------------------------------------

// A cut stops every way of drawing at the same edge, whole pixels: a plain copy of a small
// picture stretched big (whole texels would overhang the cut), filled boxes opaque, faded and
// blended by the renderer itself, a turned quad drawn as triangles, and text; on each target,
// and in a window's letterbox. Lifting the cut, or a new frame, draws everywhere again.
TEST_F(SdlRendererTest, ACutStopsEveryWayOfDrawingAtItsEdge) {
  struct Target {
    const char* name;
    Vec2i surface;
    SdlRenderer::Target kind;
    bool direct_fill;
  };
  const Target targets[] = {{"output", {64, 64}, SdlRenderer::Target::Output, false},
                            {"deferred", {64, 64}, SdlRenderer::Target::Deferred, false},
                            {"filled into the surface", {64, 64}, SdlRenderer::Target::Output, true},
                            {"letterboxed twice the size", {256, 128}, SdlRenderer::Target::Output, false}};
  const eng::RectF cut{16, 20, 24, 20};  // x 16..40, y 20..40
  for (const Target& t : targets) {
    open({64, 64}, t.surface, t.kind);
    if (t.direct_fill) renderer_->fill_directly_into(video_->surface());
    const TextureId solid = white();
    const TextureId checks = renderer_->create_texture(2, 2);  // four texels over the whole screen
    const uint8_t px[16] = {255, 0, 0, 255, 200, 0, 0, 255, 220, 0, 0, 255, 240, 0, 0, 255};
    renderer_->update_texture(checks, {0, 0, 2, 2}, px, 8);
    Vec2 whole[4];
    rect(whole, 0, 0, 64, 64);
    const Vec2 turned[4] = {{32, -20}, {84, 32}, {32, 84}, {-20, 32}};
    struct Way {
      const char* name;
      std::function<void()> draw;
    };
    const Way ways[] = {
        {"copy", [&] { renderer_->draw_quad(checks, whole, kFullUv, {1, 1, 1, 1}); }},
        {"opaque fill", [&] { renderer_->draw_quad(solid, whole, kFullUv, {1, 0, 0, 1}); }},
        {"faded fill", [&] { renderer_->draw_quad(solid, whole, kFullUv, {1, 0, 0, 0.8f}); }},
        {"triangles", [&] { renderer_->draw_quad(solid, turned, kFullUv, {1, 0, 0, 1}); }},
        {"text", [&] {
           eng::TextDraw d;
           d.text = "MMMM MMMM MMMM MMMM MMMM MMMM";
           d.font_px = 16;
           d.color = {1, 0, 0, 1};
           rect(d.corners, 0, 0, 64, 64);
           renderer_->draw_text(d);
         }},
    };
    for (const Way& w : ways) {
      SCOPED_TRACE(std::string(t.name) + ", " + w.name);
      const Picture p = frame(kBlack, [&] {
        renderer_->set_clip(&cut);
        w.draw();
      });
      const float k = p.width / 64.0f;  // drawn pixels per logical pixel
      auto red = [&](float x, float y) { return at(p, int(x * k), int(y * k)).r; };
      // Just inside and just outside each edge, in drawn pixels.
      const float in = 0.5f / k, out = 1.0f / k;
      for (float y : {cut.y + in, cut.top() - in, 30.0f}) {
        EXPECT_EQ(red(cut.x - out, y), 0) << "left of the cut, y " << y;
        EXPECT_EQ(red(cut.right() + in, y), 0) << "right of the cut, y " << y;
      }
      for (float x : {cut.x + in, cut.right() - in, 28.0f}) {
        EXPECT_EQ(red(x, cut.y - out), 0) << "below the cut, x " << x;
        EXPECT_EQ(red(x, cut.top() + in), 0) << "above the cut, x " << x;
      }
      if (std::string(w.name) != "text") {
        EXPECT_GT(red(cut.x + in, cut.y + in), 150);
        EXPECT_GT(red(cut.right() - in, cut.top() - in), 150);
      }
      int inked = 0;
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) inked += at(p, x, y).r > 0;
      EXPECT_GT(inked, 0);
    }
    // Lifted, or in the next frame: everywhere again.
    const Picture lifted = frame(kBlack, [&] {
      renderer_->set_clip(&cut);
      renderer_->set_clip(nullptr);
      renderer_->draw_quad(solid, whole, kFullUv, {0, 1, 0, 1});
    });
    EXPECT_TRUE(near(at(lifted, 2, 2), {0, 255, 0})) << t.name;
    frame(kBlack, [&] { renderer_->set_clip(&cut); });
    const Picture next = frame(kBlack, [&] { renderer_->draw_quad(checks, whole, kFullUv, {1, 1, 1, 1}); });
    EXPECT_GT(at(next, 1, 1).r, 150) << t.name;
    EXPECT_GT(at(next, next.width - 2, next.height - 2).r, 150) << t.name;
  }
}

// ---- letterbox ------------------------------------------------------------------------------

TEST_F(SdlRendererTest, LogicalScreenIsLetterboxedIntoAWiderOutput) {
  open({100, 200}, {300, 200});  // bars of 100 pixels left and right
  EXPECT_EQ(renderer_->screen_size(), (Vec2i{100, 200}));
  const TextureId tex = white();
  Vec2 c[4];
  rect(c, 0, 0, 100, 200);
  renderer_->begin_frame({1, 1, 1, 1});
  renderer_->draw_quad(tex, c, kFullUv, {0, 1, 0, 1});
  renderer_->end_frame();
  const Picture p = renderer_->read_screen();
  ASSERT_EQ(p.width, 100);  // the game's area only
  ASSERT_EQ(p.height, 200);
  EXPECT_TRUE(near(at(p, 50, 100), {0, 255, 0}));

  SDL_Surface* s = video_->surface();
  auto surface_px = [&](int x, int y) {
    const uint8_t* px = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return Rgb{px[0], px[1], px[2]};
  };
  EXPECT_TRUE(near(surface_px(50, 100), {0, 0, 0}));  // the bar
  EXPECT_TRUE(near(surface_px(150, 100), {0, 255, 0}));
  EXPECT_TRUE(near(surface_px(250, 100), {0, 0, 0}));

  EXPECT_EQ(renderer_->output_to_screen({100, 200}), (Vec2{0, 0}));
  EXPECT_EQ(renderer_->output_to_screen({200, 0}), (Vec2{100, 200}));
  EXPECT_EQ(renderer_->output_to_screen({150, 50}), (Vec2{50, 150}));
}

// A window of another shape than the game (the dummy video driver's window, drawn in
// software), with the frame drawn into a texture and shown letterboxed: frame after frame the
// picture stays in the middle and window points map to it, also while that texture is bound.
TEST_F(SdlRendererTest, OffscreenFramesStayCentredInAWindowOfAnotherShape) {
  renderer_.reset();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("letterbox", 0, 0, 300, 200, 0);
  ASSERT_TRUE(window) << SDL_GetError();
  SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  ASSERT_TRUE(sdl) << SDL_GetError();
  {
    SdlRenderer r(sdl, assets_.path(), {100, 200}, SdlRenderer::Target::Offscreen);
    const TextureId tex = r.create_texture(4, 4);
    const std::vector<uint8_t> px(4 * 4 * 4, 255);
    r.update_texture(tex, {0, 0, 4, 4}, px.data(), 16);
    auto show = [&](Color colour) {
      Vec2 c[4];
      rect(c, 0, 0, 100, 200);
      r.begin_frame({1, 1, 1, 1});
      r.draw_quad(tex, c, kFullUv, colour);
      r.end_frame();
      r.present();
    };
    SDL_Surface* s = SDL_GetWindowSurface(window);
    ASSERT_TRUE(s);
    auto window_px = [&](int x, int y) {
      const uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      Uint8 cr, cg, cb;
      SDL_GetRGB(*reinterpret_cast<const Uint32*>(p), s->format, &cr, &cg, &cb);
      return Rgb{cr, cg, cb};
    };
    for (int frame = 0; frame < 3; ++frame) {
      show({0, 1, 0, 1});
      EXPECT_TRUE(near(window_px(50, 100), {0, 0, 0})) << "frame " << frame;  // the bar
      EXPECT_TRUE(near(window_px(150, 100), {0, 255, 0})) << "frame " << frame;
      EXPECT_TRUE(near(window_px(250, 100), {0, 0, 0})) << "frame " << frame;
      EXPECT_EQ(r.output_to_screen({150, 50}), (Vec2{50, 150})) << "frame " << frame;
      EXPECT_EQ(r.screen_to_output({50, 150}), (Vec2{150, 50})) << "frame " << frame;
    }

    // Recorded frames are drawn only when shown.
    r.set_recording(true);
    Vec2 c[4];
    rect(c, 0, 0, 100, 200);
    r.begin_frame({1, 1, 1, 1});
    r.draw_quad(tex, c, kFullUv, {1, 0, 0, 1});
    r.end_frame();
    SDL_RenderPresent(sdl);  // the window shows the frame texture as it is: still green
    EXPECT_TRUE(near(window_px(150, 100), {0, 255, 0}));
    r.set_recording(false);
    r.present();
    EXPECT_TRUE(near(window_px(150, 100), {255, 0, 0}));
  }
  SDL_DestroyRenderer(sdl);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
