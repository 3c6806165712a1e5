// Hitches over scripted visits: the girl's and the man's spa sections of the built-in demo
// (from the menu through the loading screen, every stage, on to the next scene), and a girl's
// whole visit through every scene, played on a world without drawing, each frame timed (and
// again with its photos read from a screen picture and saved to a gallery folder).
// Reports the longest logic frame, the longest that did not load a scene, the 99th
// percentile and how many frames took over 4 ms. A stage start used to decode its layer's
// picture and build its buffers inside the frame (15-20 ms); the tray now builds the next
// layer ahead, a band of rows a frame, and the first one at scene load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sstream>
#include <vector>

#include "bench/headless_frame.h"
#include "bench/temp_dir.h"
#include "engine/services/null_renderer.h"
#include "engine/ui/png_decode.h"
#include "platform/desktop/desktop_gallery.h"
#include "platform/desktop/desktop_permissions.h"
#include "engine/tree/world.h"
#include "engine/scene/scene_library.h"
#include "engine/script/script_host.h"
#include "engine/script/script_runner.h"
#include "engine/services/memory_store.h"
#include "game/register.h"
#include "platform/headless/silent_audio.h"

namespace {

class QuietHost final : public eng::ScriptHost {
 public:
  bool screenshot(const std::string&) override { return true; }
  void ads_ready(bool) override {}
  void ads_reward() override {}
  void ads_close() override {}
  int ads_interstitials() override { return 0; }
  int ads_rewarded() override { return 0; }
  void net(bool) override {}
  bool clock_set(eng::SysSeconds) override { return true; }
  void clock_advance(std::chrono::seconds) override {}
  bool gallery_picking() override { return false; }
  int gallery_pictures() override { return 0; }
  void gallery_pick(int) override {}
  void gallery_cancel() override {}
};

// A renderer that draws nothing and reads back a real picture of the screen (the menu's
// background), so that a capture copies, frames, shrinks and encodes what a phone would.
class ReadBackOnly final : public eng::NullRenderer {
 public:
  ReadBackOnly() {
    if (auto pic = eng::decode_png(bench::assets() / "art" / "bg_menu.png"); pic && pic->width == screen.x && pic->height == screen.y)
      frame_ = std::move(*pic);
    else
      frame_ = eng::Picture{screen.x, screen.y, std::vector<uint8_t>(static_cast<size_t>(screen.x) * screen.y * 4, 128)};
  }
  eng::Picture read_screen() override { return frame_; }

 private:
  eng::Picture frame_;
};

// Plays `script` on a world without drawing, timing every frame, into the bench's counters.
// With `saving`, photos are read back from a renderer that draws nothing and saved to a
// gallery in a temp folder (on the disk, flushed as the game does).
void time_frames(benchmark::State& state, const std::string& script, const char* label, bool saving = false) {
  for (auto _ : state) {
    eng::SilentAudio audio{bench::assets()};
    eng::MemoryStore store;
    eng::Registry registry;
    eng::register_engine_types(registry);
    salon::register_game_types(registry);
    eng::Services services;
    services.audio = &audio;
    services.store = &store;
    bench::TempDir dir{"salon-visit-photos"};
    eng::DesktopGallery gallery{dir.path.empty() ? std::filesystem::path("salon-visit-photos") : dir.path};
    ReadBackOnly read_back;
    eng::DesktopPermissions permissions;  // the storage permission held
    if (saving) {
      services.gallery = &gallery;
      services.permissions = &permissions;
      services.renderer = &read_back;
    }
    eng::World world(services, registry, eng::WorldConfig{bench::assets(), bench::kScreen});
    world.load_scene_now("MainMenu");
    std::vector<double> all, steady;  // milliseconds; steady: frames that loaded no scene
    QuietHost host;
    std::ostringstream out, err;
    eng::ScriptRunner runner(world, host, out, err);
    runner.set_frame_function([&](double dt) {
      const std::string before(world.active_scene_name());
      const auto t0 = std::chrono::steady_clock::now();
      world.frame(dt);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      all.push_back(ms);
      if (world.active_scene_name() == before) steady.push_back(ms);
      if (ms > 4 && std::getenv("SALON_BENCH_TRACE")) fprintf(stderr, "slow frame %zu: %.1f ms in %s\n", all.size(), ms, before.c_str());
    });
    std::istringstream in(script);
    if (runner.run(in, label) != 0) {
      state.SkipWithError(("the script failed: " + err.str()).c_str());
      return;
    }
    std::vector<double> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    state.counters["frames"] = static_cast<double>(all.size());
    state.counters["max_ms"] = sorted.back();
    state.counters["steady_max_ms"] = steady.empty() ? 0 : *std::max_element(steady.begin(), steady.end());
    state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
    state.counters["over_4ms"] =
        static_cast<double>(std::count_if(steady.begin(), steady.end(), [](double ms) { return ms > 4; }));
    if (saving) state.counters["photos_saved"] = static_cast<double>(gallery.list_pictures().size());
  }
}

void BM_DemoVisitFrames(benchmark::State& state) {
  std::ifstream file(bench::assets() / "demo.salon");
  std::stringstream whole;
  whole << file.rdbuf();
  // The two spa sections, each from the menu, ending where its visit goes on.
  const std::string demo = whole.str();
  auto section = [&](const std::string& from, const std::string& until) {
    const size_t a = demo.find(from), b = demo.find(until, a == std::string::npos ? 0 : a);
    if (a == std::string::npos || b == std::string::npos) return std::string();
    return demo.substr(a, b + until.size() - a) + "\n";
  };
  std::stringstream text;
  text << "load MainMenu\nwait 1\ntap /MenuEconomy/Streak/Panel/Close\nwait 0.5\n"
       << section("# ---- spa: the girl's facial", "expect scene == MakeUpScene")
       << "load MainMenu\nwait 1\n"
       << section("# ---- the man's visit", "expect scene == MenDressingScene");
  time_frames(state, text.str(), "demo.salon");
}
BENCHMARK(BM_DemoVisitFrames)->Iterations(1)->Unit(benchmark::kSecond);

// A girl's whole visit through every scene (bench/whole_visit.salon). With no renderer there
// are no photos (the album stays empty), and the quiet host keeps no cues, so the lines that
// look at those are left out.
void BM_WholeVisitFrames(benchmark::State& state) {
  std::ifstream file(std::filesystem::path(SALON_SOURCE_DIR) / "bench" / "whole_visit.salon");
  std::stringstream text;
  auto looks_at_photos = [](const std::string& line) {
    for (const char* part : {"expect gallery", "expect newest photo", "expect cues", "/Canvas/GridPanel/Grid/Cell", "/Canvas/Viewer"})
      if (line.find(part) != std::string::npos) return true;
    return false;
  };
  for (std::string line; std::getline(file, line);)
    if (!looks_at_photos(line)) text << line << "\n";
  time_frames(state, text.str(), "whole_visit.salon", state.range(0) != 0);
}
// 0: no renderer, no gallery (the photos are black and go nowhere); 1: photos of a real
// screen picture saved to a gallery in a temp folder.
BENCHMARK(BM_WholeVisitFrames)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
