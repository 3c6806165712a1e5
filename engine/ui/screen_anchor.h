// ScreenAnchor: keeps a node of a canvas where it belongs on screens of any shape. Scenes are
// laid out on the 1080 x 1920 reference rectangle; on a taller phone or a wider tablet the
// canvas is larger than that (see Canvas), and the anchor moves the node by the share of
// the extra room that its anchor names, so a tray stays on the bottom edge, a home button in
// the top-left corner and a face in the middle.
//
//   {"type": "ScreenAnchor", "anchor": [0.5, 0]}        the bottom edge
//   {"type": "ScreenAnchor", "anchor": [0, 1]}          the top-left corner
//   {"type": "ScreenAnchor", "fill": true}              a background: grows to cover the screen
//
// anchor: (0, 0) bottom-left .. (1, 1) top-right of the canvas; (0.5, 0.5) leaves the node
// where it was authored. fill: the node's rectangle grows, keeping its shape, until it
// covers the whole canvas (a background, cropped at the sides of the longer screen axis).
// The authored position and size are kept as the rest pose when the component first runs;
// the node is placed again whenever the canvas changes size.
#pragma once
#include "engine/tree/component.h"
#include "engine/tree/reflect.h"

namespace eng {

class ScreenAnchor : public Component {
  ENG_COMPONENT(ScreenAnchor)
 public:
  Vec2 anchor{0.5f, 0.5f};
  bool fill = false;

  void on_awake() override;
  void on_update() override { place(); }
  static void reflect(TypeBuilder<ScreenAnchor>& t);

 private:
  void place();
  Vec3 rest_position_{};
  Vec2 rest_size_{};
  bool had_rect_ = false;
  Vec2 placed_for_{-1, -1};  // the canvas size the node was last placed for
};

}  // namespace eng
