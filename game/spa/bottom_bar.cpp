// The treatment sequence: step changes, drops, hints and the checklist board.
#include "game/spa/bottom_bar.h"

#include "engine/tree/world.h"
#include "engine/mask/scratch_layer.h"
#include "game/shell/cues.h"
#include "game/shell/scene_refs.h"
#include "game/spa/drag_script.h"
#include "game/spa/scratch_tools.h"
#include "game/spa/spa_sound.h"

namespace salon {

namespace {
// Runs the treatment from one counter, current_Tool. EnableItems raises it and derives the rest by
// division: step / 3 picks the stage and its layer, step % 3 picks treatment, rinse or wipe. Next
// works beside it through the NextButtonOn routine, which can tick the board before it shows the
// Next button, and keeps its own place in the list with check.
constexpr int kStepCue = cue::StepDone;
constexpr int kClickCue = cue::Click;
}  // namespace

// At scene load: the first stage's layer is built now, as it shows from the first frame.
void BottomBar::on_awake() { prepare_layer(current_Tool + 1 >= 0 ? (current_Tool + 1) / 3 : 0, true); }

// From the default current_Tool of -1 this enters step 0. The field can be set in the scene, so a
// value of 2 would begin at step 3, the second stage.
void BottomBar::on_start() {
  EnableItems();
  start_routine(StartGame());
}

eng::Routine BottomBar::StartGame() {
  co_await eng::Seconds(1);
  show_board();
  co_await eng::Seconds(2);
  BoardAnim(false);
}

// Gives null outside stages 0 to 3. Step 9 relies on this when it asks for stage 4 to be built
// ahead: there is none, and nothing happens.
eng::Node* BottomBar::layer(int stage) const {
  const eng::Ref<eng::Node>* layers[] = {&Cleaner, &Scrub, &Mask, &Shinner};
  return stage >= 0 && stage < 4 ? layers[stage]->get() : nullptr;
}

// A step without a tray node does nothing, and either component may be missing without holding
// back the other.
void BottomBar::enable_tool(int step, bool with_tool) {
  eng::Node* tray = at(Tools, step);
  if (!tray) return;
  if (auto* drag = tray->get_component<DragScript>()) drag->set_enabled(true);
  if (!with_tool) return;
  if (auto* tool = tray->get_component<ScratchTool>()) tool->set_enabled(true);
}

void BottomBar::EnableItems() {
  // All hints go off before the new step's hint is switched on below, so the previous step's hint
  // does not keep running.
  StopAnim();
  if (Slider) Slider->set_fill_amount(0);
  play(part.get());
  // Raised before the hint, layer and tool lookups, which all use the number of the step being
  // entered.
  ++current_Tool;
  spa_sound::cue(*this, kStepCue, true);
  if (eng::Animator* hint = at(ToolsAnim, current_Tool); hint && current_Tool <= kLastToolStep) hint->set_enabled(true);

  const int step = current_Tool;
  if (step < 0 || step > kFinalStep) return;
  // Handled ahead of the stage arithmetic, since 12 / 3 would name a fifth stage that has no layer
  // or tool.
  if (step == kFinalStep) {
    enableDrops(false);
    show(FadePart, true);
    if (Fade) Fade->restart("FadeOut");
    return;
  }
  // Step 7, for example, is stage 2 (Mask) with remainder 1, the rinse.
  eng::Node* stage_layer = layer(step / 3);
  // While a stage's treatment works, the next stage's layer is built ahead, a band a frame.
  if (step % 3 == 0) prepare_layer(step / 3 + 1);
  switch (step % 3) {
    case 0:  // the stage's treatment tool
      if (step == 0) {
        enable_tool(step, true);
        show(stage_layer, true);
      } else {
        show(stage_layer, true);
        // Clears the drops the previous stage's wipe switched on. Step 0 has no wipe before it and
        // leaves them as the scene set them.
        enableDrops(false);
        enable_tool(step, true);
      }
      break;
    case 1:  // the rinse
      enable_tool(step, true);
      break;
    default:  // the wipe
      // The layer goes as the wipe begins, leaving the drops to be wiped off the face. Only the
      // tray's DragScript is switched on for this step, not a ScratchTool.
      show(stage_layer, false);
      enable_tool(step, false);
      enableDrops(true);
      break;
  }
}

void BottomBar::prepare_layer(int stage, bool now) {
  if (eng::Node* n = layer(stage))
    if (auto* l = n->get_component<eng::ScratchLayer>()) {
      if (now) l->build_now();
      else l->prepare(this);
    }
}

void BottomBar::enableDrops(bool val) {
  if (!Drops) return;
  for (const auto& drop : Drops->children()) {
    if (val) {
      // The same drops serve every stage, so each returns at full opacity whatever colour it was
      // left with.
      if (auto* img = drop->get_component<eng::Image>()) img->set_color({1, 1, 1, 1});
      drop->set_active(true);
    } else {
      drop->set_active(false);
    }
  }
}

void BottomBar::StopAnim() {
  for (const auto& hint : ToolsAnim)
    if (hint) hint->set_enabled(false);
}

void BottomBar::BoardAnim(bool isIn) {
  if (Board) Board->set_trigger(isIn ? "In" : "Out");
}

void BottomBar::show_board() {
  if (Board) Board->node().set_active(true);
}

void BottomBar::Next(bool isBoard) { start_routine(NextButtonOn(isBoard)); }

// With a tick, the button comes after 1.5 + 2 + 1 seconds and a frame; without one, after a single
// frame.
eng::Routine BottomBar::NextButtonOn(bool val) {
  if (val) {
    show_board();
    co_await eng::Seconds(1.5);
    // check stays on this entry until the board is sent out, so the next tick must be asked for
    // after that to land on the next entry.
    if (eng::Node* mark = at(tick, check)) {
      mark->set_active(true);
      spa_sound::cue(*this, kStepCue, true);
      if (eng::Node* sparkle = mark->child(0)) play(sparkle->get_component<eng::ParticleEffect>());
    }
    co_await eng::Seconds(2);
    BoardAnim(false);
    // Moves on even when the list has no mark at this place, which keeps the count in step with
    // the finished stages.
    ++check;
    co_await eng::Seconds(1);
    co_await eng::NextFrame();
  } else {
    co_await eng::NextFrame();
  }
  // Read after the waits, so it tests the step current at that moment. Step 11 still gets the
  // button, as one more step, the fade, follows it.
  if (current_Tool <= kLastToolStep) show(Next_Button, true);
}

void BottomBar::PlaySound() { spa_sound::cue(*this, kClickCue, true); }

void BottomBar::reflect(eng::TypeBuilder<BottomBar>& t) {
  t.field("Cleaner", &BottomBar::Cleaner)
      .field("Scrub", &BottomBar::Scrub)
      .field("Mask", &BottomBar::Mask)
      .field("Shinner", &BottomBar::Shinner)
      .field("Drops", &BottomBar::Drops)
      .field("part", &BottomBar::part)
      .field("Tools", &BottomBar::Tools)
      .field("Slider", &BottomBar::Slider)
      .field("Next_Button", &BottomBar::Next_Button)
      .field("Fade", &BottomBar::Fade)
      .field("FadePart", &BottomBar::FadePart)
      .field("Board", &BottomBar::Board)
      .field("tick", &BottomBar::tick)
      .field("ToolsAnim", &BottomBar::ToolsAnim)
      .field("current_Tool", &BottomBar::current_Tool)
      .state("check", &BottomBar::check)
      .method("EnableItems", &BottomBar::EnableItems)
      .method("Next", &BottomBar::Next)
      .method("NextButtonOn", &BottomBar::NextButtonOn)
      .method("StartGame", &BottomBar::StartGame)
      .method("BoardAnim", &BottomBar::BoardAnim)
      .method("enableDrops", &BottomBar::enableDrops)
      .method("StopAnim", &BottomBar::StopAnim)
      .method("PlaySound", &BottomBar::PlaySound);
}

}  // namespace salon
