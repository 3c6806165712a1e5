// GameManager and GotoScene: popups, exit, the free-spin count and scene changes.
#include "game/shell/game_manager.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/tween/named_tweens.h"
#include "game/shell/cues.h"
#include "game/shell/grown_ups.h"
#include "game/shell/keys.h"
#include "game/shell/scene_refs.h"

namespace salon {


// GotoScene::go finds this object through world().single, so no scene change works before this
// claim.
void GameManager::on_awake() { world().claim_single(*this); }

// Both cues play before the index is checked, so a wrong number still clicks and only logs a
// warning.
void GameManager::OpenPopup(int i) {
  play_cue(*this, cue::Click, false);
  play_cue(*this, cue::Popup, false);
  eng::Node* p = at(Popups, i);
  if (!p) {
    world().log().warn(fmt::format("GameManager: there is no popup {}", i));
    return;
  }
  p->set_active(true);
  // The opening animation is expected on the popup's first child; without it the popup simply
  // appears.
  if (eng::Node* first = p->child(0))
    if (auto* tweens = first->get_component<eng::NamedTweens>()) tweens->restart("Open");
  // An interstitial is shown only for the exit popup, on the main menu, with adverts on.
  if (i == popup::Exit && world().active_scene_name() == scene::MainMenu && grownups::adverts_on(*this))
    services().ads->show_interstitial();
}

// Outside the main menu this relies on a GotoScene on the same node; on the main menu it quits.
void GameManager::Exit() {
  play_cue(*this, cue::Click, false);
  if (world().active_scene_name() != scene::MainMenu) {
    if (auto* go = get_component<GotoScene>()) go->LoadSceneWithAd(std::string(scene::MainMenu));
  } else {
    world().quit();
  }
}

void GameManager::PlayBtn() { play_cue(*this, cue::Click, false); }

// The count lives in the progress store, not in this object, so services().store must be set
// before either accessor is used.
int GameManager::SpinChance() const { return keys::read(*services().store, keys::SpinChance); }

void GameManager::SpinChance(int value) {
  keys::write(*services().store, keys::SpinChance, value);
}

void GameManager::reflect(eng::TypeBuilder<GameManager>& t) {
  t.instance("Instance")
      .field("LoadSceneName", &GameManager::LoadSceneName)
      .field("isLoadAd", &GameManager::isLoadAd)
      .field("Popups", &GameManager::Popups)
      .required()
      .property("SpinChance", &GameManager::SpinChance, &GameManager::SpinChance)
      .method("OpenPopup", &GameManager::OpenPopup)
      .method("Exit", &GameManager::Exit)
      .method("PlayBtn", &GameManager::PlayBtn);
}

// ---- GotoScene ------------------------------------------------------------------------------

void GotoScene::go(const std::string& Scenename, bool with_ad) {
  // CompPlay is true here so that a click already started by the caller, as in Exit, is not
  // doubled.
  play_cue(*this, cue::Click, true);
  std::string to = Scenename;
  // The day's play limit lets a play scene end, then stops at the break screen.
  if (grownups::is_play_scene(world().active_scene_name()) && grownups::break_due(*this)) {
    world().log().info(fmt::format("GotoScene: the day's play time is used up; a break instead of \"{}\"", Scenename));
    to = std::string(grownups::BreakScene);
    with_ad = false;  // no advertisement on the way to a break
  }
  // With adverts off, LoadSceneWithAd behaves just like LoadScene.
  if (!grownups::adverts_on(*this)) with_ad = false;
  GameManager* gm = world().single<GameManager>();
  if (!gm) {
    world().log().warn(fmt::format("GotoScene: no GameManager to carry \"{}\"; staying here", Scenename));
    return;
  }
  // The target must be stored before Loading is requested, since load_scene is given only the
  // Loading scene and not the final one.
  gm->LoadSceneName = to;
  // The flag is only raised here; a change without an advert leaves it as it was.
  if (with_ad) gm->isLoadAd = true;
  world().load_scene(scene::Loading);
}

void GotoScene::LoadScene(std::string Scenename) { go(Scenename, false); }
void GotoScene::LoadSceneWithAd(std::string Scenename) { go(Scenename, true); }

// Marks the active scene as played and counts it once: the first call sets the mark and raises
// ScenesPlay, and later calls stop at the mark.
void GotoScene::SetPlayerPref() {
  eng::ProgressStore& store = *services().store;
  const std::string name = world().active_scene_name();
  if (name.empty()) {
    world().log().warn("GotoScene: no active scene to mark as played");
    return;
  }
  const int marked = store.get_int(keys::scene_played(name));
  world().log().info(name);
  world().log().info(fmt::format("{}", marked));
  if (marked != 0) return;
  world().log().info(name);
  // The mark and the count belong in one transaction; a mark saved alone would keep the scene from
  // ever being counted.
  eng::StoreTransaction tx(store);
  store.set_int(keys::scene_played(name), 1);
  const int count = keys::read(store, keys::ScenesPlay);
  // At ScenesPlayMax the count stays put, but the scene is still marked.
  if (count < keys::ScenesPlayMax) keys::write(store, keys::ScenesPlay, count + 1);
  tx.commit();
}

// Clears marks and count together, so SetPlayerPref can count those scenes again. A scene not in
// kResetScenes keeps its mark.
void GotoScene::ResetPlayerPref() {
  eng::ProgressStore& store = *services().store;
  eng::StoreTransaction tx(store);
  for (std::string_view s : keys::kResetScenes) store.set_int(keys::scene_played(s), 0);
  keys::write(store, keys::ScenesPlay, 0);
  keys::write(store, keys::isFirstTime, 1);
  tx.commit();
}

// These names are what scenes call the methods by, so renaming one here means changing the scenes
// too.
void GotoScene::reflect(eng::TypeBuilder<GotoScene>& t) {
  t.method("LoadScene", &GotoScene::LoadScene)
      .method("LoadSceneWithAd", &GotoScene::LoadSceneWithAd)
      .method("SetPlayerPref", &GotoScene::SetPlayerPref)
      .method("ResetPlayerPref", &GotoScene::ResetPlayerPref);
}

}  // namespace salon
