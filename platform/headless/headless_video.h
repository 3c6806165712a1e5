// Headless video: an SDL software renderer drawing into a memory surface, so a run without a
// window draws the real frame (for screenshots and photos) with the same SdlRenderer.
//
// What it does
//  [x] use_headless_drivers(): sets SDL_VIDEODRIVER=dummy and SDL_AUDIODRIVER=dummy; call it
//      before SDL_Init so nothing tries to reach a display or a sound card.
//  [x] A surface of the given size (RGBA bytes) and a software renderer over it; the surface
//      keeps the last frame, so it can be read at any time (SdlRenderer::Target::Output, or
//      Target::Deferred to draw a frame only when it is read).
//  [ ] No window, no events: input comes from scripts and tests.
//  [ ] No vsync or acceleration: the software renderer is the only one that works here.
#pragma once
#include <SDL.h>

#include <memory>

#include "engine/core/math.h"

namespace eng {

void use_headless_drivers();

class HeadlessVideo {
 public:
  // Null when the surface or renderer cannot be made (logged).
  static std::unique_ptr<HeadlessVideo> open(Vec2i size);
  ~HeadlessVideo();
  HeadlessVideo(const HeadlessVideo&) = delete;
  HeadlessVideo& operator=(const HeadlessVideo&) = delete;

  SDL_Renderer* renderer() const;
  SDL_Surface* surface() const;

 private:
  HeadlessVideo();
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace eng
