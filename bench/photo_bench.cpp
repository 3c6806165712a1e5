// The photo path: the time from TakeAShot to the picture's file on disk in the photo studio
// drawn on the software frame (the frame read back, then the frames that cut, frame, encode
// and shrink it a band at a time, and those while the file is synced and put in place, up to
// the one that reports it), with the size of the saved file and the longest of those frames; and the album with fifty
// photos: the time to list them and load every thumbnail, and the memory it takes at its
// peak (heap bytes counted here, and the growth of the process's resident peak).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

#include "bench/headless_frame.h"
#include "bench/temp_dir.h"
#include "engine/tree/world.h"
#include "engine/services/memory_store.h"
#include "engine/services/system_clock.h"
#include "engine/ui/camera.h"
#include "game/photo/photo_album.h"
#include "game/photo/take_screenshot.h"
#include "game/register.h"
#include "platform/desktop/desktop_gallery.h"
#include "platform/desktop/desktop_permissions.h"
#include "platform/headless/silent_audio.h"

// ---- heap bytes: every C++ allocation carries its size, current and peak are kept ------------
namespace {
std::atomic<size_t> g_heap{0}, g_peak{0};
constexpr size_t kHeader = alignof(std::max_align_t);
}  // namespace

void* operator new(std::size_t n) {
  auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (!p) throw std::bad_alloc();
  *reinterpret_cast<size_t*>(p) = n;
  const size_t now = g_heap.fetch_add(n) + n;
  for (size_t peak = g_peak.load(); now > peak && !g_peak.compare_exchange_weak(peak, now);) {}
  return p + kHeader;
}
void operator delete(void* q) noexcept {
  if (!q) return;
  auto* p = static_cast<unsigned char*>(q) - kHeader;
  g_heap.fetch_sub(*reinterpret_cast<size_t*>(p));
  std::free(p);
}
void operator delete(void* q, std::size_t) noexcept { operator delete(q); }

namespace {
namespace fs = std::filesystem;

long max_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

struct Studio {
  bench::HeadlessFrame drawing;
  eng::SilentAudio audio{bench::assets()};
  eng::MemoryStore store;
  eng::ManualClock clock;
  bench::TempDir dir{"salon-photo-bench"};
  eng::DesktopGallery gallery{dir.path};
  eng::DesktopPermissions permissions;
  eng::Registry registry;
  std::unique_ptr<eng::World> world;

  explicit Studio(const char* scene) {
    eng::Services s;
    s.renderer = drawing.renderer.get();
    s.audio = &audio;
    s.store = &store;
    s.clock = &clock;
    s.gallery = &gallery;
    s.permissions = &permissions;
    eng::register_engine_types(registry);
    salon::register_game_types(registry);
    world = std::make_unique<eng::World>(s, registry, eng::WorldConfig{bench::assets(), bench::kScreen});
    if (world->load_scene_now(scene)) run(1.0);
  }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) world->frame(1.0 / 60);
  }
  template <class T>
  T* get() {
    auto all = world->find_all<T>();
    return all.empty() ? nullptr : all.front();
  }
};

void BM_TakeAShotToFile(benchmark::State& state) {
  Studio st("PhotoScene");
  auto* shot = st.get<salon::TakeScreenshot>();
  if (!shot) {
    state.SkipWithError("PhotoScene has no TakeScreenshot");
    return;
  }
  uintmax_t bytes = 0;
  double read_frame_ms = 0, worst_after_ms = 0, frames = 0;
  for (auto _ : state) {
    const int saved_before = shot->saved_count();
    shot->TakeAShot();
    // The frame drawn without the controls and read back, then the frames of the save, up to
    // the one that puts the file in place.
    for (int i = 0; i == 0 || shot->saving(); ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      st.world->frame(1.0 / 60);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (i == 0) read_frame_ms = std::max(read_frame_ms, ms);
      else worst_after_ms = std::max(worst_after_ms, ms);
      frames = i + 1;
      if (i > 600) break;
    }
    state.PauseTiming();
    if (shot->saved_count() != saved_before + 1 || shot->last_saved().empty()) {
      state.SkipWithError("the photo was not saved");
      break;
    }
    std::error_code ec;
    bytes = fs::file_size(shot->last_saved(), ec);
    if (ec) {
      state.SkipWithError(("the saved photo cannot be read: " + ec.message()).c_str());
      break;
    }
    fs::remove(shot->last_saved(), ec);
    st.run(salon::TakeScreenshot::kRepeatGap + 0.1);  // the flash, the preview, past the double-tap gap
    state.ResumeTiming();
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["frames_to_file"] = frames;
  state.counters["read_frame_ms_max"] = read_frame_ms;
  state.counters["later_frame_ms_max"] = worst_after_ms;
  state.SetLabel("drawn frames from the tap to the file in place, 1080 x 1920 RGB PNG");
}
BENCHMARK(BM_TakeAShotToFile)->Unit(benchmark::kMillisecond)->Iterations(20);

// The preview of a capture: the 1080 x 1920 picture shrunk once to the studio's 600 x 660 box
// (371 x 660), and to a box half the screen (540 x 960).
void BM_ShrinkPreview(benchmark::State& state) {
  eng::Picture pic{1080, 1920, std::vector<uint8_t>(1080u * 1920 * 4)};
  for (size_t i = 0; i < pic.rgba.size(); ++i) pic.rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : (i * 7) % 251);
  const int box_w = static_cast<int>(state.range(0)), box_h = static_cast<int>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(salon::shrink_to_fit(pic, box_w, box_h));
}
BENCHMARK(BM_ShrinkPreview)->Args({600, 660})->Args({540, 960})->Unit(benchmark::kMillisecond);

// What a capture's own frame must do: read the drawn 1080 x 1920 frame back from the
// software renderer (a fresh picture each time, as a capture gets).
void BM_ReadScreen(benchmark::State& state) {
  Studio st("PhotoScene");
  for (auto _ : state) benchmark::DoNotOptimize(st.drawing.renderer->read_screen());
}
BENCHMARK(BM_ReadScreen)->Unit(benchmark::kMillisecond);

// The same frame without a capture, to set the capture's own cost apart.
void BM_PhotoStudioFrame(benchmark::State& state) {
  Studio st("PhotoScene");
  for (auto _ : state) st.world->frame(1.0 / 60);
}
BENCHMARK(BM_PhotoStudioFrame)->Unit(benchmark::kMillisecond);

void BM_AlbumWithFiftyPhotos(benchmark::State& state) {
  // Fifty saved photos of the studio, as the camera button makes them.
  Studio st("PhotoScene");
  auto* shot = st.get<salon::TakeScreenshot>();
  for (int i = 0; i < 50 && shot; ++i) {
    st.clock.advance(std::chrono::seconds(1));
    shot->TakeAShot();
    st.run(salon::TakeScreenshot::kRepeatGap + 0.1);  // saved, and past the double-tap gap
  }
  const size_t saved = st.gallery.list_album("Sunny Salon").size();
  for (auto _ : state) {
    state.PauseTiming();
    st.world->load_scene_now("MainMenu");
    st.world->frame(1.0 / 60);
    const size_t heap_before = g_heap.load();
    g_peak.store(heap_before);
    const long rss_before = max_rss_kb();
    state.ResumeTiming();
    st.world->load_scene_now("AlbumScene");  // lists the album and starts the loads
    auto* a = st.get<salon::PhotoAlbum>();
    a->FinishLoads();
    st.world->frame(1.0 / 60);  // drawn with every thumbnail
    state.PauseTiming();
    state.counters["photos"] = a->count();
    state.counters["thumbnails_ready"] = a->ready_count();
    state.counters["texture_MB"] = static_cast<double>(a->picture_bytes()) / (1024.0 * 1024.0);
    state.counters["heap_peak_MB"] = static_cast<double>(g_peak.load() - heap_before) / (1024.0 * 1024.0);
    state.counters["heap_held_MB"] = static_cast<double>(g_heap.load() - heap_before) / (1024.0 * 1024.0);
    state.counters["rss_peak_growth_MB"] = static_cast<double>(max_rss_kb() - rss_before) / 1024.0;
    state.ResumeTiming();
  }
  state.counters["saved"] = static_cast<double>(saved);
}
BENCHMARK(BM_AlbumWithFiftyPhotos)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
