// The scratch-progress tools: drags, the progress check and what each tool does at its end.
#include "game/spa/scratch_tools.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "game/shell/scene_refs.h"
#include "game/spa/bottom_bar.h"
#include "game/spa/drag_script.h"
#include "game/spa/spa_sound.h"

namespace salon {

namespace {
// Drives five tools through one progress loop in ScratchTool, while each tool supplies its own
// setup and finish. Drags open and close the input, the sound and the slider; the loop in check
// runs on between them and alone decides when the work is done. It reads completion from the
// slider's fill image, which on_start must fetch before setup resets it.
constexpr int kRestore = 1;
constexpr int kErase = 0;

void reset_fill(const eng::Ref<eng::Image>& fill) {
  if (fill) fill->set_fill_amount(0);
}
}  // namespace

// ---- the shared design ------------------------------------------------------------------

void ScratchTool::on_start() {
  fill = fill_of(Slider);
  setup();
}

void ScratchTool::on_begin_drag(const eng::PointerEvent&) {
  spa_sound::tool(*this, tool_cue(), true);
  if (ScratchMask) ScratchMask->set_drag_point(Pos);
  // The flag keeps a single check running: later drags find it cleared and only reopen the input,
  // since the first routine is still watching the mask.
  if (isFirstDrag) {
    isFirstDrag = false;
    start_routine(check());
  }
  show(Slider, true);
  if (Scratch) Scratch->set_input(true);
}

void ScratchTool::on_end_drag(const eng::PointerEvent&) {
  if (Scratch) Scratch->new_stroke();
  spa_sound::tool(*this, tool_cue(), false);
  show(Slider, false);
  if (Scratch) Scratch->set_input(false);
}

eng::Routine ScratchTool::check() {
  for (;;) {
    // Runs before the fill is refreshed, so a tool's pass sees the value of the frame before.
    pass();
    if (fill && ScratchMask) fill->set_fill_amount(ScratchMask->progress());
    co_await eng::NextFrame();
    // The comparison is exact: a fill of 0.999 keeps the loop going. Both the fill image and the
    // mask are needed for the value to get there.
    if (fill && fill->fill_amount() == 1.0f) break;
  }
  // The finger may still be dragging when the work completes, so the sound is stopped here and
  // does not wait for on_end_drag.
  spa_sound::tool(*this, tool_cue(), false);
  co_await eng::Seconds(kFinishDelay);
  // Switching the DragScript off also puts the tool down and hides its hint, through its
  // on_disable.
  if (auto* drag = get_component<DragScript>()) drag->set_enabled(false);
  show(Slider, false);
  finish();
  set_enabled(false);
}

// ---- the five tools ---------------------------------------------------------------------

void Cleaner::setup() {
  // No mode is set here, unlike in the other four tools, so the mask keeps the one it already has.
  reset_fill(fill);
  world().log().info("Cleaner");
}

void Cleaner::finish() {
  if (Toolbar) Toolbar->EnableItems();
  // The dirt turns half transparent but its node stays active, which leaves something for WashOff
  // to fade during the rinse.
  if (Dirt) Dirt->set_color({1, 1, 1, 0.5f});
}

void Cleaner::reflect(eng::TypeBuilder<Cleaner>& t) {
  reflect_head(t);
  t.field("Pos", &Cleaner::Pos).field("Dirt", &Cleaner::Dirt);
  reflect_tail(t);
}

void Scrub::setup() {
  reset_fill(fill);
  if (ScratchMask) ScratchMask->set_mode(kRestore);
}

void Scrub::finish() {
  if (Toolbar) Toolbar->EnableItems();
  if (Dirt) Dirt->node().set_active(false);
}

void Scrub::reflect(eng::TypeBuilder<Scrub>& t) {
  reflect_head(t);
  t.field("Dirt", &Scrub::Dirt).field("Pos", &Scrub::Pos);
  reflect_tail(t);
}

void Mask::setup() {
  reset_fill(fill);
  if (ScratchMask) ScratchMask->set_mode(kRestore);
}

void Mask::finish() {
  if (Toolbar) Toolbar->EnableItems();
}

void Mask::reflect(eng::TypeBuilder<Mask>& t) {
  reflect_head(t);
  t.field("Pos", &Mask::Pos);
  reflect_tail(t);
}

void Shinner::setup() {
  reset_fill(fill);
  if (ScratchMask) ScratchMask->set_mode(kRestore);
}

// A line as the fill passes each tenth (and when it is full), not one a frame: a whole shine
// writes a dozen lines at most.
void Shinner::pass() {
  const float now = fill ? fill->fill_amount() : 0.0f;
  // The cast cuts off the fraction: 0.37 gives 3, and nothing more is logged until the fill
  // reaches 0.4. logged_ starts at -1 so that tenth 0 gets a line too.
  const int tenth = static_cast<int>(now * 10);
  if (tenth == logged_) return;
  logged_ = tenth;
  world().log().info(fmt::format("Shinner Enter {}", now));
}

void Shinner::finish() {
  if (Toolbar) Toolbar->EnableItems();
}

void Shinner::reflect(eng::TypeBuilder<Shinner>& t) {
  reflect_head(t);
  t.field("Pos", &Shinner::Pos);
  reflect_tail(t);
}

void Shower::setup() {
  // The one tool that sets the erase mode. The fill is not reset here; check overwrites it from
  // the mask on the first drag.
  if (ScratchMask) ScratchMask->set_mode(kErase);
}

void Shower::finish() {
  if (Scratch) Scratch->set_input(false);
  if (Toolbar) {
    // Only this tool moves the bar on by itself; the other four just call EnableItems.
    Toolbar->Next(false);
    Toolbar->EnableItems();
  }
}

void Shower::reflect(eng::TypeBuilder<Shower>& t) {
  reflect_head(t);
  t.field("Pos", &Shower::Pos);
  reflect_tail(t);
}

}  // namespace salon
