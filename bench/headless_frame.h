// The real drawing set-up for the benches that draw: the built assets and the SDL renderer on
// the headless software frame of a 1080 x 1920 screen.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>

#include "platform/headless/headless_video.h"
#include "platform/sdl/sdl_renderer.h"

namespace bench {

constexpr eng::Vec2i kScreen{1080, 1920};

// The built assets: bench programs live in <build>/bench, the assets in <build>/assets.
inline std::filesystem::path assets() {
  char* base = SDL_GetBasePath();
  std::filesystem::path p = base ? std::filesystem::path(base) / ".." / "assets" : "assets";
  SDL_free(base);
  return p;
}

// The headless software frame and the SdlRenderer drawing into it every frame.
struct HeadlessFrame {
  std::unique_ptr<eng::HeadlessVideo> video;
  std::unique_ptr<eng::SdlRenderer> renderer;
  HeadlessFrame() {
    eng::use_headless_drivers();
    video = eng::HeadlessVideo::open(kScreen);
    renderer = std::make_unique<eng::SdlRenderer>(video->renderer(), assets(), kScreen, eng::SdlRenderer::Target::Output);
    renderer->fill_directly_into(video->surface());
  }
};

}  // namespace bench
