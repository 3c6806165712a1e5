// The drag the erasable layer's benches share: a 1024 x 1024 layer (opaque, or shaped like
// a game layer), the path of 60 px moves, and the texture the changed bands are copied into.
// One frame is what the mask component does: one move, measure(), the upload.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/mask/scratch_surface.h"

namespace mask_drag {

constexpr int kSize = 1024;

eng::ScratchSurface make_layer(float radius) {
  return eng::ScratchSurface(kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4, 255), radius);
}

// A picture shaped like a game layer: an opaque disc with a soft rim (faint pixels that do
// not count), transparent outside.
eng::ScratchSurface make_shaped_layer(float radius) {
  std::vector<uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4, 255);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float d = std::hypot(x + 0.5f - kSize / 2.0f, y + 0.5f - kSize / 2.0f);
      float a = std::clamp((500.0f - d) / 12.0f, 0.0f, 1.0f) * 255.0f;
      rgba[(static_cast<size_t>(y) * kSize + x) * 4 + 3] = static_cast<uint8_t>(a + 0.5f);
    }
  return eng::ScratchSurface(kSize, kSize, rgba, radius);
}

void flip_mode(eng::ScratchSurface& s) {
  s.set_mode(s.mode() == eng::ScratchMode::erase ? eng::ScratchMode::restore : eng::ScratchMode::erase);
}

// The texture a driver would hold. Every frame copies in what the layer uploads: the bands
// of changed rows, each as wide as its rows' changed spans.
struct Upload {
  std::vector<uint8_t> texture = std::vector<uint8_t>(static_cast<size_t>(kSize) * kSize * 4);
  std::vector<eng::RectI> bands;
  int64_t pixels = 0;  // uploaded so far
  void copy(eng::ScratchSurface& s) {
    s.take_dirty_bands(bands);
    if (bands.empty()) return;
    const uint8_t* src = s.pixels();
    for (const eng::RectI& r : bands) {
      pixels += static_cast<int64_t>(r.w) * r.h;
      for (int y = r.y; y < r.y + r.h; ++y) {
        const size_t at = (static_cast<size_t>(y) * kSize + r.x) * 4;
        std::memcpy(&texture[at], src + at, static_cast<size_t>(r.w) * 4);
      }
    }
  }
};

// The path of the drags: 60 px moves across the layer, rows 80 px apart; each pass over the
// layer flips the mode and starts a new stroke, so the brush keeps working.
struct Snake {
  static constexpr float kStep = 60, kRowGap = 80;
  float row_gap = kRowGap;
  float x = 0, y = 40, dir = 1;
  eng::Vec2 at() const { return {x, y}; }
  template <class Surface>
  void next(Surface& s) {
    x += dir * kStep;
    if (x < 0 || x > kSize) {
      x -= dir * kStep;
      dir = -dir;
      y += row_gap;
      if (y > kSize) {
        y = 40;
        flip_mode(s);
        s.begin_stroke();
      }
    }
  }
};

// A drag over the layer at `radius` (before the erase scale of 0.9), frame by frame.
struct Drag {
  eng::ScratchSurface s;
  Upload upload;
  Snake snake;
  // `row_gap`: how far apart the passes of the drag lie (less than the brush is wide: each
  // pass goes over part of the one before, as a finger rubbing one spot does).
  Drag(float radius, bool shaped, float row_gap = Snake::kRowGap)
      : s(shaped ? make_shaped_layer(radius) : make_layer(radius)) {
    snake.row_gap = row_gap;
    s.set_brush_scale(0.9f);
    s.begin_stroke();
    s.stroke_to(snake.at());
  }
  float frame() {
    snake.next(s);
    s.stroke_to(snake.at());
    s.measure();
    const float progress = s.progress();
    upload.copy(s);
    return progress;
  }
};

}  // namespace mask_drag
