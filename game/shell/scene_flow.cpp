// Splash, Loading and LoadScene: the timed bars and the scene hand-offs.
#include "game/shell/scene_flow.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/scene/scene_library.h"
#include "engine/tween/tween.h"
#include "game/shell/game_manager.h"
#include "game/shell/grown_ups.h"
#include "game/shell/scene_refs.h"

namespace salon {

void grow_segment(eng::Node& segment) {
  segment.world().tweens().scale(segment, {1, 1, 0}, 0.5f).set_ease(eng::Ease::OutBack);
}

// ---- Splash ---------------------------------------------------------------------------------

eng::Routine Splash::Load() {
  co_await eng::Seconds(0.1);
  for (size_t i = 0; i < Slider.size(); ++i) {
    co_await eng::Seconds(1.0);
    if (eng::Node* s = Slider[i].get()) grow_segment(*s);
  }
  show(Ads, true);
  co_await eng::Seconds(0.2);
  // A start on a day whose play limit is reached opens on the break screen.
  world().load_scene(grownups::break_due(*this) ? grownups::BreakScene : scene::MainMenu);
}

void Splash::reflect(eng::TypeBuilder<Splash>& t) { t.field("Slider", &Splash::Slider).field("Ads", &Splash::Ads); }

// ---- Loading --------------------------------------------------------------------------------

void Loading::on_start() {
  // "An ad is coming up!" only when one is wished for, adverts are on, and the advertising
  // service has one.
  GameManager* gm = world().single<GameManager>();
  if (gm && gm->isLoadAd && !grownups::adverts_on(*this)) gm->isLoadAd = false;
  show(LoadinAd, gm && gm->isLoadAd && services().ads->interstitial_ready());
  start_routine(Load());
}

std::string Loading::destination() {
  const GameManager* gm = world().single<GameManager>();
  std::string name = gm ? gm->LoadSceneName : std::string();
  if (name.empty() || name == scene::Loading || world().scenes().index_of(name) < 0) {
    world().log().warn(fmt::format("Loading: \"{}\" is not a scene to go to; going to \"{}\"", name, scene::MainMenu));
    name = std::string(scene::MainMenu);
  }
  return name;
}

eng::Routine Loading::Load() {
  co_await eng::Seconds(0.1);
  for (size_t i = 0; i < Slider.size(); ++i) {
    if (eng::Node* s = Slider[i].get()) grow_segment(*s);
    co_await eng::Seconds(0.5);
    GameManager* gm = world().single<GameManager>();
    if (gm && gm->isLoadAd && i >= 2) {
      gm->isLoadAd = false;
      services().ads->show_interstitial();
      world().log().info("Load Inter Ad");
      show(LoadinAd, false);
    }
  }
  co_await eng::Seconds(0.2);
  // As on a phone, where the game waits behind an advertisement: the next scene starts once
  // it has closed, so its first moments (the spa's help, its board) are not played unseen.
  while (services().ads->covering()) co_await eng::NextFrame();
  const std::string to = destination();
  world().load_scene(to);
  // A loaded scene ends this routine with its screen. Still here a frame later: the file
  // did not load (the world logged why).
  co_await eng::NextFrame();
  if (to == scene::MainMenu) co_return;
  world().log().warn(fmt::format("Loading: \"{}\" did not load; going to \"{}\"", to, scene::MainMenu));
  world().load_scene(scene::MainMenu);
}

void Loading::reflect(eng::TypeBuilder<Loading>& t) {
  t.field("Slider", &Loading::Slider).field("LoadinAd", &Loading::LoadinAd);
}

// ---- LoadScene ------------------------------------------------------------------------------

void LoadScene::Load() { world().load_scene(sceneName); }

void LoadScene::reflect(eng::TypeBuilder<LoadScene>& t) {
  t.field("sceneName", &LoadScene::sceneName).method("Load", &LoadScene::Load);
}

}  // namespace salon
