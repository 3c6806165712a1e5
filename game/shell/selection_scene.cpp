// The selection path of the main menu and the home button of the play scenes.
#include "game/shell/selection_scene.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/tween/named_tweens.h"
#include "engine/ui/particle_effect.h"
#include "game/shell/cues.h"
#include "game/shell/game_manager.h"
#include "game/shell/keys.h"
#include "game/shell/scene_refs.h"

namespace salon {

namespace {

// Rebuilds the menu's path of stations from the stored count and handles leaving a play scene.
// set_up closes every station, opens those the count reaches, marks the played ones and leaves the
// newest one's particle to the delayed wait routine. On the leaving side, isFinished decides
// whether Home puts up the panel or goes straight to Leave.
constexpr int kAfterResetStation = 7;  // kept open once the progress was reset

eng::Node* marker_of(eng::Button* b) { return b ? b->node().child(0) : nullptr; }

void show_child(eng::Button* b, std::string_view name, bool on) {
  if (b) show(b->node().find_child(name), on);
}

// Leaves the played marker and "Here" alone, so a station opened out of turn shows neither by this
// call.
void open(eng::Button* b) {
  if (!b) return;
  b->interactable = true;
  show_child(b, "Lock", false);
}

}  // namespace

void SelectionScene::set_up() {
  eng::ProgressStore* store = services().store;
  val = store ? store->get_int(keys::ScenesPlay) : 0;
  const int n = static_cast<int>(AllScenes.size());
  // Everything is closed first, so a rebuild after the count has dropped leaves no station open
  // from the earlier setup.
  for (auto& ref : AllScenes) {
    eng::Button* b = ref.get();
    if (!b) continue;
    b->interactable = false;
    show(marker_of(b), false);
    show_child(b, "Lock", true);
    show_child(b, "Here", false);
  }
  // A count beyond the list (a hand-edited store, a list cut short) opens every station.
  if (val >= n && n > 0)
    world().log().warn(fmt::format("SelectionScene: \"{}\" = {} is beyond the {} stations; all open", keys::ScenesPlay, val, n));
  // With 10 stations and a count of 3, last is 3: stations 0 to 3 open and 0 to 2 get their
  // marker. An empty list gives -1, and the loop does not run.
  const int last = std::min(val, n - 1);
  for (int k = 0; k <= last; ++k) {
    open(at(AllScenes, k));
    if (k >= 1) {
      eng::Node* m = marker_of(at(AllScenes, k - 1));
      show(m, true);
      if (auto* tw = m ? m->get_component<eng::NamedTweens>() : nullptr) tw->restart("Play");
    }
  }
  // The loop marks only the station before each one it opens. With 10 stations all played it stops
  // at marker 8, so marker 9 is shown here.
  if (val >= n && n > 0) {  // the last station counts as played too
    eng::Node* m = marker_of(at(AllScenes, n - 1));
    show(m, true);
    if (auto* tw = m ? m->get_component<eng::NamedTweens>() : nullptr) tw->restart("Play");
  }
  // A second setup within the half second would otherwise leave two routines waiting, and the
  // particle would play twice.
  if (wait_id_) stop_routine(wait_id_);
  wait_id_ = {};
  // A count of 3 gives index 2, the newest played station; a count beyond the list is held to the
  // last one.
  if (val >= 1) wait_id_ = start_routine(wait(std::min(val, n) - 1));
  // Must come after the closing pass, which would shut this station again. In a list shorter than
  // eight, at() gives null and nothing opens.
  if (store && store->get_int(keys::isFirstTime) == 1) open(at(AllScenes, kAfterResetStation));
  if (last >= 0) show_child(at(AllScenes, last), "Here", val < n);
}

eng::Routine SelectionScene::wait(int i) {
  co_await eng::Seconds(0.5);
  // Looked up after the delay, so a station destroyed meanwhile reads as null and nothing plays.
  eng::Node* m = marker_of(at(AllScenes, i));
  eng::Node* holder = m ? m->child(0) : nullptr;
  play(holder ? holder->get_component<eng::ParticleEffect>() : nullptr);
}

void SelectionScene::Click() { play_cue(*this, cue::Click, false); }

void SelectionScene::reflect(eng::TypeBuilder<SelectionScene>& t) {
  t.field("AllScenes", &SelectionScene::AllScenes)
      .state("val", &SelectionScene::val)
      .method("Refresh", &SelectionScene::Refresh)
      .method("Click", &SelectionScene::Click);
}

// ---- LeaveAsk -------------------------------------------------------------------------------

void LeaveAsk::Home() {
  if (isFinished || !Ask) {
    Leave();
    return;
  }
  play_cue(*this, cue::Click, false);
  play_cue(*this, cue::Popup, false);
  Ask->set_active(true);
  if (eng::Node* first = Ask->child(0))
    if (auto* tw = first->get_component<eng::NamedTweens>()) tw->restart("Open");
}

void LeaveAsk::Stay() {
  play_cue(*this, cue::Click, false);
  show(Ask, false);
}

void LeaveAsk::Leave() {
  show(Ask, false);
  // A GotoScene on this node is preferred; the GameManager's is the fallback.
  GotoScene* go = get_component<GotoScene>();
  if (!go) {
    GameManager* gm = world().single<GameManager>();
    go = gm ? gm->get_component<GotoScene>() : nullptr;
  }
  if (go) go->LoadSceneWithAd(std::string(scene::MainMenu));
  else world().log().warn("LeaveAsk: no GotoScene to go home with");
}

void LeaveAsk::Finished() {
  play_cue(*this, cue::Click, false);
  isFinished = true;
}

void LeaveAsk::reflect(eng::TypeBuilder<LeaveAsk>& t) {
  t.field("Ask", &LeaveAsk::Ask)
      .state("isFinished", &LeaveAsk::isFinished)
      .method("Home", &LeaveAsk::Home)
      .method("Stay", &LeaveAsk::Stay)
      .method("Leave", &LeaveAsk::Leave)
      .method("Finished", &LeaveAsk::Finished);
}

}  // namespace salon
