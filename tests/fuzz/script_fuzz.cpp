// Feeds arbitrary lines to the automation language: each input's lines run one at a time on a
// fresh world of the game, and on one world kept across inputs (so states that only a long
// session reaches get fuzzed too). Every line must end in success or a line error: no crash,
// no undefined behaviour, no exception out of the runner.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string_view>

#include <spdlog/spdlog.h>

#include "engine/tree/world.h"
#include "engine/scene/scene_library.h"
#include "engine/script/script_host.h"
#include "engine/script/script_runner.h"
#include "engine/services/fixed_culture.h"
#include "engine/services/memory_store.h"
#include "engine/services/std_random.h"
#include "engine/services/system_clock.h"
#include "game/register.h"
#include "platform/headless/silent_audio.h"

namespace {

// The program around the world, answering as a headless run would.
class FuzzHost final : public eng::ScriptHost {
 public:
  explicit FuzzHost(eng::ManualClock& clock) : clock_(clock) {}
  bool screenshot(const std::string&) override { return false; }  // nothing is written
  void ads_ready(bool) override {}
  void ads_reward() override {}
  void ads_close() override {}
  int ads_interstitials() override { return 0; }
  int ads_rewarded() override { return 0; }
  void net(bool) override {}
  bool clock_set(eng::SysSeconds utc) override {
    clock_.set(utc);
    return true;
  }
  void clock_advance(std::chrono::seconds by) override { clock_.advance(by); }
  bool gallery_picking() override { return false; }
  int gallery_pictures() override { return 0; }
  void gallery_pick(int) override {}
  void gallery_cancel() override {}

 private:
  eng::ManualClock& clock_;
};

// A long wait is a valid line but would take the fuzzer's time: past this many frames of one
// input the rest of its frames are cut short.
constexpr int kFramesPerInput = 60;
struct OutOfFrames {};

struct GameSession {
  eng::MemoryStore store;
  eng::ManualClock clock;
  eng::FixedCulture culture;
  eng::StdRandom random{7};
  eng::SilentAudio audio;
  FuzzHost host{clock};
  std::ostringstream out, err;
  std::unique_ptr<eng::World> world;
  std::unique_ptr<eng::ScriptRunner> runner;
  int frames_left = kFramesPerInput;

  // first_scene: loaded before the first line ("" for none: a script's `load` does it).
  GameSession(const eng::Registry& registry, const char* first_scene) {
    eng::Services s;
    s.store = &store;
    s.clock = &clock;
    s.culture = &culture;
    s.random = &random;
    s.audio = &audio;
    eng::WorldConfig config;
    config.assets_dir = SALON_SOURCE_DIR "/assets";
    world = std::make_unique<eng::World>(s, registry, config);
    if (*first_scene) world->load_scene_now(first_scene);
    runner = std::make_unique<eng::ScriptRunner>(*world, host, out, err);
    runner->set_frame_function([this](double dt) {
      if (frames_left-- <= 0) throw OutOfFrames{};
      world->frame(dt);
    });
  }

  void run(std::string_view text) {
    frames_left = kFramesPerInput;
    int number = 1;
    for (size_t start = 0; start <= text.size() && number <= 32; ++number) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      try {
        runner->run_line(text.substr(start, end - start), number, "fuzz.salon");
      } catch (const OutOfFrames&) {
        // the line was valid and long; the next one runs without frames to spare
      }
      out.str("");
      err.str("");
      start = end + 1;
    }
  }
};

const eng::Registry& registry() {
  static eng::Registry* r = [] {
    auto* made = new eng::Registry();
    spdlog::set_level(spdlog::level::off);  // millions of refused inputs, each logged, would be most of the time
    eng::register_engine_types(*made);
    salon::register_game_types(*made);
    return made;
  }();
  return *r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    GameSession fresh(registry(), "");
    fresh.run(text);
  }
  static GameSession* kept = new GameSession(registry(), "MainMenu");
  kept->run(text);
  return 0;
}
