// The picture picker over four 8000 x 8000 photos: the peak memory of the process until every
// thumbnail has loaded (each run in a child process, so the peak is its own), and how long
// Cancel takes while the thumbnails are still loading; and a frame of the picker over sixty
// pictures while a finger drags its list, drawn by the software renderer.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/headless_frame.h"
#include "engine/core/registry.h"
#include "engine/tree/world.h"
#include "engine/input/input.h"
#include "engine/services/null_renderer.h"
#include "engine/ui/camera.h"
#include "platform/desktop/desktop_gallery.h"
#include "platform/desktop/picture_picker.h"
#include "platform/headless/png_write.h"

namespace {
namespace fs = std::filesystem;

constexpr int kSide = 8000;

// Four photo-sized PNGs, made once and kept in the temporary folder between runs.
fs::path huge_gallery() {
  const fs::path dir = fs::temp_directory_path() / "salon-picker-bench-8000";
  for (int n = 0; n < 4; ++n) {
    const fs::path file = dir / "Salon" / ("photo" + std::to_string(n) + ".png");
    if (fs::exists(file)) continue;
    fs::create_directories(file.parent_path());
    eng::Picture pic{kSide, kSide, std::vector<uint8_t>(size_t{kSide} * kSide * 4)};
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        uint8_t* p = &pic.rgba[(size_t(y) * kSide + x) * 4];
        p[0] = static_cast<uint8_t>(x / 32 + n * 40), p[1] = static_cast<uint8_t>(y / 32), p[2] = static_cast<uint8_t>((x ^ y) & 0xff), p[3] = 255;
      }
    eng::write_png(pic, file, eng::PngChannels::Rgb, nullptr);
  }
  return dir;
}

// A world with only a camera (the picker's canvas stands in front of it) and the picker.
struct PickerWorld {
  eng::Registry registry;
  std::unique_ptr<eng::World> world;
  eng::PicturePicker picker;
  PickerWorld(eng::DesktopGallery& gallery, eng::Renderer& renderer) : picker(gallery) {
    eng::register_engine_types(registry);
    eng::Services services;
    services.renderer = &renderer;
    eng::WorldConfig config;
    config.assets_dir = bench::assets();
    world = std::make_unique<eng::World>(services, registry, config);
    world->create_node("Camera")->add_component<eng::Camera>();
    picker.attach(*world);
  }
  ~PickerWorld() { picker.cancel(); }
  void frame() { world->frame(1.0 / 60.0); }
};

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Opens the picker and draws until every thumbnail shows; the child reports its peak.
void BM_PickerPeakMemoryFour8000Pictures(benchmark::State& state) {
  const fs::path dir = huge_gallery();
  long peak = 0, before = 0;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) state.SkipWithError("no pipe");
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      long report[2] = {peak_kib(), 0};
      {
        eng::DesktopGallery gallery(dir);
        eng::NullRenderer renderer;
        PickerWorld pw(gallery, renderer);
        gallery.pick_picture([](std::string) {});
        pw.picker.set_wait_for_thumbnails(true);
        for (int frame = 0; frame < 20; ++frame) pw.frame();
        pw.picker.cancel();
      }
      report[1] = peak_kib();
      if (write(fds[1], report, sizeof report) != sizeof report) _exit(1);
      _exit(0);
    }
    close(fds[1]);
    long report[2] = {0, 0};
    if (read(fds[0], report, sizeof report) != sizeof report) state.SkipWithError("the child reported nothing");
    close(fds[0]);
    waitpid(child, nullptr, 0);
    before = report[0], peak = report[1];
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
  state.counters["at_start_MiB"] = static_cast<double>(before) / 1024.0;
}
BENCHMARK(BM_PickerPeakMemoryFour8000Pictures)->Iterations(1)->Unit(benchmark::kMillisecond);

// Cancel pressed while the first thumbnails are still decoding.
void BM_PickerCancelWhileLoading(benchmark::State& state) {
  const fs::path dir = huge_gallery();
  eng::DesktopGallery gallery(dir);
  eng::NullRenderer renderer;
  double worst = 0;
  for (auto _ : state) {
    PickerWorld pw(gallery, renderer);
    gallery.pick_picture([](std::string) {});
    pw.frame();  // starts the loads
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    pw.picker.cancel();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds * 1000);
  }  // the picker goes here, after the loads end
  state.counters["cancel_max_ms"] = worst;
}
BENCHMARK(BM_PickerCancelWhileLoading)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Sixty small photos, made once.
fs::path sixty_gallery() {
  const fs::path dir = fs::temp_directory_path() / "salon-picker-bench-60";
  for (int n = 0; n < 60; ++n) {
    const fs::path file = dir / "Salon" / ("photo" + std::to_string(n) + ".png");
    if (fs::exists(file)) continue;
    fs::create_directories(file.parent_path());
    eng::Picture pic{360, 640, std::vector<uint8_t>(size_t{360} * 640 * 4)};
    for (size_t i = 0; i < pic.rgba.size(); i += 4)
      pic.rgba[i] = static_cast<uint8_t>(n * 4), pic.rgba[i + 1] = static_cast<uint8_t>(i / 4 % 251),
      pic.rgba[i + 2] = 160, pic.rgba[i + 3] = 255;
    eng::write_png(pic, file, eng::PngChannels::Rgb, nullptr);
  }
  return dir;
}

// One frame of the open picker (every tile under the grid's cut) while a finger drags the
// list up and down, drawn by the software renderer into the 1080 x 1920 headless frame.
void BM_PickerFrameWhileDragging(benchmark::State& state) {
  const fs::path dir = sixty_gallery();
  eng::DesktopGallery gallery(dir);
  bench::HeadlessFrame frame;
  PickerWorld pw(gallery, *frame.renderer);
  pw.picker.set_wait_for_thumbnails(true);
  gallery.pick_picture([](std::string) {});
  for (int i = 0; i < 30; ++i) pw.frame();  // the first rows' thumbnails
  eng::Input& input = pw.world->input();
  input.pointer_down(0, {540, 900});
  pw.frame();
  float y = 900;
  int step = 0;
  for (auto _ : state) {
    y += (step++ / 40 % 2 == 0) ? 12.0f : -12.0f;  // up for 40 frames, down for 40
    input.pointer_move(0, {540, y});
    pw.frame();
  }
  input.pointer_up(0, {540, y});
  pw.frame();
  state.counters["tiles"] = static_cast<double>(pw.picker.tiles().size());
}
BENCHMARK(BM_PickerFrameWhileDragging)->Unit(benchmark::kMicrosecond);

}  // namespace
