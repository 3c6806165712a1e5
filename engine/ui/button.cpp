// Button clicks and tints; text drawing.
#include "engine/ui/button.h"

#include "engine/tree/world.h"
#include "engine/ui/camera.h"
#include "engine/ui/hit_group.h"
#include "engine/ui/text.h"

namespace eng {

// Walks from the button's own node to the root, so a single enabled group with interactable off,
// at any height, turns the button off. A disabled group has no say.
bool Button::is_interactable() const {
  if (!interactable) return false;
  for (const Node* n = &node(); n; n = n->parent())
    if (auto* g = n->get_component<PointerHitGroup>(); g && g->enabled() && !g->interactable) return false;
  return true;
}

void Button::press() {
  // Clicks from on_click come through here too, so pointer, script and keyboard presses pass the
  // same two checks before the handlers run.
  if (is_active_and_enabled() && is_interactable()) on_click_event.invoke(world());
}

void Button::on_pointer_down(const PointerEvent&) { pressed_ = true; }
void Button::on_pointer_up(const PointerEvent&) { pressed_ = false; }
void Button::on_click(const PointerEvent&) { press(); }

Color Button::tint() const {
  // Tested before pressed_, because on_pointer_down sets that flag even on a button that is not
  // interactable; the disabled tint therefore wins.
  if (!is_interactable()) return disabled_tint;
  return pressed_ ? pressed_tint : normal_tint;
}

void Button::reflect(TypeBuilder<Button>& t) {
  t.field("interactable", &Button::interactable)
      .field("on_click", &Button::on_click_event)
      .field("normal_tint", &Button::normal_tint)
      .field("pressed_tint", &Button::pressed_tint)
      .field("disabled_tint", &Button::disabled_tint)
      .method("press", &Button::press);
}

void Text::draw(DrawContext& ctx) {
  if (text.empty() || !node().has_rect()) return;
  Vec2 w[4];
  node().world_corners(w);
  TextDraw d;
  d.text = text;
  for (int i = 0; i < 4; ++i) d.corners[i] = ctx.to_screen(w[i]);
  // Font size in screen pixels: the node's units times its world scale, over the camera's.
  const float unit_to_world = node().lossy_scale().y;
  const float wpp = ctx.camera.world_per_pixel();
  // At equal scales the size carries over: font_size 40 with unit_to_world 0.005 and wpp 0.005
  // gives 40 pixels. A wpp of 0 (screen without height) would divide by zero, so the plain
  // font_size is used.
  d.font_px = wpp > 0 ? font_size * unit_to_world / wpp : font_size;
  d.color = effective_color();
  d.align_h = align_h;
  d.align_v = align_v;
  d.bold = bold;
  ctx.renderer.draw_text(d);
}

void Text::reflect(TypeBuilder<Text>& t) {
  t.base<Graphic>()
      .field("text", &Text::text)
      .field("font_size", &Text::font_size)
      .field("align_h", &Text::align_h)
      .field("align_v", &Text::align_v)
      .field("bold", &Text::bold);
}

}  // namespace eng
