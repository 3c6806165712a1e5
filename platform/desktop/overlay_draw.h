// What the desktop overlays (the advertisement panel, the picture picker) draw with: their
// box type, a white texture for filled boxes, and a painter of filled boxes, pictures and
// texts through the engine renderer.
#pragma once
#include <string_view>

#include "engine/core/math.h"
#include "engine/services/services.h"

namespace eng {

// A box on screen, in pixels with the origin at the bottom-left.
struct OverlayBox {
  float x = 0, y = 0, w = 0, h = 0;
  float right() const { return x + w; }
  float top() const { return y + h; }
  bool contains(Vec2 p) const { return p.x >= x && p.x <= right() && p.y >= y && p.y <= top(); }
  bool overlaps(const OverlayBox& b) const { return x < b.right() && b.x < right() && y < b.top() && b.y < top(); }
  bool inside(const OverlayBox& b) const { return x >= b.x && y >= b.y && right() <= b.right() && top() <= b.top(); }
};

// A 1 x 1 white texture made on `renderer` (0 when it cannot be made).
TextureId make_white_texture(Renderer& renderer);

// Draws boxes and texts, cutting pictures at a clip box (the renderer has no clipping).
class OverlayPainter {
 public:
  // white: a texture from make_white_texture, used for the filled boxes.
  OverlayPainter(Renderer& renderer, TextureId white) : r_(renderer), white_(white) {}

  void fill(const OverlayBox& box, Color color) { image(white_, box, box, color); }
  void fill(const OverlayBox& box, const OverlayBox& clip, Color color) { image(white_, box, clip, color); }
  // The part of `tex` drawn over `box` that falls inside `clip`.
  void image(TextureId tex, const OverlayBox& box, const OverlayBox& clip, Color color);
  // A text centred in `box`.
  void text(const OverlayBox& box, std::string_view text, float px, Color color, bool bold = false);

 private:
  Renderer& r_;
  TextureId white_;
};

}  // namespace eng
