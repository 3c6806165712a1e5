// Button: a clickable node. A click (down and up on it without a drag) calls its click
// event while it is interactable and every pointer-hit group above it lets it. The graphic
// on its node is drawn tinted while pressed and greyed while not interactable (the tint is
// applied at draw time; the graphic's own colour is never changed).
#pragma once
#include "engine/tree/event.h"
#include "engine/tree/reflect.h"
#include "engine/ui/graphic.h"

namespace eng {

class Button : public Component {
  ENG_COMPONENT(Button)
 public:
  bool interactable = true;
  Event on_click_event;  // "on_click" in scene files
  Color normal_tint{1, 1, 1, 1};
  Color pressed_tint{0.82f, 0.82f, 0.82f, 1};
  Color disabled_tint{0.6f, 0.6f, 0.6f, 0.7f};

  // Interactable and allowed by every pointer-hit group above.
  bool is_interactable() const;
  // Runs the click handlers as a click would (used by scripts and keyboard).
  void press();
  unsigned pointer_events() const override { return pointer::Down | pointer::Up | pointer::Click; }
  void on_pointer_down(const PointerEvent&) override;
  void on_pointer_up(const PointerEvent&) override;
  void on_click(const PointerEvent&) override;
  Color tint() const;  // the tint for its current state
  static void reflect(TypeBuilder<Button>& t);

 private:
  bool pressed_ = false;
};

}  // namespace eng
