// The headless world for game tests: every service with a test-friendly implementation, the
// real component types and the built assets (scenes, art sizes, sound lengths), stepped at a
// fixed 1/60 s. Pointer helpers press and drag at a node's place on screen through the real
// input dispatch.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/input/input.h"
#include "engine/scene/scene_library.h"
#include "engine/services/fixed_culture.h"
#include "engine/services/memory_store.h"
#include "engine/services/std_random.h"
#include "engine/services/system_clock.h"
#include "engine/ui/camera.h"
#include "engine/ui/image.h"
#include "game/register.h"
#include "platform/desktop/desktop_ads.h"
#include "platform/desktop/desktop_permissions.h"
#include "platform/headless/silent_audio.h"

namespace test {

inline std::filesystem::path built_assets() { return SALON_BINARY_DIR "/assets"; }

class FakeNet final : public eng::Reachability {
 public:
  bool online = true;
  bool reachable() override { return online; }
};

class FakeGallery final : public eng::Gallery {
 public:
  struct Saved {
    std::string album, file;
    int width, height;
  };
  std::vector<Saved> saved;
  std::string pick_answer;
  std::string save_png(std::string_view album, std::string_view file, const eng::Picture& pic) override {
    saved.push_back({std::string(album), std::string(file), pic.width, pic.height});
    return std::string(album) + "/" + std::string(file);
  }
  void pick_picture(std::function<void(std::string)> done) override { done(pick_answer); }
  std::optional<eng::Picture> load_picture(std::string_view, int) override { return std::nullopt; }
};

struct GameWorld {
  eng::MemoryStore store;
  eng::ManualClock clock;
  eng::FixedCulture culture;
  eng::StdRandom random{7};
  eng::SilentAudio audio{built_assets()};
  eng::DesktopAds ads{true};
  FakeNet net;
  FakeGallery gallery;
  eng::DesktopPermissions permissions;
  eng::Registry registry;
  std::unique_ptr<eng::World> world;

  static constexpr double kFrame = 1.0 / 60.0;

  // A renderer given here is the world's from the start (its sprite catalog uploads to it).
  explicit GameWorld(eng::Renderer* renderer = nullptr) {
    eng::register_engine_types(registry);
    salon::register_game_types(registry);
    eng::Services s;
    s.store = &store;
    s.clock = &clock;
    s.culture = &culture;
    s.random = &random;
    s.audio = &audio;
    s.ads = &ads;
    s.net = &net;
    s.gallery = &gallery;
    s.permissions = &permissions;
    s.renderer = renderer;
    eng::WorldConfig config;
    config.assets_dir = built_assets();
    world = std::make_unique<eng::World>(s, registry, config);
    ads.set_reachability(&net);
    ads.attach(*world);
  }

  eng::World& w() { return *world; }
  // One frame; the advertising placeholder's clock moves with the game's.
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      world->frame(kFrame);
      ads.advance(kFrame);
    }
  }
  // Steps whole frames until at least `seconds` of game time have passed.
  void run(double seconds) {
    const double end = world->time() + seconds - 1e-9;
    while (world->time() < end) step();
  }
  // Steps until the condition holds, at most max_seconds; true when it held.
  bool run_until(const std::function<bool()>& done, double max_seconds = 30) {
    const double end = world->time() + max_seconds;
    while (!done()) {
      if (world->time() >= end) return false;
      step();
    }
    return true;
  }
  bool load(std::string_view scene) { return world->load_scene_now(scene); }
  std::string scene() const { return world->active_scene_name(); }
  eng::Node* node(std::string_view path) { return world->find(path); }
  template <class T>
  T* get(std::string_view path) {
    eng::Node* n = node(path);
    return n ? n->get_component<T>() : nullptr;
  }
  bool logged(std::string_view text) const { return world->log().contains(text); }

  // ---- pointer ------------------------------------------------------------------------------
  // The node's centre on screen: its rectangle's, else its image's, else its position.
  eng::Vec2 screen_of(const eng::Node& n) {
    eng::Camera* cam = world->main_camera();
    if (!cam) return {};
    eng::Vec2 c = n.position().xy();
    if (n.has_rect()) {
      eng::Vec2 k[4];
      n.world_corners(k);
      c = (k[0] + k[2]) * 0.5f;
    }
    return cam->world_to_screen(c);
  }
  void press(eng::Vec2 screen, int pointer = 0) {
    world->input().pointer_down(pointer, screen);
    step();
  }
  void move(eng::Vec2 screen, int pointer = 0) {
    world->input().pointer_move(pointer, screen);
    step();
  }
  void release(eng::Vec2 screen, int pointer = 0) {
    world->input().pointer_up(pointer, screen);
    step();
  }
  void tap(const eng::Node& n) {
    const eng::Vec2 p = screen_of(n);
    press(p);
    release(p);
  }
  // Press on the node, keep the finger still for `seconds`, let go.
  void hold(const eng::Node& n, double seconds) {
    const eng::Vec2 p = screen_of(n);
    press(p);
    run(seconds);
    release(p);
  }
  // Press at from, move in steps of at most 30 px to to, one frame each; the finger stays down.
  void drag_to(eng::Vec2 from, eng::Vec2 to, bool press_first = true) {
    if (press_first) press(from);
    const eng::Vec2 d = to - from;
    const int steps = std::max(1, static_cast<int>(d.length() / 30.0f));
    for (int i = 1; i <= steps; ++i) move(from + d * (static_cast<float>(i) / steps));
  }
};

}  // namespace test
