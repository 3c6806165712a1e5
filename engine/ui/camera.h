// Camera: orthographic view centred on its node. orthographic_size is half the view height
// in world units. Screen pixels have their origin at the bottom-left.
#pragma once
#include "engine/tree/component.h"
#include "engine/tree/reflect.h"

namespace eng {

class Camera : public Component {
  ENG_COMPONENT(Camera)
 public:
  float orthographic_size = 5;
  Color background{0.1f, 0.08f, 0.12f, 1};

  Vec3 screen_to_world(Vec3 screen_point_with_depth) const;  // z: depth in front, ignored
  Vec2 world_to_screen(Vec2 world_point) const;
  float world_per_pixel() const;  // world units per screen pixel
  static void reflect(TypeBuilder<Camera>& t);
};

}  // namespace eng
