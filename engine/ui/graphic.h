// Graphic: a component that draws something and may take pointer hits (images, texts,
// particle effects, erasable layers). The world draws graphics in order: by the sort order of
// their canvas (or their own, outside canvases), then in scene order; the last drawn is on top
// and gets the pointer first.
#pragma once
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/math.h"

namespace eng {

class Renderer;
class Camera;

struct DrawContext {
  Renderer& renderer;
  Camera& camera;
  Vec2i screen;
  World& world;
  // World point to screen pixels.
  Vec2 to_screen(Vec2 world_point) const;
};

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycast_target = true;
  int sorting_order = 0;  // used for graphics outside a canvas

  Color get_color() const { return color; }
  void set_color(Color c) { color = c; }
  // Colour with the alpha of the pointer-hit groups above it applied.
  Color effective_color() const;
  virtual void draw(DrawContext& ctx) = 0;
  // Whether the world point hits this graphic (default: inside its node's rectangle).
  virtual bool hit(Vec2 world_point) const;

  static void reflect(TypeBuilder<Graphic>& t);
};

}  // namespace eng
