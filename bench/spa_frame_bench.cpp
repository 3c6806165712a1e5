// One frame of the girl's spa scene in the middle of the treatment: the cleanser held and
// moving over the face, its foam layer half painted, with the real scene on the headless
// software frame (1080 x 1920), and the same frame without drawing (the game's logic alone).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <optional>

#include "bench/headless_frame.h"
#include "engine/tree/world.h"
#include "engine/input/input.h"
#include "engine/services/memory_store.h"
#include "engine/ui/camera.h"
#include "game/register.h"
#include "game/spa/bottom_bar.h"
#include "platform/headless/silent_audio.h"

namespace {

struct SpaFrame {
  std::optional<bench::HeadlessFrame> drawing;
  eng::SilentAudio audio{bench::assets()};
  eng::MemoryStore store;
  eng::Registry registry;
  std::unique_ptr<eng::World> world;
  eng::Vec2 centre{540, 900};
  int frame = 0;

  explicit SpaFrame(bool draw) {
    eng::Services services;
    if (draw) services.renderer = drawing.emplace().renderer.get();
    services.audio = &audio;
    services.store = &store;
    eng::register_engine_types(registry);
    salon::register_game_types(registry);
    world = std::make_unique<eng::World>(services, registry, eng::WorldConfig{bench::assets(), bench::kScreen});
    if (!world->load_scene_now("SpaScene")) return;
    run(4);  // the board has come and gone
    auto* bar = world->find_all<salon::BottomBar>().front();
    eng::Node& tray = *bar->Tools[0];
    const eng::Vec2 press = world->main_camera()->world_to_screen(tray.position().xy());
    world->input().pointer_down(0, press);
    world->frame(1.0 / 60);
    // Half of the face painted: rows over the lower half of the foam layer.
    for (float y = 560; y < 900; y += 40)
      for (float x = 200; x <= 880; x += 30) move({x, y});
  }
  bool loaded() const { return world && world->active_scene_name() == "SpaScene"; }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) world->frame(1.0 / 60);
  }
  void move(eng::Vec2 p) {
    world->input().pointer_move(0, p);
    world->frame(1.0 / 60);
  }
  // The next point of a circle over the face, a frame at a time.
  void next() {
    const float a = static_cast<float>(++frame) * 0.15f;
    move(centre + eng::Vec2{std::cos(a) * 160, std::sin(a) * 160});
  }
};

void BM_SpaFrameMidTreatment(benchmark::State& state) {
  SpaFrame f(state.range(0) != 0);
  if (!f.loaded()) {
    state.SkipWithError("SpaScene does not load");
    return;
  }
  for (auto _ : state) f.next();
  state.SetLabel(state.range(0) ? "drawn on the software frame" : "logic only");
}
BENCHMARK(BM_SpaFrameMidTreatment)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
