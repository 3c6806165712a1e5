// SdlWindow: window and renderer creation, and events turned into one pointer stream.
#include "platform/sdl/sdl_window.h"

#include <spdlog/spdlog.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/sdl/sdl_renderer.h"

namespace eng {

// Opens a desktop or browser window with an SDL renderer and turns SDL events into Down, Move, Up
// and Scroll pointers in logical screen pixels. open() tries each stage in turn and gives null
// with a reason if one fails; after that pump() drains the event queue and passes each event to
// State::handle, which updates the flags here and appends to the caller's list. Positions go
// through the SdlRenderer given to pump(), since it knows the letterbox. Mouse and finger state is
// kept between calls so that a press can be ended when the window pauses.
struct SdlWindow::State {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // True only if open() started the video subsystem itself; the destructor then stops it, and
  // otherwise leaves it running for whoever did.
  bool own_video = false;
  bool vsync = false;
  bool quit = false;
  bool shown = true, minimized = false, focused = true, background = false;
  bool redraw = false;
  bool mouse_down = false;
  // Last reported mouse position in logical pixels, kept so that release_all can send an Up
  // without a mouse event to read it from.
  Vec2 mouse_pos{};
  struct Finger {
    // Small number given out by free_finger_id and sent to the caller; SDL's own finger id is only
    // the map key.
    int id;
    Vec2 pos;
  };
  std::map<SDL_FingerID, Finger> fingers;

  // One reason is enough to pause. They are separate flags because they end separately: a restored
  // window that still lacks focus stays paused.
  bool paused() const { return !shown || minimized || !focused || background; }
  Vec2 window_to_screen(const SdlRenderer& mapping, float x, float y) const;
  Vec2 finger_to_screen(const SdlRenderer& mapping, float nx, float ny) const;
  int free_finger_id() const;
  void release_all(std::vector<WindowPointer>& out);
  void handle(const SDL_Event& e, const SdlRenderer& mapping, std::vector<WindowPointer>& out);
};

SdlWindow::SdlWindow() : s_(std::make_unique<State>()) {}

// The renderer draws into the window, so it goes first, and the video subsystem last. Each step
// checks what exists because open() also drops half-built windows through here.
SdlWindow::~SdlWindow() {
  if (s_->renderer) SDL_DestroyRenderer(s_->renderer);
  if (s_->window) SDL_DestroyWindow(s_->window);
  if (s_->own_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The match is exact and case-sensitive; on an unknown name out keeps its value and the result is
// false.
bool parse_renderer_choice(std::string_view text, RendererChoice& out) {
  static constexpr std::pair<std::string_view, RendererChoice> names[] = {{"auto", RendererChoice::automatic},
                                                                         {"opengl", RendererChoice::opengl},
                                                                         {"opengles2", RendererChoice::opengles2},
                                                                         {"software", RendererChoice::software}};
  for (const auto& [name, choice] : names)
    if (text == name) {
      out = choice;
      return true;
    }
  return false;
}

bool graphics_device_present() {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
  // Mesa's drivers reach a GPU through a DRI node, NVIDIA's own through /dev/nvidia0;
  // without either, GL is a software rasterizer.
  std::error_code ec;
  if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
  // A missing or unreadable /dev/dri sets ec instead of throwing, the loop ends and the answer is
  // false.
  for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Matches by prefix, so renderD128 and card0 both count, whatever their number.
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return false;
#else
  // No probe on other platforms: a device is assumed, so the automatic choice goes on to ask for
  // an accelerated renderer.
  return true;
#endif
}

namespace {
const char* choice_driver(RendererChoice choice) {
  switch (choice) {
    case RendererChoice::opengl: return "opengl";
    case RendererChoice::opengles2: return "opengles2";
    case RendererChoice::software: return "software";
    case RendererChoice::automatic: break;
  }
  // Null for automatic tells open() to leave SDL's driver hint as it is.
  return nullptr;
}
}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(Vec2i logical, const std::string& title, std::string& why,
                                           RendererChoice choice) {
  // One pointer stream: touches come as finger events only, the mouse as mouse events only.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // With no display named and no driver asked for there is nothing to try; SDL would only
  // probe every driver (and the Wayland library prints its own complaint on the way).
#ifndef __EMSCRIPTEN__
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
    why = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
#endif
  // From here on an early return destroys w, and the destructor undoes whatever was already set
  // up.
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  State& s = *w->s_;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      why = std::string("no display to open a window on (") + SDL_GetError() + ")";
      return nullptr;
    }
    s.own_video = true;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // These drivers start successfully but show nothing on a display, so they are refused as if
  // there were none.
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
    why = std::string("no display to open a window on (SDL video driver \"") + driver + "\")";
    return nullptr;
  }

  // Most of the usable desktop height, keeping the logical aspect.
  SDL_Rect usable{0, 0, 0, 0};
  // Used when the display's bounds cannot be read; usable then keeps its zero width, which also
  // skips the width limit below.
  int height = 960;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0)
    height = std::max(320, static_cast<int>(usable.h * 0.92f));
  // For a 1080 x 1920 logical size on a desktop with 1080 usable rows, height is 993 (993.6 cut)
  // and width 558.
  int width = static_cast<int>(height * logical.x / static_cast<float>(logical.y));
  // On a narrow desktop the width decides instead: 500 usable columns give 500 x 888 for 1080 x
  // 1920.
  if (usable.w > 0 && width > usable.w) {
    width = usable.w;
    height = static_cast<int>(width * logical.y / static_cast<float>(logical.x));
  }
#ifdef __EMSCRIPTEN__
  // The page sizes the canvas (it fills the browser's window); the window starts at that size.
  double css_w = 0, css_h = 0;
  if (emscripten_get_element_css_size("#canvas", &css_w, &css_h) == EMSCRIPTEN_RESULT_SUCCESS && css_w >= 1 &&
      css_h >= 1) {
    width = static_cast<int>(css_w);
    height = static_cast<int>(css_h);
  }
#endif
  // The renderers draw in 2D and never test depth, but SDL asks GL for a depth buffer by
  // default (16 bits or more): the window's GL surface then has one as large as the window
  // (32 bits a pixel with Mesa's software GL, 7.6 MB at 1035 x 1840; on a GPU, in its memory).
  // None is asked for.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  // GL attributes are read when the window's surface is made, so both must be set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!s.window) {
    why = std::string("cannot open a window (") + SDL_GetError() + ")";
    return nullptr;
  }
  // By default a machine without a graphics device draws in software (see the header).
  bool no_device = false;
  if (choice == RendererChoice::automatic) {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // A driver already named through the hint, which SDL also reads from the environment, counts
    // as a decision, and the device check is then skipped.
    no_device = (!asked || !*asked) && !graphics_device_present();
    if (no_device) choice = RendererChoice::software;
  }
  const bool software = choice == RendererChoice::software;
  // SDL looks at this hint while creating the renderer, so it has to be set before the calls
  // below.
  if (const char* name = choice_driver(choice)) SDL_SetHint(SDL_HINT_RENDER_DRIVER, name);
  if (software) {
    // Straight into the window's own buffer: SDL would otherwise put a GL texture under it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  } else {
    s.renderer = SDL_CreateRenderer(s.window, -1,
                                    SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  }
  if (!s.renderer) {
    spdlog::warn("window: no accelerated renderer ({}); drawing in software", SDL_GetError());
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!s.renderer) {
    why = std::string("cannot draw in the window (") + SDL_GetError() + ")";
    return nullptr;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(s.renderer, &info) == 0) {
    // A software renderer's present never waits for the display, whatever its flags say.
    s.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    spdlog::info("window: {}x{} on \"{}\" with the {} renderer{}{}", width, height, driver ? driver : "?",
                 info.name, s.vsync ? ", vsync" : "", no_device ? " (no graphics device)" : "");
  }
  const Uint32 flags = SDL_GetWindowFlags(s.window);
  // The starting state is read from the window itself; later changes arrive as events in handle().
  // Focus is not read here and counts as held until a loss is reported.
  s.minimized = (flags & SDL_WINDOW_MINIMIZED) != 0;
  s.shown = (flags & SDL_WINDOW_HIDDEN) == 0;
  return w;
}

SDL_Window* SdlWindow::window() const { return s_->window; }
SDL_Renderer* SdlWindow::renderer() const { return s_->renderer; }
bool SdlWindow::vsync() const { return s_->vsync; }
bool SdlWindow::quit() const { return s_->quit; }
bool SdlWindow::paused() const { return s_->paused(); }

// Reading clears the flag, so several expose or resize events between two calls lead to one
// redraw.
bool SdlWindow::take_redraw() {
  const bool r = s_->redraw;
  s_->redraw = false;
  return r;
}

// ---- coordinates ----------------------------------------------------------------------------

Vec2 SdlWindow::State::window_to_screen(const SdlRenderer& mapping, float x, float y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window, &ww, &wh);
  const Vec2i o = mapping.output_size();  // drawable pixels, not the frame texture's
  // Mouse events use window units, which differ from drawable pixels on a high-DPI display: in a
  // 540 x 960 window with a 1080 x 1920 output, x = 100 becomes 200. The max keeps a zero-sized
  // window from dividing by zero.
  return mapping.output_to_screen({x * o.x / std::max(ww, 1), y * o.y / std::max(wh, 1)});
}

Vec2 SdlWindow::State::finger_to_screen(const SdlRenderer& mapping, float nx, float ny) const {
  const Vec2i o = mapping.output_size();
  // Finger positions come as fractions of the window, so the output size alone scales them: 0.5
  // across 1080 pixels is 540.
  return mapping.output_to_screen({nx * o.x, ny * o.y});
}

// Gives the lowest number not in use, so ids stay small and are reused: with fingers 0 and 1 down,
// lifting 0 makes the next touch 0 again.
int SdlWindow::State::free_finger_id() const {
  for (int id = 0;; ++id) {
    bool taken = false;
    for (auto& [f, finger] : fingers) taken = taken || finger.id == id;
    if (!taken) return id;
  }
}

// Ends each open press at its last known position. The state is cleared too, so the real release,
// if it still arrives, finds nothing pressed and is dropped by handle().
void SdlWindow::State::release_all(std::vector<WindowPointer>& out) {
  if (mouse_down) out.push_back({WindowPointer::Kind::Up, 0, mouse_pos});
  mouse_down = false;
  for (auto& [f, finger] : fingers) out.push_back({WindowPointer::Kind::Up, finger.id, finger.pos});
  fingers.clear();
}

// ---- events ---------------------------------------------------------------------------------

void SdlWindow::pump(const SdlRenderer& mapping, std::vector<WindowPointer>& out, int wait_ms) {
  SDL_Event e;
  if (wait_ms > 0) {
    // Sleeps until an event comes or the time runs out; the one it returns is already off the
    // queue and must be handled here. With wait_ms at 0 or below, only waiting events are drained.
    if (!SDL_WaitEventTimeout(&e, wait_ms)) return;
    s_->handle(e, mapping, out);
  }
  while (SDL_PollEvent(&e)) s_->handle(e, mapping, out);
}

// With a null event SDL leaves what arrived in the queue, so the next pump() still sees it.
void SdlWindow::wait_for_event(int ms) { SDL_WaitEventTimeout(nullptr, ms); }

void SdlWindow::State::handle(const SDL_Event& e, const SdlRenderer& mapping, std::vector<WindowPointer>& out) {
  using Kind = WindowPointer::Kind;
  // Taken before the event changes any flag, so the end of the function can tell a new pause from
  // one already running.
  const bool was_paused = paused();
  switch (e.type) {
    case SDL_QUIT:
      quit = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      background = true;
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      background = false;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit = true; break;
        case SDL_WINDOWEVENT_HIDDEN: shown = false; break;
        case SDL_WINDOWEVENT_SHOWN: shown = true; redraw = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimized = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimized = false; redraw = true; break;
#ifndef __EMSCRIPTEN__
        // Left out in the browser build, where losing focus therefore does not pause.
        case SDL_WINDOWEVENT_FOCUS_LOST: focused = false; break;
#endif
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused = true; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: redraw = true; break;
        default: break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || paused()) break;
      mouse_down = true;
      mouse_pos = window_to_screen(mapping, e.button.x, e.button.y);
      out.push_back({Kind::Down, 0, mouse_pos});
      break;
    case SDL_MOUSEMOTION:
      // Motion counts only during a press, so hovering is not reported.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down) break;
      mouse_pos = window_to_screen(mapping, e.motion.x, e.motion.y);
      out.push_back({Kind::Move, 0, mouse_pos});
      break;
    case SDL_MOUSEBUTTONUP:
      // An Up without a matching Down is ignored, as when the press began while paused or was
      // already ended by release_all.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_down) break;
      mouse_down = false;
      mouse_pos = window_to_screen(mapping, e.button.x, e.button.y);
      out.push_back({Kind::Up, 0, mouse_pos});
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID || paused()) break;
#if SDL_VERSION_ATLEAST(2, 0, 18)
      // The precise values keep fractions of a notch, which smooth wheels and touchpads send;
      // older SDL has whole steps only.
      Vec2 turn{e.wheel.preciseX, e.wheel.preciseY};
#else
      Vec2 turn{static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)};
#endif
      // A flipped wheel reports its direction reversed; negating makes a turn of -1 read as 1, the
      // same sense as a normal wheel.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turn = turn * -1.0f;
      if (turn.x == 0 && turn.y == 0) break;
      // The wheel scrolls what is under the pointer, which need not be pressed.
      int mx = 0, my = 0;
      // The position is asked for here because mouse_pos is updated only by presses and drags and
      // may be old.
      SDL_GetMouseState(&mx, &my);
      out.push_back({Kind::Scroll, 0, window_to_screen(mapping, static_cast<float>(mx), static_cast<float>(my)), turn});
      break;
    }
    case SDL_FINGERDOWN: {
      if (paused()) break;
      // The id must be picked before the finger enters the map, where its own entry would count as
      // taken.
      const Finger f{free_finger_id(), finger_to_screen(mapping, e.tfinger.x, e.tfinger.y)};
      fingers[e.tfinger.fingerId] = f;
      out.push_back({Kind::Down, f.id, f.pos});
      break;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      auto it = fingers.find(e.tfinger.fingerId);
      // A finger that went down while paused, or was released by a pause, is not in the map; the
      // rest of its touch is ignored.
      if (it == fingers.end()) break;
      it->second.pos = finger_to_screen(mapping, e.tfinger.x, e.tfinger.y);
      out.push_back({e.type == SDL_FINGERUP ? Kind::Up : Kind::Move, it->second.id, it->second.pos});
      // Erased only after the Up is queued, since that entry supplies the id and position; its id
      // is then free again.
      if (e.type == SDL_FINGERUP) fingers.erase(it);
      break;
    }
    default:
      break;
  }
  // Runs only on the step into a pause, whichever event caused it. A button held while the window
  // loses focus gets its Up here, so the caller is not left with a stuck press.
  if (!was_paused && paused()) release_all(out);
}

}  // namespace eng
