// The fruit mask and nose strip: side panel, choices, the slider fill and the removal.
#include "game/spa/fruits.h"

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "game/shell/cues.h"
#include "game/shell/scene_refs.h"
#include "game/spa/bottom_bar.h"
#include "game/spa/spa_sound.h"

namespace salon {

namespace {
// Runs two activities, the fruit mask and the nose strip, on one shared slider. The Select methods
// only change what lies on the face; ButtonStart sends the panel out and starts the wait routine,
// which fills the slider in small timed steps. The bool given to ButtonStart is carried through
// wait and decides which removal ends the activity, and with it what BottomBar::Next is told.
constexpr int kClickCue = cue::Click;
}  // namespace

void Fruits::on_start() {
  fill = fill_of(Slider);
}

void Fruits::SidebarOpen(int i) {
  spa_sound::cue(*this, kClickCue, true);
  // The switch is made for two pages: opening a page other than 0 hides only page 0, and opening
  // page 0 hides only page 1.
  if (i != 0) {
    show(at(Content, 0), false);
    show(at(Content, i), true);
  } else {
    show(at(Content, 1), false);
    show(at(Content, 0), true);
  }
  if (SideBar) SideBar->restart("In");
}

void Fruits::SelectFruit(int i) {
  // -1 means no slice has been laid yet. Hiding comes before showing, so picking the same slice
  // again leaves it visible.
  if (previous != -1) show(at(FaceFruits, previous), false);
  spa_sound::cue(*this, kClickCue, true);
  previous = i;
  show(at(FaceFruits, i), true);
  current = i;
}

void Fruits::SelectNoseStrip(int i) {
  spa_sound::cue(*this, kClickCue, true);
  if (!NoseStrip) return;
  NoseStrip->node().set_active(true);
  // An index outside the list still shows the strip, with the sprite it already had.
  if (i >= 0 && i < static_cast<int>(NoseStrip_sp.size())) NoseStrip->set_sprite(NoseStrip_sp[static_cast<size_t>(i)]);
}

void Fruits::ButtonStart(bool isNose) {
  if (eng::Button* start = at(StartButtons, isNose ? 1 : 0)) start->interactable = false;
  spa_sound::cue(*this, kClickCue, true);
  if (SideBar) SideBar->restart("Out");
  start_routine(wait(isNose));
}

eng::Routine Fruits::wait(bool val) {
  if (val) {
    if (NoseBtn) NoseBtn->interactable = false;
  } else {
    for (const auto& b : FruitsBtns)
      if (b) b->interactable = false;
  }
  world().log().info("Slider Enter");
  // Emptied before the slider is shown, so a fill left full by the other activity is not seen.
  if (fill) fill->set_fill_amount(0);
  show(Slider, true);
  float x = 0;
  co_await eng::Seconds(kFillWait);
  for (;;) {
    if (fill) fill->set_fill_amount(x);
    x += kFillStep;
    // The test follows the addition, so no value above 1 is ever set. Steps of 0.005 from 0 to 1
    // are about 200 waits of 0.01 s, hence the two seconds.
    if (x > 1) break;
    co_await eng::Seconds(kFillWait);
  }
  // Adding 0.005 over and over gathers rounding error, so the loop may stop just short of 1; this
  // makes the bar exactly full for the short pause before it is hidden.
  if (fill) fill->set_fill_amount(1);
  co_await eng::Seconds(kFullWait);
  show(Slider, false);
  if (val) RemoveNoseStrip();
  else Remove();
}

void Fruits::Remove() {
  // current is 0 until a slice is picked, so a start without a choice hides slice 0.
  show(at(FaceFruits, current), false);
  play(at(FaceParticles, 0));
  play(at(FaceParticles, 1));
  if (bar) bar->Next(false);
}

void Fruits::RemoveNoseStrip() {
  show(Dirt, false);
  // Particle effect 2 belongs to the nose; 0 and 1 are played for the fruit.
  play(at(FaceParticles, 2));
  if (NoseStrip) NoseStrip->node().set_active(false);
  if (bar) bar->Next(true);
}

void Fruits::reflect(eng::TypeBuilder<Fruits>& t) {
  t.field("bar", &Fruits::bar)
      .field("SideBar", &Fruits::SideBar)
      .field("Content", &Fruits::Content)
      .field("FaceFruits", &Fruits::FaceFruits)
      .field("NoseStrip", &Fruits::NoseStrip)
      .field("NoseStrip_sp", &Fruits::NoseStrip_sp)
      .field("Slider", &Fruits::Slider)
      .field("Dirt", &Fruits::Dirt)
      .field("FaceParticles", &Fruits::FaceParticles)
      .field("FruitsBtns", &Fruits::FruitsBtns)
      .field("NoseBtn", &Fruits::NoseBtn)
      .field("StartButtons", &Fruits::StartButtons)
      .state("previous", &Fruits::previous)
      .field("current", &Fruits::current)
      .field("fill", &Fruits::fill)
      .method("SidebarOpen", &Fruits::SidebarOpen)
      .method("SelectFruit", &Fruits::SelectFruit)
      .method("SelectNoseStrip", &Fruits::SelectNoseStrip)
      .method("ButtonStart", &Fruits::ButtonStart)
      .method("wait", &Fruits::wait)
      .method("Remove", &Fruits::Remove)
      .method("RemoveNoseStrip", &Fruits::RemoveNoseStrip);
}

}  // namespace salon
