// Gallery and date-text speed: saving a photo-sized PNG (with its flush to disk), loading it
// back scaled down for a thumbnail or at full size, the box filter alone, and writing and
// reading the stored date text.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "bench/temp_dir.h"
#include "engine/services/fixed_culture.h"
#include "platform/desktop/desktop_gallery.h"

namespace {
namespace fs = std::filesystem;

// A screen-sized picture with smooth gradients and some noise, like a photo of the salon.
eng::Picture photo(int w, int h) {
  eng::Picture pic{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  std::mt19937 engine(1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &pic.rgba[(static_cast<size_t>(y) * w + x) * 4];
      const auto noise = static_cast<uint8_t>(engine() & 15);
      p[0] = static_cast<uint8_t>(x * 255 / w) + noise;
      p[1] = static_cast<uint8_t>(y * 255 / h);
      p[2] = static_cast<uint8_t>(128 + noise);
      p[3] = 255;
    }
  return pic;
}

void BM_SavePng1080x1920(benchmark::State& state) {
  bench::TempDir dir{"salon-gallery-bench"};
  eng::DesktopGallery gallery(dir.path);
  const eng::Picture pic = photo(1080, 1920);
  for (auto _ : state) {
    const std::string path = gallery.save_png("Salon", "look", pic);
    state.PauseTiming();
    fs::remove(path);  // the gallery never replaces a picture: start each round with the name free
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SavePng1080x1920)->Unit(benchmark::kMillisecond);

void BM_LoadPng1080x1920(benchmark::State& state) {
  bench::TempDir dir{"salon-gallery-bench"};
  eng::DesktopGallery gallery(dir.path);
  const std::string path = gallery.save_png("Salon", "look", photo(1080, 1920));
  const int max_size = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(gallery.load_picture(path, max_size));
}
BENCHMARK(BM_LoadPng1080x1920)->Arg(0)->Arg(512)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_ScaleBox1080x1920To288x512(benchmark::State& state) {
  const eng::Picture pic = photo(1080, 1920);
  for (auto _ : state) benchmark::DoNotOptimize(eng::scale_picture(pic, 288, 512));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pic.rgba.size()));
}
BENCHMARK(BM_ScaleBox1080x1920To288x512)->Unit(benchmark::kMillisecond);

void BM_DateTextRoundTrip(benchmark::State& state) {
  eng::FixedCulture culture;
  eng::SysSeconds t{std::chrono::seconds{1734510725}};
  for (auto _ : state) {
    const std::string text = culture.format_general(t);
    benchmark::DoNotOptimize(culture.parse_general(text));
    t += std::chrono::seconds{3607};
  }
}
BENCHMARK(BM_DateTextRoundTrip);

}  // namespace
