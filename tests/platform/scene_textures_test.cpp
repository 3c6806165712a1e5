// A scene change gives the old scene's textures back to the renderer, and a scene drawn again
// afterwards loads them anew and looks exactly as it did, on the headless software frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/tree/reflect.h"
#include "engine/tree/world.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite_catalog.h"
#include "platform/headless/headless_video.h"
#include "platform/headless/screenshot.h"
#include "platform/sdl/sdl_renderer.h"
#include "tests/support/files.h"

namespace {

const char* kScene = R"({"name": "%s", "nodes": [
  {"name": "Camera", "components": [{"type": "Camera", "orthographic_size": 5, "background": "#101010"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "reference_resolution": [64, 64]}], "children": [
    %s
  ]}
]})";

std::string image(const char* sprite, int x, int y, int size) {
  return "{\"name\": \"" + std::string(sprite) + std::to_string(x) + "\", \"position\": [" + std::to_string(x) + ", " +
         std::to_string(y) + "], \"rect\": {\"size\": [" + std::to_string(size) + ", " + std::to_string(size) +
         "]}, \"components\": [{\"type\": \"Image\", \"sprite\": \"" + sprite + "\"}]}";
}

// A 64 x 64 game over the files in `assets`: the SDL renderer drawing into the headless
// software frame (at once or recorded) and a world with the engine's types.
struct SmallGame {
  SmallGame(SDL_Renderer* sdl, const std::filesystem::path& assets, eng::SdlRenderer::Target target)
      : renderer(sdl, assets, {64, 64}, target) {
    eng::register_engine_types(registry);
    services.renderer = &renderer;
    eng::WorldConfig config;
    config.assets_dir = assets;
    config.screen_size = {64, 64};
    world_ = std::make_unique<eng::World>(services, registry, config);
  }
  eng::World& world() { return *world_; }

  eng::SdlRenderer renderer;
  eng::Registry registry;
  eng::Services services;

 private:
  std::unique_ptr<eng::World> world_;  // goes first
};

TEST(SceneTextures, ASceneDrawnAgainAfterItsTexturesWentLooksTheSame) {
  test::TempDir assets{"salon-scene-textures"};
  std::filesystem::create_directories(assets.path() / "art");
  std::filesystem::create_directories(assets.path() / "scenes");
  auto sprite = [&](const char* name, uint8_t r, uint8_t g, uint8_t b) {
    eng::Picture p{8, 8, {}};
    for (int i = 0; i < 64; ++i) p.rgba.insert(p.rgba.end(), {r, g, b, static_cast<uint8_t>(i % 8 < 4 ? 255 : 128)});
    ASSERT_TRUE(eng::write_png(p, assets.path() / "art" / (std::string(name) + ".png"), eng::PngChannels::Rgba));
  };
  sprite("red", 220, 30, 30);
  sprite("blue", 30, 40, 210);
  sprite("green", 20, 200, 60);
  auto scene = [&](const char* name, const std::string& nodes) {
    char text[2048];
    std::snprintf(text, sizeof text, kScene, name, nodes.c_str());
    std::ofstream(assets.path() / "scenes" / (std::string(name) + ".json")) << text;
  };
  scene("Shelf", image("red", -12, 8, 24) + ", " + image("blue", 14, -10, 20));
  scene("Mirror", image("green", 0, 0, 40) + ", " + image("blue", 5, 5, 10));
  std::ofstream(assets.path() / "scenes" / "index.json") << R"({"scenes": ["Shelf", "Mirror"]})";

  eng::use_headless_drivers();
  auto video = eng::HeadlessVideo::open({64, 64});
  ASSERT_TRUE(video);
  SmallGame game(video->renderer(), assets.path(), eng::SdlRenderer::Target::Output);
  eng::SdlRenderer& renderer = game.renderer;
  eng::World& world = game.world();

  ASSERT_TRUE(world.load_scene_now("Shelf"));
  // A badge kept across loads draws in every scene: its texture goes too, and comes back.
  eng::Node* badge = world.create_node("Badge");
  badge->set_local_position({3, -3, 0});
  badge->set_size({2, 2});
  badge->add_component<eng::Image>().sprite = eng::Sprite{"red"};
  world.keep_across_loads(badge);
  world.frame(1.0 / 60);
  const eng::Picture first = renderer.read_screen();
  EXPECT_EQ(world.sprites().loaded_textures(), 2);
  const eng::TextureId red = world.sprites().texture("red");
  EXPECT_EQ(renderer.texture_size(red), (eng::Vec2i{8, 8}));

  ASSERT_TRUE(world.load_scene_now("Mirror"));
  EXPECT_EQ(renderer.texture_size(red), (eng::Vec2i{}));  // given back
  world.frame(1.0 / 60);
  EXPECT_EQ(world.sprites().loaded_textures(), 3);  // green, blue and the badge's red
  const eng::Picture mirror = renderer.read_screen();
  EXPECT_NE(mirror.rgba, first.rgba);

  ASSERT_TRUE(world.load_scene_now("Shelf"));
  world.frame(1.0 / 60);
  const eng::Picture again = renderer.read_screen();
  ASSERT_EQ(again.width, first.width);
  EXPECT_TRUE(again.rgba == first.rgba) << "the shelf looks different after its textures were loaded again";
}

}  // namespace

namespace {

// Pictures made while playing (a photo) have no file to load again from: a scene change
// keeps them, and one replaced under the same name shows the new picture at once.
TEST(SceneTextures, PicturesMadeWhilePlayingStayAndReplaceCleanly) {
  test::TempDir assets{"salon-scene-photos"};
  std::filesystem::create_directories(assets.path() / "art");
  std::filesystem::create_directories(assets.path() / "scenes");
  for (const char* name : {"One", "Two"})
    std::ofstream(assets.path() / "scenes" / (std::string(name) + ".json"))
        << R"({"name": "x", "nodes": [{"name": "Camera", "components": [{"type": "Camera", "background": "#000000"}]}]})";
  std::ofstream(assets.path() / "scenes" / "index.json") << R"({"scenes": ["One", "Two"]})";
  eng::use_headless_drivers();
  auto video = eng::HeadlessVideo::open({64, 64});
  ASSERT_TRUE(video);
  SmallGame game(video->renderer(), assets.path(), eng::SdlRenderer::Target::Output);
  eng::SdlRenderer& renderer = game.renderer;
  eng::World& world = game.world();
  auto picture = [](uint8_t r, uint8_t g, uint8_t b) {
    eng::Picture p{4, 4, {}};
    for (int i = 0; i < 16; ++i) p.rgba.insert(p.rgba.end(), {r, g, b, 255});
    return p;
  };
  auto centre = [&] {
    const eng::Picture shot = renderer.read_screen();
    const size_t i = (static_cast<size_t>(32) * shot.width + 32) * 4;
    return std::vector<int>{shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]};
  };
  ASSERT_TRUE(world.load_scene_now("One"));
  world.sprites().add_picture("photo:1", picture(250, 10, 10));
  eng::Node* frame = world.create_node("Frame");
  frame->set_size({4, 4});
  frame->add_component<eng::Image>().sprite = eng::Sprite{"photo:1"};
  world.keep_across_loads(frame);
  world.frame(1.0 / 60);
  EXPECT_EQ(centre(), (std::vector<int>{250, 10, 10}));

  ASSERT_TRUE(world.load_scene_now("Two"));
  world.frame(1.0 / 60);
  EXPECT_EQ(centre(), (std::vector<int>{250, 10, 10})) << "the photo went with the scene";

  world.sprites().add_picture("photo:1", picture(10, 10, 250));
  world.frame(1.0 / 60);
  EXPECT_EQ(centre(), (std::vector<int>{10, 10, 250})) << "the old photo is still shown";
}

}  // namespace

namespace {

// Pictures a scene stops drawing go once its textures pass their budget, and come back the
// moment they are shown again: the frame that shows one again looks as it did before it went,
// and no frame is drawn with a picture missing.
TEST(SceneTextures, APictureGivenBackForBeingUnusedLooksTheSameWhenShownAgain) {
  test::TempDir assets{"salon-scene-unused"};
  std::filesystem::create_directories(assets.path() / "art");
  std::filesystem::create_directories(assets.path() / "scenes");
  auto sprite = [&](const char* name, int seed) {
    eng::Picture p{24, 24, {}};
    for (int i = 0; i < 24 * 24; ++i)
      p.rgba.insert(p.rgba.end(), {static_cast<uint8_t>(i * seed), static_cast<uint8_t>(255 - i % 200),
                                   static_cast<uint8_t>(seed * 40), static_cast<uint8_t>(i % 3 ? 255 : 140)});
    ASSERT_TRUE(eng::write_png(p, assets.path() / "art" / (std::string(name) + ".png"), eng::PngChannels::Rgba));
  };
  sprite("icon", 3);
  sprite("tray", 5);
  char text[2048];
  std::snprintf(text, sizeof text, kScene, "Tray", (image("icon", -12, 8, 24) + ", " + image("tray", 14, -10, 20)).c_str());
  std::ofstream(assets.path() / "scenes" / "Tray.json") << text;
  std::ofstream(assets.path() / "scenes" / "index.json") << R"({"scenes": ["Tray"]})";

  eng::use_headless_drivers();
  auto video = eng::HeadlessVideo::open({64, 64});
  ASSERT_TRUE(video);
  for (auto target : {eng::SdlRenderer::Target::Output, eng::SdlRenderer::Target::Deferred}) {
    SCOPED_TRACE(target == eng::SdlRenderer::Target::Output ? "drawn at once" : "recorded");
    SmallGame game(video->renderer(), assets.path(), target);
    eng::SdlRenderer& renderer = game.renderer;
    eng::World& world = game.world();
    ASSERT_TRUE(world.load_scene_now("Tray"));
    eng::TextureBudget budget;
    budget.bytes = 0;  // every unused picture goes
    budget.idle_frames = 5;
    budget.look_every = 1;
    world.sprites().set_budget(budget);
    world.frame(1.0 / 60);
    const eng::Picture shown = renderer.read_screen();
    ASSERT_EQ(world.sprites().loaded_textures(), 2);
    const eng::TextureId icon = world.sprites().texture("icon");

    eng::Node* node = world.find("Canvas/icon-12");
    ASSERT_TRUE(node);
    node->set_active(false);
    for (int i = 0; i < 10; ++i) world.frame(1.0 / 60);
    EXPECT_EQ(world.sprites().loaded_textures(), 1) << "the hidden icon kept its texture";
    EXPECT_EQ(renderer.texture_size(icon), (eng::Vec2i{})) << "the renderer still holds it";
    EXPECT_NE(world.sprites().info("tray").texture, 0) << "a picture drawn every frame went";

    node->set_active(true);
    world.frame(1.0 / 60);  // loads it again before drawing it
    EXPECT_EQ(world.sprites().loaded_textures(), 2);
    const eng::Picture again = renderer.read_screen();
    ASSERT_EQ(again.width, shown.width);
    EXPECT_TRUE(again.rgba == shown.rgba) << "the icon looks different after it loaded again";
  }
}

}  // namespace
