// The tissue's contact rule with the water drops.
#include "game/spa/tissue.h"

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/physics/collider.h"
#include "game/shell/cues.h"
#include "game/shell/scene_refs.h"
#include "game/spa/bottom_bar.h"
#include "game/spa/drag_script.h"
#include "game/spa/spa_sound.h"

namespace salon {

namespace {
// Turns trigger contacts into wiping: a drop that still shows loses some alpha and adds to the
// slider, and one that no longer shows is removed and counted. The count alone, not the slider,
// ends the step.
constexpr int kWipeCue = cue::Wipe;
}

void Tissue::on_awake() {
  fill = fill_of(Slider);
  show(Slider, true);
}

void Tissue::on_disable() { spa_sound::stop_single(*this); }

void Tissue::on_trigger_enter(eng::Collider2D& other) {
  eng::Node& drop = other.node();
  if (drop.name() != "Drop") return;
  auto* img = drop.get_component<eng::Image>();
  if (!img) return;
  const float a = img->get_color().a;
  if (a > 0) {
    // From alpha 1, six touches leave 0.10, the seventh uses that up and the eighth removes the
    // drop. Five such drops add 35 x 0.02595 to the fill, about 0.91.
    img->set_color({1, 1, 1, a - kFade});
    if (fill) fill->set_fill_amount(fill->fill_amount() + kFillPerFade);
    spa_sound::cue(*this, kWipeCue, true);
    return;
  }
  drop.set_active(false);
  if (++i != kDropsPerWipe) return;
  if (Drag) Drag->set_enabled(false);
  // Starts the count afresh, so a later wipe needs five drops again.
  i = 0;
  show(Slider, false);
  world().log().info("Enter");
  if (Bar) {
    Bar->EnableItems();
    Bar->Next(true);
  }
}

void Tissue::reflect(eng::TypeBuilder<Tissue>& t) {
  t.field("Bar", &Tissue::Bar).field("Slider", &Tissue::Slider).field("Drag", &Tissue::Drag).field("fill", &Tissue::fill).state("i", &Tissue::i);
}

}  // namespace salon
