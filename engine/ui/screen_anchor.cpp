// ScreenAnchor: edge anchors and background fill on canvases larger than the reference.
#include "engine/ui/screen_anchor.h"

#include <algorithm>

#include "engine/ui/canvas.h"

namespace eng {

// Shifts a node by its anchor's share of the difference between canvas and reference size, and can
// enlarge it to cover the canvas. on_awake() records the rest pose; place(), run there and on each
// update, starts from that pose, so repeated resizes do not add up.
void ScreenAnchor::on_awake() {
  rest_position_ = node().local_position();
  had_rect_ = node().has_rect();
  rest_size_ = had_rect_ ? node().rect().size : Vec2{};
  place();
}

void ScreenAnchor::place() {
  const Canvas* canvas = canvas_of(node());
  if (!canvas || !canvas->node().has_rect()) return;
  const Vec2 size = canvas->node().rect().size;
  if (size == placed_for_) return;
  placed_for_ = size;
  const Vec2 ref = canvas->reference_resolution;
  const Vec2 extra{size.x - ref.x, size.y - ref.y};
  // A canvas 120 units wider than the reference moves a node with anchor.x 0 by 60 to the left.
  node().set_local_position({rest_position_.x + (anchor.x - 0.5f) * extra.x,
                             rest_position_.y + (anchor.y - 0.5f) * extra.y, rest_position_.z});
  if (fill && had_rect_ && ref.x > 0 && ref.y > 0) {
    const float k = std::max({1.0f, size.x / ref.x, size.y / ref.y});
    node().set_size({rest_size_.x * k, rest_size_.y * k});
  }
}

void ScreenAnchor::reflect(TypeBuilder<ScreenAnchor>& t) {
  t.field("anchor", &ScreenAnchor::anchor).field("fill", &ScreenAnchor::fill);
}

}  // namespace eng
