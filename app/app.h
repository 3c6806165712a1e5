// App: one run of `salon`. Builds the services, the backend (a window, or a frame drawn in
// memory when headless), the registry and the world; loads the first scene of the index;
// steps frames until the window closes, the game quits or --frames is reached.
//
// Frame time: the real elapsed time in a window (clamped to 0.1 s, nothing while paused),
// a fixed 1/60 s headless. One call of step_frame is one frame and never waits: the desktop's
// run() sleeps between frames (for events while paused, to hold 60 frames a second without
// vsync), a web browser calls step_frame from its animation frame. The advertisement
// placeholder and the picture picker are kept nodes of the world on canvases of their own
// (the ads' above the picker's, both above the game's): the world draws them and its input
// dispatch gives them the presses, a player's and a script's alike.
#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/tree/reflect.h"
#include "engine/tree/world.h"

namespace eng {
class SdlWindow;
class SdlRenderer;
class DecodeAhead;
class HeadlessVideo;
class LateAudio;
class DesktopAds;
class DesktopReachability;
class DesktopGallery;
class PicturePicker;
class DesktopPermissions;
class ManualClock;
class WebClock;
class WebGallery;
struct WindowPointer;
}  // namespace eng

namespace app {

class App {
 public:
  explicit App(Options options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Opens everything and loads the first scene. Non-zero exit code on failure (said why).
  int start();
  // Steps frames until the end; the exit code.
  int run();
  // One frame at the app's pace (window: events, real time, shown; headless: 1/60 s).
  // While the window is paused it handles events and shows the last frame again when asked,
  // without a game frame. Never waits. False once the window was closed or the game asked
  // to quit.
  bool step_frame();
  // The window is hidden, minimised or in the background: no game frames run.
  bool paused() const;
  // One frame of dt chosen by a script: window events are handled but the player's pointer
  // is ignored (the script drives it) and nothing pauses. False once the window was closed.
  bool scripted_frame(double dt);

  const Options& options() const { return options_; }
  eng::World& world() { return *world_; }
  eng::Renderer& renderer();
  eng::SdlWindow* window() { return window_.get(); }  // null headless
  eng::DesktopAds& ads() { return *ads_; }
  eng::DesktopReachability& net() { return *net_; }
  eng::DesktopGallery& gallery() { return *gallery_; }
  eng::PicturePicker& picker() { return *picker_; }
  eng::DesktopPermissions& permissions() { return *permissions_; }
  eng::ManualClock* manual_clock() { return manual_clock_; }  // scripts and the demo only
  // In a web page the first script that sets or moves the clock takes it over: from then on
  // it stands still unless told (the desktop's script runs start with a script clock).
  void scripts_take_clock();
  // While a script runs in a web page its frames are recorded, not drawn nor shown; the last
  // one is drawn and shown when it ends (the page shows one frame per call anyway).
  void set_page_script(bool on);

  // The gallery as scripts see it: the game's picker on the desktop, the file chooser's
  // waiting pick (answered from the album) in a web browser.
  bool gallery_picking();
  int gallery_pictures();
  void gallery_pick(int index);
  void gallery_cancel();
#ifdef __EMSCRIPTEN__
  eng::WebGallery& web_gallery() { return *web_gallery_; }
#endif

 private:
  int open_video();
  void open_services();
  std::filesystem::path data_folder();
  std::unique_ptr<eng::ProgressStore> open_store(const std::filesystem::path& data) const;
  double next_dt();
  void route(const eng::WindowPointer& p);
  void run_frame(double dt);  // the world's frame (the ad panel and the picker in it), shown

  Options options_;
  std::chrono::steady_clock::time_point started_;
  // Milliseconds from the start to the end of each start-up step, for the first frame's log line.
  long long video_ms_ = 0, services_ms_ = 0, scene_ms_ = 0;
  struct Sdl {
    bool on = false;
    ~Sdl();
  } sdl_;  // first member: SDL is shut down last
  std::unique_ptr<eng::SdlWindow> window_;
  std::unique_ptr<eng::HeadlessVideo> headless_;
  std::unique_ptr<eng::SdlRenderer> renderer_;
  std::unique_ptr<eng::DecodeAhead> decode_ahead_;  // until the first frame; goes before the renderer
  std::unique_ptr<eng::ProgressStore> store_;
  std::unique_ptr<eng::Clock> clock_;
  eng::ManualClock* manual_clock_ = nullptr;
  std::unique_ptr<eng::Culture> culture_;
  std::unique_ptr<eng::Random> random_;
  std::unique_ptr<eng::AudioService> audio_;
  eng::LateAudio* late_audio_ = nullptr;  // the window's audio, opened off the first frame's path
  std::unique_ptr<eng::DesktopAds> ads_;
  std::unique_ptr<eng::DesktopReachability> net_;
  std::unique_ptr<eng::DesktopGallery> gallery_;
  std::unique_ptr<eng::PicturePicker> picker_;  // after the renderer and the gallery it uses
  std::unique_ptr<eng::DesktopPermissions> permissions_;
#ifdef __EMSCRIPTEN__
  eng::WebClock* web_clock_ = nullptr;
  std::unique_ptr<eng::WebGallery> web_gallery_;
#endif
  eng::Registry registry_;
  std::unique_ptr<eng::World> world_;

  std::vector<eng::WindowPointer> pointers_;  // reused every frame
  std::optional<std::chrono::steady_clock::time_point> last_frame_;
  long long frames_done_ = 0;
  bool was_paused_ = false;
  bool page_script_ = false;
};

// The folder holding the program ("" when SDL cannot tell).
std::filesystem::path program_folder();

}  // namespace app
