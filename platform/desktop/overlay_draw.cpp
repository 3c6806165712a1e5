// The desktop overlays' white texture and painter.
#include "platform/desktop/overlay_draw.h"

#include <algorithm>

namespace eng {

// Gives the desktop overlays a white texel to tint into filled boxes, and a painter that cuts
// quads to a clip box before handing them to the renderer. Texts are passed on uncut.
TextureId make_white_texture(Renderer& renderer) {
  const TextureId white = renderer.create_texture(1, 1);
  const uint8_t rgba[4] = {255, 255, 255, 255};
  if (white) renderer.update_texture(white, {0, 0, 1, 1}, rgba, 4);
  return white;
}

void OverlayPainter::image(TextureId tex, const OverlayBox& box, const OverlayBox& clip, Color color) {
  if (box.w <= 0 || box.h <= 0 || !box.overlaps(clip)) return;
  const float x0 = std::max(box.x, clip.x), x1 = std::min(box.right(), clip.right());
  const float y0 = std::max(box.y, clip.y), y1 = std::min(box.top(), clip.top());
  // Texture coordinates are cut by the same fractions as the box: a box 100 wide clipped to its x
  // from 25 to 100 shows u from 0.25 to 1.
  const float u0 = (x0 - box.x) / box.w, u1 = (x1 - box.x) / box.w;
  // v runs down the picture while y runs up the screen, hence the 1 minus.
  const float v_bottom = 1 - (y0 - box.y) / box.h, v_top = 1 - (y1 - box.y) / box.h;
  const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  const Vec2 uv[4] = {{u0, v_bottom}, {u1, v_bottom}, {u1, v_top}, {u0, v_top}};
  r_.draw_quad(tex, corners, uv, color);
}

void OverlayPainter::text(const OverlayBox& box, std::string_view text, float px, Color color, bool bold) {
  TextDraw draw;
  draw.text = text;
  draw.font_px = px;
  draw.color = color;
  draw.bold = bold;
  draw.corners[0] = {box.x, box.y};
  draw.corners[1] = {box.right(), box.y};
  draw.corners[2] = {box.right(), box.top()};
  draw.corners[3] = {box.x, box.top()};
  r_.draw_text(draw);
}

}  // namespace eng
