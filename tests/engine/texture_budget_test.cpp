// The sprite catalogue's texture budget: once the pictures loaded pass it, the ones not drawn
// for a while go, least recently drawn first, until the rest fit; one drawn in the frame just
// ended, a large one, or one made while playing never goes; a picture that went loads again
// the next time it is asked for.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/null_renderer.h"
#include "engine/ui/sprite_catalog.h"
#include "platform/headless/png_write.h"
#include "tests/support/files.h"

namespace {

// Every sprite loads (numbered as the renderer's other textures); the null renderer counts
// the frames and notes what each quad drew.
class LoadingRenderer final : public eng::NullRenderer {
 public:
  eng::TextureId load_texture(std::string_view name) override {
    loads[std::string(name)]++;
    return create_texture(1, 1);
  }
  void destroy_texture(eng::TextureId tex) override {
    ++destroyed;
    NullRenderer::destroy_texture(tex);
  }
  std::map<std::string, int> loads;
  int destroyed = 0;
};

// Sprites of 16 x 16 pixels (1 KiB of texture each) and one large one of 64 x 64 (16 KiB).
class TextureBudgetTest : public ::testing::Test {
 protected:
  TextureBudgetTest() {
    for (const char* name : {"a", "b", "c", "d"}) write(name, 16);
    write("big", 64);
    eng::TextureBudget b;
    b.bytes = 2 * kSmall;  // two small pictures fit
    b.idle_frames = 10;
    b.largest = 4 * kSmall;
    b.look_every = 1;
    sprites.set_budget(b);
  }
  static constexpr size_t kSmall = 16 * 16 * 4;
  void write(const char* name, int side) {
    eng::Picture p{side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4, 200)};
    ASSERT_TRUE(eng::write_png(p, dir.path() / (std::string(name) + ".png"), eng::PngChannels::Rgba));
  }
  // One frame in which the named sprites are drawn, then the catalogue's look at what goes.
  int frame(const std::vector<std::string>& drawn) {
    renderer.begin_frame({});
    const eng::Vec2 c[4] = {}, uv[4] = {};
    for (const std::string& name : drawn) renderer.draw_quad(sprites.texture(name), c, uv, {1, 1, 1, 1});
    renderer.end_frame();
    return sprites.release_unused();
  }
  bool loaded(const char* name) { return sprites.info(name).texture != 0; }

  test::TempDir dir{"salon-texture-budget"};
  LoadingRenderer renderer;
  eng::Log log;
  eng::SpriteCatalog sprites{dir.path(), &renderer, log};
};

TEST_F(TextureBudgetTest, TheLeastRecentlyDrawnGoFirstUntilTheRestFit) {
  frame({"a"});  // frames 1 to 4, one picture each
  frame({"b"});
  frame({"c"});
  frame({"d"});
  EXPECT_EQ(sprites.texture_bytes(), 4 * kSmall);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(frame({}), 0) << "nothing has been left alone for 10 frames yet";
  // Frame 11: "a" has been unused for ten frames, the others not yet.
  EXPECT_EQ(frame({}), 1);
  EXPECT_FALSE(loaded("a"));
  EXPECT_TRUE(loaded("b"));
  // Three still pass the budget of two: "b" goes as soon as it has been unused as long.
  EXPECT_EQ(frame({}), 1);
  EXPECT_FALSE(loaded("b"));
  EXPECT_EQ(sprites.texture_bytes(), 2 * kSmall);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(frame({}), 0) << "within the budget nothing more goes";
  EXPECT_TRUE(loaded("c"));
  EXPECT_TRUE(loaded("d"));
  EXPECT_EQ(renderer.destroyed, 2);
  EXPECT_TRUE(log.contains("not drawn for 10 frames given back"));
}

TEST_F(TextureBudgetTest, APictureDrawnInTheFrameJustEndedNeverGoes) {
  eng::TextureBudget b = sprites.budget();
  b.bytes = 0;
  b.idle_frames = 0;  // asked for "at once": still not the ones drawn in the frame just ended
  sprites.set_budget(b);
  EXPECT_EQ(sprites.budget().idle_frames, 1u);
  frame({"a", "b"});
  EXPECT_EQ(frame({"a"}), 1);  // "b" went, drawn one frame earlier
  EXPECT_TRUE(loaded("a"));
  EXPECT_FALSE(loaded("b"));
  for (int i = 0; i < 5; ++i) frame({"a"});
  EXPECT_TRUE(loaded("a"));
}

TEST_F(TextureBudgetTest, LargePicturesAndPicturesMadeWhilePlayingStay) {
  eng::TextureBudget b = sprites.budget();
  b.bytes = 0;
  sprites.set_budget(b);
  eng::Picture photo{16, 16, std::vector<uint8_t>(16 * 16 * 4, 90)};
  sprites.add_picture("photo:1", photo);
  frame({"big", "a", "photo:1"});
  EXPECT_EQ(sprites.texture_bytes(), 16 * kSmall + kSmall) << "a picture made while playing is not counted";
  for (int i = 0; i < 30; ++i) frame({});
  EXPECT_TRUE(loaded("big"));
  EXPECT_TRUE(loaded("photo:1"));
  EXPECT_FALSE(loaded("a"));
  EXPECT_EQ(sprites.texture_bytes(), 16 * kSmall);
}

TEST_F(TextureBudgetTest, APictureThatWentLoadsAgainWhenDrawnAndImagesReadItsNewTexture) {
  frame({"a", "b", "c"});
  const eng::TextureId first = sprites.texture("a");
  const unsigned epoch = sprites.epoch();
  for (int i = 0; i < 12; ++i) frame({"b", "c"});
  ASSERT_FALSE(loaded("a"));
  EXPECT_NE(sprites.epoch(), epoch) << "a kept texture id must be read again";
  EXPECT_EQ(renderer.last_drawn(first), 0u) << "the renderer no longer knows the old texture";
  frame({"a", "b", "c"});
  EXPECT_EQ(renderer.loads["a"], 2);
  EXPECT_NE(sprites.texture("a"), first);
  EXPECT_TRUE(loaded("a"));
}

// One picture given back on purpose (a background switched away from), under the budget or
// over it, large or small: it goes at once and loads again when drawn; one made while playing,
// or one not loaded, is left alone.
TEST_F(TextureBudgetTest, OnePictureGivenBackByNameGoesAtOnceAndComesBackWhenDrawn) {
  frame({"big", "a"});
  const unsigned epoch = sprites.epoch();
  EXPECT_TRUE(sprites.release("big"));
  EXPECT_FALSE(loaded("big"));
  EXPECT_EQ(sprites.texture_bytes(), kSmall);
  EXPECT_NE(sprites.epoch(), epoch) << "a kept texture id must be read again";
  EXPECT_FALSE(sprites.release("big")) << "given back twice";
  EXPECT_FALSE(sprites.release("never-loaded"));
  frame({"big", "a"});
  EXPECT_EQ(renderer.loads["big"], 2);
  EXPECT_TRUE(loaded("big"));
  eng::Picture photo{4, 4, std::vector<uint8_t>(64, 9)};
  sprites.add_picture("photo:1", photo);
  EXPECT_FALSE(sprites.release("photo:1")) << "it has no file to load again from";
  EXPECT_NE(sprites.info("photo:1").texture, 0);
}

TEST_F(TextureBudgetTest, ASceneChangeStartsTheCountAgain) {
  frame({"a", "b", "c"});
  EXPECT_EQ(sprites.release_textures(), 3);
  EXPECT_EQ(sprites.texture_bytes(), 0u);
  frame({"d"});
  EXPECT_EQ(sprites.texture_bytes(), kSmall);
}

// A renderer that keeps no count of frames makes every texture look in use: nothing goes.
TEST(TextureBudget, NothingGoesWhenTheRendererKeepsNoCount) {
  class Uncounted final : public eng::Renderer {
   public:
    eng::Vec2i screen_size() override { return {64, 64}; }
    eng::TextureId load_texture(std::string_view) override { return ++made; }
    eng::TextureId create_texture(int, int) override { return ++made; }
    void update_texture(eng::TextureId, eng::RectI, const uint8_t*, int) override {}
    void destroy_texture(eng::TextureId) override { ++destroyed; }
    eng::Vec2i texture_size(eng::TextureId) override { return {1, 1}; }
    void begin_frame(eng::Color) override {}
    void draw_quad(eng::TextureId, const eng::Vec2[4], const eng::Vec2[4], eng::Color) override {}
    void draw_text(const eng::TextDraw&) override {}
    void end_frame() override {}
    eng::Picture read_screen() override { return {}; }
    int made = 0, destroyed = 0;
  } renderer;
  test::TempDir dir{"salon-texture-budget"};
  eng::Picture p{16, 16, std::vector<uint8_t>(16 * 16 * 4, 200)};
  ASSERT_TRUE(eng::write_png(p, dir.path() / "a.png", eng::PngChannels::Rgba));
  eng::Log log;
  eng::SpriteCatalog sprites{dir.path(), &renderer, log};
  eng::TextureBudget b;
  b.bytes = 0;
  b.look_every = 1;
  sprites.set_budget(b);
  ASSERT_NE(sprites.texture("a"), 0);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(sprites.release_unused(), 0);
  EXPECT_EQ(renderer.destroyed, 0);
}

}  // namespace
