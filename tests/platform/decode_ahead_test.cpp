// The first scene's pictures decoded on a worker while the window opens: which pictures the
// scene file says it shows at once, what the worker hands over, and a first frame drawn from
// them that looks the same as one decoded on the spot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/tree/world.h"
#include "engine/scene/scene_library.h"
#include "platform/headless/headless_video.h"
#include "platform/headless/screenshot.h"
#include "platform/sdl/decode_ahead.h"
#include "platform/sdl/sdl_renderer.h"
#include "tests/support/files.h"

namespace {
namespace fs = std::filesystem;

void write_text(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

std::string image(const std::string& name, const std::string& sprite, const std::string& extra = "") {
  return R"({"name": ")" + name + R"(", "rect": {"size": [20, 20]}, )" + extra +
         R"("components": [{"type": "Image", "sprite": ")" + sprite + R"("}]})";
}

// What the file shows at once: active nodes' enabled components, prefabs included (an
// instance's own "active" wins), each picture once, in the file's order; nothing from a part
// that does not read.
TEST(FirstSprites, AreWhatTheSceneShowsAtOnceInFileOrder) {
  test::TempDir assets{"salon-first-sprites"};
  write_text(assets.path() / "prefabs" / "Badge.json",
             R"({"name": "Badge", "components": [{"type": "Image", "sprite": "badge"}],
                 "children": [)" + image("Star", "badge_star") + R"(]})");
  write_text(assets.path() / "prefabs" / "Popup.json",
             R"({"name": "Popup", "active": false, "components": [{"type": "Image", "sprite": "popup"}]})");
  write_text(assets.path() / "prefabs" / "Broken.json", R"({"name": "Broken", "components": [)");
  write_text(assets.path() / "scenes" / "index.json", R"({"scenes": ["First"]})");
  write_text(assets.path() / "scenes" / "First.json", R"({"name": "First", "nodes": [
    )" + image("Back", "background") + R"(,
    )" + image("Hidden", "hidden", R"("active": false, "children": [)" + image("Inside", "hidden_child") + "], ") + R"(,
    {"name": "Off", "components": [{"type": "Image", "sprite": "switched_off", "enabled": false}]},
    {"prefab": "Badge"},
    {"prefab": "Popup"},
    {"prefab": "Popup", "name": "ShownPopup", "active": true},
    {"prefab": "Broken"},
    {"prefab": "../Badge"},
    {"prefab": "Missing"},
    {"name": "Bar", "children": [)" + image("Left", "bar_end") + ", " + image("Right", "bar_end") + R"(]},
    {"name": "Odd", "components": [{"type": "Image", "sprite": 7}, "not a component"]},
    )" + image("Title", "title") + R"(
  ]})");
  eng::SceneLibrary scenes(assets.path() / "scenes", assets.path() / "prefabs");
  EXPECT_EQ(scenes.first_sprites("First"),
            (std::vector<std::string>{"background", "badge", "badge_star", "popup", "bar_end", "title"}));
  EXPECT_TRUE(scenes.first_sprites("NoSuchScene").empty());
  write_text(assets.path() / "scenes" / "Bad.json", R"({"name": "Bad", "nodes": [)" + image("A", "a") + ", {");
  EXPECT_TRUE(scenes.first_sprites("Bad").empty());
}

// An assets folder whose first scene shows an opaque and a see-through picture at once, and
// one more only later.
struct FirstSceneArt {
  test::TempDir dir{"salon-decode-ahead"};
  eng::Picture opaque{4, 2, {}}, clear{3, 3, {}};
  FirstSceneArt() {
    for (int i = 0; i < 8; ++i) opaque.rgba.insert(opaque.rgba.end(), {uint8_t(30 * i), 200, uint8_t(255 - 9 * i), 255});
    for (int i = 0; i < 9; ++i) clear.rgba.insert(clear.rgba.end(), {220, uint8_t(20 * i), 40, uint8_t(i * 28)});
    fs::create_directories(dir.path() / "art");
    EXPECT_TRUE(eng::write_png(opaque, dir.path() / "art" / "wall.png", eng::PngChannels::Rgba));
    EXPECT_TRUE(eng::write_png(clear, dir.path() / "art" / "glass.png", eng::PngChannels::Rgba));
    EXPECT_TRUE(eng::write_png(clear, dir.path() / "art" / "later.png", eng::PngChannels::Rgba));
    write_text(dir.path() / "scenes" / "index.json", R"({"scenes": ["First", "Second"]})");
    write_text(dir.path() / "scenes" / "First.json", R"({"name": "First", "nodes": [
      {"name": "Camera", "components": [{"type": "Camera", "orthographic_size": 5, "background": "#203040"}]},
      {"name": "Canvas", "components": [{"type": "Canvas", "reference_resolution": [64, 64]}], "children": [
        )" + image("Wall", "wall") + R"(,
        )" + image("Glass", "glass", R"("position": [8, 6], )") + R"(,
        )" + image("Missing", "no_such_picture") + R"(,
        )" + image("Later", "later", R"("active": false, )") + R"(
      ]}]})");
  }
};

std::vector<uint8_t> pixels_of(SDL_Surface* s) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  std::vector<uint8_t> out;
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    out.insert(out.end(), row, row + rgba->w * 4);
  }
  SDL_FreeSurface(rgba);
  return out;
}

// Each picture of the list is handed over once, opaque ones in the layout drawn without
// blending; a picture not in the list, one that does not decode, one already taken, and
// anything after stop() give null, so the renderer loads it itself.
TEST(DecodeAhead, HandsOverEachPictureTheFirstSceneShowsOnce) {
  FirstSceneArt art;
  eng::DecodeAhead ahead(art.dir.path());
  EXPECT_EQ(ahead.planned(), (std::vector<std::string>{"wall", "glass", "no_such_picture"}));
  ahead.wait();  // a picture asked for before the worker began it is the caller's to decode
  SDL_Surface* wall = ahead.take("wall");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->format->format, SDL_PIXELFORMAT_RGB888);
  EXPECT_EQ(pixels_of(wall), art.opaque.rgba);
  SDL_FreeSurface(wall);
  SDL_Surface* glass = ahead.take("glass");
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(glass->format->format, SDL_PIXELFORMAT_RGBA32);
  EXPECT_EQ(pixels_of(glass), art.clear.rgba);
  SDL_FreeSurface(glass);
  EXPECT_EQ(ahead.take("wall"), nullptr) << "handed over twice";
  EXPECT_EQ(ahead.take("later"), nullptr);
  EXPECT_EQ(ahead.take("no_such_picture"), nullptr);

  eng::DecodeAhead stopped(art.dir.path());
  stopped.wait();
  stopped.stop();
  EXPECT_EQ(stopped.take("wall"), nullptr) << "handed over after stop()";
}

// The first frame drawn from pictures decoded ahead is the frame drawn without them.
TEST(DecodeAhead, TheFirstFrameLooksTheSameAsOneDecodedOnTheSpot) {
  FirstSceneArt art;
  eng::use_headless_drivers();
  auto first_frame = [&](bool ahead_of_time) {
    auto video = eng::HeadlessVideo::open({64, 64});
    EXPECT_TRUE(video);
    eng::SdlRenderer renderer(video->renderer(), art.dir.path(), {64, 64}, eng::SdlRenderer::Target::Output);
    std::unique_ptr<eng::DecodeAhead> ahead;
    if (ahead_of_time) {
      ahead = std::make_unique<eng::DecodeAhead>(art.dir.path());
      ahead->wait();
      renderer.decode_ahead(ahead.get());
    }
    eng::Registry registry;
    eng::register_engine_types(registry);
    eng::Services services;
    services.renderer = &renderer;
    eng::WorldConfig config;
    config.assets_dir = art.dir.path();
    config.screen_size = {64, 64};
    eng::World world(services, registry, config);
    EXPECT_TRUE(world.load_scene_now("First"));
    world.frame(1.0 / 60);
    renderer.decode_ahead(nullptr);
    return renderer.read_screen();
  };
  const eng::Picture on_the_spot = first_frame(false);
  const eng::Picture ahead = first_frame(true);
  ASSERT_EQ(ahead.width, on_the_spot.width);
  EXPECT_TRUE(ahead.rgba == on_the_spot.rgba) << "the first frame differs when its pictures were decoded ahead";
}

}  // namespace
