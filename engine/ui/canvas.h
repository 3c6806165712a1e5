// Canvas: the root of an interface. Its children are laid out in reference pixels
// (1080 x 1920, portrait); the canvas scales them so that the reference rectangle fits the
// screen (from the height on screens 9:16 or wider, from the width on taller ones) and
// places them in front of its camera, so interface and world nodes share world positions.
// Its own rectangle is the whole screen in reference pixels: 1080 x 2400 on a 9:20 phone,
// 1440 x 1920 on a 3:4 tablet. ScreenAnchor moves nodes out to its edges.
#pragma once
#include "engine/tree/component.h"
#include "engine/tree/reflect.h"

namespace eng {

class Camera;

enum class CanvasMode { ScreenSpaceCamera = 0, World = 1 };

class Canvas : public Component {
  ENG_COMPONENT(Canvas)
 public:
  Vec2 reference_resolution{1080, 1920};
  int sort_order = 0;
  CanvasMode mode = CanvasMode::ScreenSpaceCamera;
  Ref<Camera> camera;  // empty: the world's main camera

  // Screen pixels per reference pixel.
  float scale_factor() const;
  // Places and scales the canvas node in front of its camera (run every frame by the world).
  void fit();
  void on_awake() override { fit(); }
  static void reflect(TypeBuilder<Canvas>& t);

 private:
  float scale_factor_ = 1;
};

// The nearest canvas at or above the node, or null.
Canvas* canvas_of(const Node& node);

}  // namespace eng
