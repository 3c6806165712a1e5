// Headless video: drivers for a run without devices, and a software renderer on a surface.
#include "platform/headless/headless_video.h"

#include <spdlog/spdlog.h>

#include <cstdlib>

namespace eng {

// Points SDL at its dummy drivers through the environment, replacing values already set, and pairs
// a memory surface with a software renderer that draws into it.
void use_headless_drivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

struct HeadlessVideo::State {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
};

HeadlessVideo::HeadlessVideo() : s_(std::make_unique<State>()) {}

HeadlessVideo::~HeadlessVideo() {
  // The renderer draws into the surface, so it goes first; either is null after a failed open().
  if (s_->renderer) SDL_DestroyRenderer(s_->renderer);
  if (s_->surface) SDL_FreeSurface(s_->surface);
}

std::unique_ptr<HeadlessVideo> HeadlessVideo::open(Vec2i size) {
  std::unique_ptr<HeadlessVideo> v(new HeadlessVideo());
  // Each pixel is one 32-bit integer, so a little-endian machine stores its bytes as B, G, R, A.
  v->s_->surface = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!v->s_->surface) {
    spdlog::error("headless: cannot make a {}x{} frame surface: {}", size.x, size.y, SDL_GetError());
    return nullptr;
  }
  v->s_->renderer = SDL_CreateSoftwareRenderer(v->s_->surface);
  if (!v->s_->renderer) {
    spdlog::error("headless: no software renderer: {}", SDL_GetError());
    // Dropping v here frees the surface already made.
    return nullptr;
  }
  return v;
}

// Both pointers stay owned by this object and die with it.
SDL_Renderer* HeadlessVideo::renderer() const { return s_->renderer; }
SDL_Surface* HeadlessVideo::surface() const { return s_->surface; }

}  // namespace eng
