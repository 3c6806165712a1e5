// SdlWindow: the game's desktop window and its event pump.
//
// What it does
//  [x] Starts SDL's video part and opens a resizable, high-DPI aware window whose first size
//      keeps the logical aspect (9:16) and fills most of the desktop's usable height, with
//      an accelerated renderer (vsync when offered; software when nothing else works).
//  [x] The renderer is chosen (`RendererChoice`): by default a machine with no graphics
//      device (Linux without /dev/dri or /dev/nvidia0, where GL could only be a software
//      rasterizer) draws with SDL's software renderer straight into the window's X11 or
//      Wayland buffer. That opens in about 1 ms where a software GL context takes 70-120 ms,
//      draws the game's frames as fast, and leaves out the GL stack's memory. An
//      SDL_RENDER_DRIVER asked for in the environment is left to SDL.
//  [x] No display (neither DISPLAY nor WAYLAND_DISPLAY set and no SDL_VIDEODRIVER asked for,
//      or SDL finds only its dummy and offscreen drivers): open() says so through `why` and
//      returns null.
//  [x] One pointer stream from mouse and touch: mouse events SDL made from touches
//      (which == SDL_TOUCH_MOUSEID) are dropped, finger events are used instead. The left
//      button is pointer 0; each finger takes the lowest free id, so the first touch is 0.
//      Positions are logical screen pixels, origin bottom-left (through the renderer's
//      letterbox mapping); mouse moves are reported only while the button is down.
//  [x] Pause: hidden, minimized, unfocused or sent to the background, the window is paused
//      (the app stops stepping frames and pauses audio); pointers held at that moment are
//      released where they were, so no press stays stuck.
//  [x] Reports quit (window closed, SDL_QUIT) and when the window needs showing again.
//  [x] In a web browser the window is the page's canvas, sized by the page; a page that loses
//      the keyboard focus keeps playing (only a hidden page pauses).
//  [ ] No keyboard, text input, gamepad or mouse wheel: the game is played by touch.
//  [ ] No right or middle button, no hover.
#pragma once
#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class SdlRenderer;

struct WindowPointer {
  enum class Kind { Down, Move, Up, Scroll };
  Kind kind;
  int id;
  Vec2 pos;      // logical screen pixels, origin bottom-left
  Vec2 scroll{};  // Scroll: wheel notches, x to the right, y away from the player
};

// Which of SDL's renderers draws the window.
enum class RendererChoice { automatic, opengl, opengles2, software };

// Reads "auto", "opengl", "opengles2" or "software"; false for anything else.
bool parse_renderer_choice(std::string_view text, RendererChoice& out);

// Whether this machine shows a graphics device that a GL driver could use.
bool graphics_device_present();

class SdlWindow {
 public:
  // Null when there is no display or the window cannot be made; why says which.
  static std::unique_ptr<SdlWindow> open(Vec2i logical_size, const std::string& title, std::string& why,
                                         RendererChoice choice = RendererChoice::automatic);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  SDL_Window* window() const;
  SDL_Renderer* renderer() const;
  bool vsync() const;  // presents wait for the display

  // Handles every pending event, waiting up to wait_ms for the first one (0: no wait).
  // Pointer events are appended to out, mapped through the renderer.
  void pump(const SdlRenderer& mapping, std::vector<WindowPointer>& out, int wait_ms = 0);
  // Waits up to ms for an event to arrive, leaving it for the next pump (between frames).
  void wait_for_event(int ms);
  bool quit() const;
  bool paused() const;
  // True once after the window was exposed or resized: the last frame should be shown again.
  bool take_redraw();

 private:
  SdlWindow();
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace eng
