// Registers the engine's own component types with reflection.
#include "engine/tree/reflect.h"
#include "engine/mask/scratch_layer.h"
#include "engine/physics/collider.h"
#include "engine/tween/named_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/hit_group.h"
#include "engine/ui/image.h"
#include "engine/ui/screen_anchor.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"

namespace eng {

// Adds the engine's component types to the registry passed in. Nine are added here by name; the
// tween, UI and mask types come through their modules' own functions, so a new mask type belongs
// in register_mask_types.
void register_engine_types(Registry& r) {
  r.add<Camera>();
  r.add<Canvas>();
  r.add<Image>();
  r.add<Text>();
  r.add<Button>();
  r.add<PointerHitGroup>();
  r.add<ScreenAnchor>();
  r.add<CircleCollider2D>();
  r.add<BoxCollider2D>();
  register_tween_types(r);
  register_ui_types(r);
  register_mask_types(r);
}

}  // namespace eng
