// First-time help, wrong tools, the rinse washing the dirt off, and cues on show.
#include "game/spa/spa_help.h"

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "game/shell/cues.h"
#include "game/shell/keys.h"
#include "game/shell/scene_refs.h"
#include "game/spa/drag_script.h"
#include "game/spa/scratch_tools.h"
#include "game/spa/spa_sound.h"

namespace salon {

namespace {
// Set once the hand has been shown: it shows on the first visit only.
constexpr keys::IntKey kHelpShown{"SpaHelpShown", 0};
}  // namespace

// ---- FirstHelp ------------------------------------------------------------------------------

void FirstHelp::on_start() {
  show(Hand, false);
  if (keys::read(*services().store, kHelpShown) != 0) return;
  start_routine(appear());
}

eng::Routine FirstHelp::appear() {
  co_await eng::Seconds(Delay);
  if (FirstTool && (!FirstTool->enabled() || (FirstTool->DragObj && FirstTool->DragObj->active_self()))) co_return;
  keys::write(*services().store, kHelpShown, 1);
  show(Hand, true);
  showing_ = true;
  world().log().info("spa help: the hand shows the first tool");
  co_await eng::Seconds(Length);
  hide();
}

void FirstHelp::hide() {
  if (!showing_) return;
  showing_ = false;
  show(Hand, false);
}

void FirstHelp::on_update() {
  // Picking the tool up (or the step moving on) ends the hint at once.
  if (!showing_ || !FirstTool) return;
  if (!FirstTool->enabled() || (FirstTool->DragObj && FirstTool->DragObj->active_self())) hide();
}

void FirstHelp::reflect(eng::TypeBuilder<FirstHelp>& t) {
  t.field("Hand", &FirstHelp::Hand)
      .field("FirstTool", &FirstHelp::FirstTool)
      .field("Delay", &FirstHelp::Delay)
      .field("Length", &FirstHelp::Length)
      .state("showing", &FirstHelp::showing_);
}

// ---- WrongTool ------------------------------------------------------------------------------

void WrongTool::on_pointer_down(const eng::PointerEvent&) {
  const auto* drag = get_component<DragScript>();
  if (drag && drag->enabled()) return;  // the tool for now: DragScript picks it up
  if (Wiggle) Wiggle->play("Wiggle");
  spa_sound::cue(*this, cue::Wrong, true);
}

void WrongTool::reflect(eng::TypeBuilder<WrongTool>& t) { t.field("Wiggle", &WrongTool::Wiggle); }

// ---- WashOff --------------------------------------------------------------------------------

void WashOff::set_alpha(float a) {
  std::vector<eng::Image*> images;
  node().get_components_in_children(images);
  for (eng::Image* img : images) {
    eng::Color c = img->get_color();
    c.a = a;
    img->set_color(c);
  }
}

void WashOff::on_update() {
  if (!Rinse || !RinseTool) return;
  if (!RinseTool->enabled()) {
    if (start_alpha_ >= 0) {  // the rinse has finished: the face is clean
      set_alpha(0);
      set_enabled(false);
    }
    return;
  }
  if (start_alpha_ < 0) {
    auto* img = get_component<eng::Image>();
    start_alpha_ = img ? img->get_color().a : 1;
  }
  set_alpha(start_alpha_ * (1 - Rinse->progress()));
}

void WashOff::reflect(eng::TypeBuilder<WashOff>& t) {
  t.field("Rinse", &WashOff::Rinse).field("RinseTool", &WashOff::RinseTool);
}

// ---- PlayCue --------------------------------------------------------------------------------

void PlayCue::on_enable() { spa_sound::cue(*this, Cue, true); }

void PlayCue::reflect(eng::TypeBuilder<PlayCue>& t) { t.field("Cue", &PlayCue::Cue); }

}  // namespace salon
