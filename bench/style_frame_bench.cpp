// One frame of the makeup scene at work: a category open with its icon pulsing, the chosen
// item's icon pulsing, the sparkles of a choice flying and the row sliding (a fresh choice
// every 30 frames), on the real scene; the game's logic alone and drawn on the headless
// software frame (1080 x 1920). Heap allocations per frame are counted too.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "bench/alloc_count.h"
#include "bench/headless_frame.h"
#include "engine/tree/world.h"
#include "engine/services/memory_store.h"
#include "game/register.h"
#include "game/style/category_bar.h"
#include "game/style/item_picker.h"
#include "platform/headless/silent_audio.h"

namespace {

struct MakeUpFrame {
  std::optional<bench::HeadlessFrame> drawing;
  eng::SilentAudio audio{bench::assets()};
  eng::MemoryStore store;
  eng::Registry registry;
  std::unique_ptr<eng::World> world;
  salon::MakeUpMenuBar* bar = nullptr;
  std::vector<salon::ItemPicker*> pickers;
  int frame = 0;

  explicit MakeUpFrame(bool draw) {
    eng::Services services;
    if (draw) services.renderer = drawing.emplace().renderer.get();
    services.audio = &audio;
    services.store = &store;
    eng::register_engine_types(registry);
    salon::register_game_types(registry);
    world = std::make_unique<eng::World>(services, registry, eng::WorldConfig{bench::assets(), bench::kScreen});
    if (!world->load_scene_now("MakeUpScene")) return;
    world->frame(1.0 / 60);
    bar = world->find_all<salon::MakeUpMenuBar>().front();
    pickers = world->find_all<salon::ItemPicker>();
    // Five categories handed out, the fifth open, a lipstick on: pulses, sparkles, a slide.
    for (int k = 0; k < 5; ++k) {
      bar->SelectList(k);
      pickers[static_cast<size_t>(k)]->SelectItem(1);
      pickers[static_cast<size_t>(k)]->EnableNext();
    }
    world->frame(1.0 / 60);
  }
  bool loaded() const { return bar != nullptr; }
  bool choosing = true;
  void next() {
    if (++frame % 30 == 0 && choosing) pickers[4]->SelectItem(1 + frame / 30 % 6);  // new sparkles and a fade
    world->frame(1.0 / 60);
  }
};

void BM_MakeUpFrame(benchmark::State& state) {
  MakeUpFrame f(state.range(0) != 0);
  f.choosing = state.range(1) != 0;
  if (!f.loaded()) {
    state.SkipWithError("MakeUpScene does not load");
    return;
  }
  for (int i = 0; i < 120; ++i) f.next();  // sprites loaded, pools filled
  const std::size_t before = bench::allocations();
  for (auto _ : state) f.next();
  bench::report_allocations(state, bench::allocations() - before, "allocs/frame");
  state.SetLabel(std::string(state.range(0) ? "drawn on the software frame" : "logic only") +
                 (state.range(1) ? ", a new lipstick every half second" : ", pulses and slide only"));
}
BENCHMARK(BM_MakeUpFrame)->Args({0, 1})->Args({0, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
