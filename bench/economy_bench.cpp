// One frame of the main menu's logic (no drawing) while a fly-in's coins are in the air: the
// pool of 41 lets 40 fly at once (one always stays), each a move tween to the counter; and
// the same menu at rest, for comparison. Coins are given a very long flight so that every
// measured frame has them all in the air.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/headless_frame.h"
#include "engine/tree/world.h"
#include "engine/services/fixed_culture.h"
#include "engine/services/memory_store.h"
#include "engine/services/std_random.h"
#include "engine/services/system_clock.h"
#include "game/economy/coin_manager.h"
#include "game/register.h"
#include "platform/headless/silent_audio.h"

namespace {

struct Menu {
  eng::SilentAudio audio{bench::assets()};
  eng::MemoryStore store;
  eng::ManualClock clock;
  eng::FixedCulture culture;
  eng::StdRandom random{5};
  eng::Registry registry;
  std::unique_ptr<eng::World> world;
  salon::CoinManager* wallet = nullptr;

  Menu() {
    eng::Services services;
    services.audio = &audio;
    services.store = &store;
    services.clock = &clock;
    services.culture = &culture;
    services.random = &random;
    eng::register_engine_types(registry);
    salon::register_game_types(registry);
    // Today's streak is claimed: the menu shows without its panel.
    store.set_string("lastClaimTime", culture.format_general(clock.utc_now()));
    world = std::make_unique<eng::World>(services, registry, eng::WorldConfig{bench::assets(), bench::kScreen});
    if (!world->load_scene_now("MainMenu")) return;
    for (int i = 0; i < 60; ++i) world->frame(1.0 / 60);
    wallet = world->single<salon::CoinManager>();
  }
  void fly(int amount) {
    wallet->Min_AnimDuration = wallet->Max_AnimDuration = 1e6f;
    wallet->CoinAnimation(amount, {0, 0}, salon::ProcessType::Add, salon::AnimWay::Coins, true, true, 0,
                          salon::AnimType::CoinAnim);
    for (int i = 0; i < 20; ++i) world->frame(1.0 / 60);
  }
};

void BM_MenuFrameCoinsInFlight(benchmark::State& state) {
  Menu m;
  if (!m.wallet) {
    state.SkipWithError("the menu did not load");
    return;
  }
  const int amount = static_cast<int>(state.range(0));
  if (amount > 0) m.fly(amount);
  for (auto _ : state) m.world->frame(1.0 / 60);
  state.counters["coins_in_flight"] = m.wallet->in_flight();
}
BENCHMARK(BM_MenuFrameCoinsInFlight)->Arg(0)->Arg(800)->Unit(benchmark::kMicrosecond);

}  // namespace
