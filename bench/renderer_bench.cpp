// The SDL renderer on the headless software frame (1080 x 1920): a whole frame of the real
// main menu, quads drawn by the plain copy (upright) and as triangles (rotated), and text
// from the cache against text rendered anew. Each reports the C++ heap allocations per
// iteration (SDL's own C allocations are not counted).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/alloc_count.h"
#include "bench/headless_frame.h"
#include "engine/tree/reflect.h"
#include "engine/tree/world.h"
#include "engine/services/memory_store.h"
#include "game/register.h"
#include "platform/headless/silent_audio.h"
#include "platform/sdl/sdl_renderer.h"

namespace {

void BM_MainMenuFrame(benchmark::State& state) {
  bench::HeadlessFrame f;
  eng::SilentAudio audio(bench::assets());
  eng::MemoryStore store;
  eng::Services services;
  services.renderer = f.renderer.get();
  services.audio = &audio;
  services.store = &store;
  eng::Registry registry;
  eng::register_engine_types(registry);
  salon::register_game_types(registry);
  eng::World world(services, registry, {bench::assets(), bench::kScreen});
  if (!world.load_scene_now("MainMenu")) {
    state.SkipWithError("MainMenu does not load");
    return;
  }
  for (int i = 0; i < 30; ++i) world.frame(1.0 / 60);  // textures and texts loaded
  const size_t before = bench::allocations();
  for (auto _ : state) world.frame(1.0 / 60);
  bench::report_allocations(state, bench::allocations() - before);
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond);

// The main menu with a popup open over it: the dim over the whole screen, the panel, its
// texts and buttons.
void BM_PopupFrame(benchmark::State& state) {
  bench::HeadlessFrame f;
  eng::SilentAudio audio(bench::assets());
  eng::MemoryStore store;
  eng::Services services;
  services.renderer = f.renderer.get();
  services.audio = &audio;
  services.store = &store;
  eng::Registry registry;
  eng::register_engine_types(registry);
  salon::register_game_types(registry);
  eng::World world(services, registry, {bench::assets(), bench::kScreen});
  eng::Node* popup = world.load_scene_now("MainMenu") ? world.find("GameManager/Popup0") : nullptr;
  if (!popup) {
    state.SkipWithError("MainMenu or its first popup does not load");
    return;
  }
  popup->set_active(true);
  for (int i = 0; i < 60; ++i) world.frame(1.0 / 60);  // opened, textures and texts loaded
  for (auto _ : state) world.frame(1.0 / 60);
}
BENCHMARK(BM_PopupFrame)->Unit(benchmark::kMillisecond);

// 100 sprites drawn upright: range(0) 1 = faded (alpha 0.6), range(1) 1 = scaled (a 64 px
// texture over 200 px; else 200 px over 200 px).
void BM_Sprites(benchmark::State& state) {
  bench::HeadlessFrame f;
  const bool faded = state.range(0) == 1, scaled = state.range(1) == 1;
  const int side = scaled ? 64 : 200;
  const eng::TextureId tex = f.renderer->create_texture(side, side);
  std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = 220, px[i + 1] = 120, px[i + 2] = 60, px[i + 3] = (i / 4) % 3 ? 255 : 128;
  f.renderer->update_texture(tex, {0, 0, side, side}, px.data(), side * 4);
  const eng::Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (auto _ : state) {
    f.renderer->begin_frame({0, 0, 0, 1});
    for (int i = 0; i < 100; ++i) {
      const eng::Vec2 c{100.0f + (i % 10) * 90, 100.0f + (i / 10) * 170};
      const eng::Vec2 corners[4] = {c + eng::Vec2{-100, -100}, c + eng::Vec2{100, -100}, c + eng::Vec2{100, 100},
                                    c + eng::Vec2{-100, 100}};
      f.renderer->draw_quad(tex, corners, uv, {1, 1, 1, faded ? 0.6f : 1.0f});
    }
    f.renderer->end_frame();
  }
}
BENCHMARK(BM_Sprites)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"faded", "scaled"})->Unit(benchmark::kMillisecond);

// 100 quads of 200 x 200 pixels with a blended texture; range(0): 1 = rotated by 30 degrees.
void BM_Quads(benchmark::State& state) {
  bench::HeadlessFrame f;
  const eng::TextureId tex = f.renderer->create_texture(64, 64);
  std::vector<uint8_t> px(64 * 64 * 4, 200);
  f.renderer->update_texture(tex, {0, 0, 64, 64}, px.data(), 64 * 4);
  const eng::Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  const bool rotated = state.range(0) == 1;
  const size_t before = bench::allocations();
  for (auto _ : state) {
    f.renderer->begin_frame({0, 0, 0, 1});
    for (int i = 0; i < 100; ++i) {
      const eng::Vec2 c{100.0f + (i % 10) * 90, 100.0f + (i / 10) * 170};
      eng::Vec2 corners[4] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
      for (auto& p : corners) p = c + (rotated ? eng::rotate(p, 30) : p);
      f.renderer->draw_quad(tex, corners, uv, {1, 1, 1, 0.8f});
    }
    f.renderer->end_frame();
  }
  bench::report_allocations(state, bench::allocations() - before);
}
BENCHMARK(BM_Quads)->Arg(0)->Arg(1)->ArgNames({"rotated"})->Unit(benchmark::kMillisecond);

// 20 labels of 48 px; range(0): 1 = every label's text changes every frame.
void BM_Text(benchmark::State& state) {
  bench::HeadlessFrame f;
  const bool changing = state.range(0) == 1;
  std::vector<eng::TextDraw> labels(20);
  std::vector<std::string> texts(20);  // the labels' characters, alive while they are drawn
  for (int i = 0; i < 20; ++i) {
    eng::TextDraw& d = labels[i];
    texts[i] = "Coins " + std::to_string(i * 10);
    d.text = texts[i];
    d.font_px = 48;
    const float y = 80.0f + i * 90;
    d.corners[0] = {100, y}, d.corners[1] = {980, y}, d.corners[2] = {980, y + 80}, d.corners[3] = {100, y + 80};
  }
  for (const auto& d : labels) f.renderer->draw_text(d);  // the unchanging texts are cached
  int frame = 0;
  size_t allocations = 0;
  for (auto _ : state) {
    if (changing) {
      state.PauseTiming();  // building the new strings is not the renderer's cost
      for (int i = 0; i < 20; ++i) {
        texts[i] = "Coins " + std::to_string(frame * 20 + i);
        labels[i].text = texts[i];
      }
      state.ResumeTiming();
    }
    const size_t before = bench::allocations();
    f.renderer->begin_frame({0, 0, 0, 1});
    for (const auto& d : labels) f.renderer->draw_text(d);
    f.renderer->end_frame();
    allocations += bench::allocations() - before;
    ++frame;
  }
  bench::report_allocations(state, allocations);
}
BENCHMARK(BM_Text)->Arg(0)->Arg(1)->ArgNames({"changing"})->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A picture given back for being unused and drawn again: its file read, decoded and made a
// texture once more, then given back (what the sprite catalog does with pictures left alone a
// while). From an item icon to a full-screen background, so the size that still loads
// again within a frame's budget can be read off.
const char* const kReloaded[] = {"mk_Lipstick_1",       "dr_GirlDress_10_icon", "nail_c00",    "lay_dr_GirlTop_0",
                                 "lay_mk_Hairs_0_back", "girl_dirt",           "ad_panel",    "photo_bg_0"};

void BM_ReloadSprite(benchmark::State& state) {
  bench::HeadlessFrame f;
  const char* name = kReloaded[state.range(0)];
  const eng::TextureId probe = f.renderer->load_texture(name);
  if (!probe) {
    state.SkipWithError("the picture does not load");
    return;
  }
  const eng::Vec2i size = f.renderer->texture_size(probe);
  f.renderer->destroy_texture(probe);
  for (auto _ : state) {
    const eng::TextureId tex = f.renderer->load_texture(name);
    benchmark::DoNotOptimize(tex);
    f.renderer->destroy_texture(tex);
  }
  state.SetLabel(std::string(name) + " " + std::to_string(size.x) + "x" + std::to_string(size.y));
  state.counters["MB"] = size.x * size.y * 4 / 1048576.0;
}
BENCHMARK(BM_ReloadSprite)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

}  // namespace
