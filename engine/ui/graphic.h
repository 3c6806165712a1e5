// Graphic: a component that draws something and may take pointer hits (images, texts,
// particle effects, erasable layers). The world draws graphics in order: by the sort order of
// their canvas (or their own, outside canvases), then in scene order; the last drawn is on top
// and gets the pointer first.
#pragma once
#include "engine/tree/component.h"
#include "engine/tree/reflect.h"
#include "engine/core/math.h"

namespace eng {

class Renderer;
class Camera;
class Button;
class PointerHitGroup;
class ClipRect;

struct DrawContext {
  Renderer& renderer;
  Camera& camera;
  Vec2i screen;
  World& world;
  // World point to screen pixels (the camera's mapping, read once per frame by prepare()).
  Vec2 to_screen(Vec2 world_point) const {
    if (!prepared) return camera_to_screen(world_point);
    return {(world_point.x - centre.x) / world_per_pixel + half.x, (world_point.y - centre.y) / world_per_pixel + half.y};
  }
  // Reads the camera's place and scale: a draw then maps points without asking the camera.
  void prepare();

  bool prepared = false;
  Vec2 centre{}, half{};
  float world_per_pixel = 0;

 private:
  Vec2 camera_to_screen(Vec2 world_point) const;
};

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycast_target = true;
  int sorting_order = 0;  // used for graphics outside a canvas

  Color get_color() const { return color; }
  void set_color(Color c) { color = c; }
  // Colour with its button's tint and the alpha of the pointer-hit groups above it applied.
  Color effective_color() const;
  // Whether a pointer-hit group at or above its node lets no hits through.
  bool hits_blocked() const;
  virtual void draw(DrawContext& ctx) = 0;
  // Whether the world point hits this graphic (default: inside its node's rectangle).
  virtual bool hit(Vec2 world_point) const;

  static void reflect(TypeBuilder<Graphic>& t);

 private:
  friend class SceneView;  // fills the walk's findings (scene_view.cpp)
  friend const ClipRect* clip_rect_of(const Graphic&);
  bool cache_current() const;
  // Found by the world's walk and carried down it: the nearest hit group at or above the
  // node, and the node's button. Current while cache_version_ is the structure version.
  const PointerHitGroup* group_ = nullptr;
  const Button* button_ = nullptr;
  unsigned long long cache_version_ = 0;
  // The clip rect above, as last looked up (clip_rect.h), and the tree's version then.
  mutable const ClipRect* clip_ = nullptr;
  mutable unsigned long long clip_version_ = 0;
};

}  // namespace eng
