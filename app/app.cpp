// App: wiring the services and the backend into the world, and the frame loop.
#include "app/app.h"

#include <SDL.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <thread>

#include "engine/input/input.h"
#include "engine/scene/scene_library.h"
#include "engine/services/fixed_culture.h"
#include "engine/services/std_random.h"
#include "engine/services/system_clock.h"
#include "game/register.h"
#include "platform/desktop/desktop_ads.h"
#include "platform/desktop/desktop_gallery.h"
#include "platform/desktop/desktop_permissions.h"
#include "platform/desktop/desktop_reachability.h"
#include "platform/desktop/picture_picker.h"
#include "platform/headless/headless_video.h"
#include "platform/headless/silent_audio.h"
#include "platform/sdl/decode_ahead.h"
#include "platform/sdl/late_audio.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "engine/services/memory_store.h"
#include "platform/store/sqlite_store.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_clock.h"
#include "platform/web/web_gallery.h"
#include "platform/web/web_page.h"
#include "platform/web/web_store.h"
#endif

namespace app {

namespace {
constexpr double kFixedStep = 1.0 / 60.0;
constexpr double kLongestStep = 0.1;
}  // namespace

std::filesystem::path program_folder() {
  char* base = SDL_GetBasePath();
  if (!base) return {};
  std::filesystem::path p(base);
  SDL_free(base);
  return p;
}

App::Sdl::~Sdl() {
  if (on) SDL_Quit();
}

App::App(Options options) : options_(std::move(options)), started_(std::chrono::steady_clock::now()) {}

App::~App() = default;

eng::Renderer& App::renderer() { return *renderer_; }

// ---- start ----------------------------------------------------------------------------------

int App::start() {
  if (options_.assets_dir.empty()) options_.assets_dir = program_folder() / "assets";
  std::error_code ec;
  if (!std::filesystem::is_directory(options_.assets_dir / "scenes", ec)) {
    std::fprintf(stderr, "salon: no game assets in %s (expected a scenes folder there; see --assets)\n",
                 options_.assets_dir.string().c_str());
    return 1;
  }
  auto since_start = [this] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count();
  };
#ifdef __EMSCRIPTEN__
  if (int code = open_video()) return code;
  video_ms_ = since_start();
  store_ = open_store(data_folder());
#else
  // While the window and its renderer open: the first scene's pictures are decoded, and the
  // progress file is opened (which waits for the disk), each on a worker.
  decode_ahead_ = std::make_unique<eng::DecodeAhead>(options_.assets_dir);
  auto store = std::async(std::launch::async, [this, data = data_folder()] { return open_store(data); });
  if (int code = open_video()) return code;
  renderer_->decode_ahead(decode_ahead_.get());
  video_ms_ = since_start();
  store_ = store.get();
#endif
  open_services();
  services_ms_ = since_start();

  eng::register_engine_types(registry_);
  salon::register_game_types(registry_);
  eng::Services services;
  services.store = store_.get();
  services.clock = clock_.get();
  services.culture = culture_.get();
  services.random = random_.get();
  services.audio = audio_.get();
  services.ads = ads_.get();
  services.net = net_.get();
#ifdef __EMSCRIPTEN__
  services.gallery = web_gallery_.get();
#else
  services.gallery = gallery_.get();
#endif
  services.permissions = permissions_.get();
  services.renderer = renderer_.get();
  eng::WorldConfig config;
  config.assets_dir = options_.assets_dir;
  config.version = SALON_VERSION;
  config.screen_size = options_.size;
  world_ = std::make_unique<eng::World>(services, registry_, config);
  ads_->set_reachability(net_.get());
  ads_->attach(*world_);
  picker_->attach(*world_);

  const auto& scenes = world_->scenes().names();
  if (scenes.empty()) {
    std::fprintf(stderr, "salon: the scene index %s lists no scenes\n",
                 (options_.assets_dir / "scenes" / "index.json").string().c_str());
    return 1;
  }
  if (!world_->load_scene_now(scenes.front())) {
    std::fprintf(stderr, "salon: the first scene \"%s\" does not load (the log above says why)\n",
                 scenes.front().c_str());
    return 1;
  }
  scene_ms_ = since_start();
  return 0;
}

int App::open_video() {
  if (options_.headless) eng::use_headless_drivers();
  if (SDL_Init(0) != 0) {
    std::fprintf(stderr, "salon: SDL does not start: %s\n", SDL_GetError());
    return 1;
  }
  sdl_.on = true;
  if (options_.headless) {
    headless_ = eng::HeadlessVideo::open(options_.size);
    if (!headless_) {
      std::fprintf(stderr, "salon: cannot make the %dx%d frame in memory\n", options_.size.x, options_.size.y);
      return 1;
    }
    renderer_ = std::make_unique<eng::SdlRenderer>(headless_->renderer(), options_.assets_dir, options_.size,
                                                   eng::SdlRenderer::Target::Deferred);
    renderer_->fill_directly_into(headless_->surface());
    return 0;
  }
  std::string why;
  eng::RendererChoice choice = eng::RendererChoice::automatic;
  eng::parse_renderer_choice(options_.renderer, choice);  // the command line checked the name
  window_ = eng::SdlWindow::open(options_.size, "Sunny Salon", why, choice);
  if (!window_) {
    std::fprintf(stderr, "salon: %s; run with --headless to play without a window\n", why.c_str());
    return 1;
  }
  renderer_ = std::make_unique<eng::SdlRenderer>(window_->renderer(), options_.assets_dir, options_.size,
                                                 eng::SdlRenderer::Target::Offscreen);
  return 0;
}

std::filesystem::path App::data_folder() {
  std::filesystem::path data = options_.data_dir;
#ifdef __EMSCRIPTEN__
  // The page keeps this folder in IndexedDB; the album lives beside the progress file.
  if (data.empty()) data = eng::web::kSavedFolder;
  if (options_.gallery_dir.empty()) options_.gallery_dir = data / "album";
#endif
  if (data.empty()) {
    if (char* pref = SDL_GetPrefPath("", "salon")) {
      data = pref;
      SDL_free(pref);
    } else {
      spdlog::warn("no per-user data folder ({}); saving progress in the current folder", SDL_GetError());
      data = ".";
    }
  }
  return data;
}

// Runs on a worker (except in the browser): it reads only the options.
std::unique_ptr<eng::ProgressStore> App::open_store(const std::filesystem::path& data) const {
  const std::filesystem::path db = data / "progress.db";
  bool fresh_failed = false;
  if (options_.fresh) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      std::error_code ec;
      const std::filesystem::path old = db.string() + suffix;
      if (!std::filesystem::remove(old, ec) && ec) {
        spdlog::error("--fresh: could not delete {}: {}", old.string(), ec.message());
        fresh_failed = true;
      }
    }
  }
  if (fresh_failed) {
    // The old progress stays where it is; this run starts empty as asked, and keeps nothing.
    spdlog::error("--fresh: starting from empty progress in memory; the old progress file is untouched and this "
                  "session's progress will not be saved");
    return std::make_unique<eng::MemoryStore>();
  }
#ifdef __EMSCRIPTEN__
  auto store = std::make_unique<eng::WebStore>(db, eng::web::read_only());
  if (options_.fresh && !eng::web::read_only()) eng::web::flush_saved();
  return store;
#else
  return std::make_unique<eng::SqliteStore>(db);
#endif
}

void App::open_services() {
  // Scripts and the demo get a clock that moves only when told, so they play the same each time.
  const bool scripted = options_.demo || !options_.script.empty();
#ifdef __EMSCRIPTEN__
  {
    auto web = std::make_unique<eng::WebClock>();
    web_clock_ = web.get();
    clock_ = std::move(web);
  }
#else
  if (scripted) {
    auto manual = std::make_unique<eng::ManualClock>(eng::SystemClock().utc_now());
    manual_clock_ = manual.get();
    clock_ = std::move(manual);
  } else {
    clock_ = std::make_unique<eng::SystemClock>();
  }
#endif
  culture_ = std::make_unique<eng::FixedCulture>();
  if (options_.seed) {
    random_ = std::make_unique<eng::StdRandom>(*options_.seed);
  } else {
    auto r = std::make_unique<eng::StdRandom>();
    spdlog::info("random seed {} (play this run again with --seed {})", r->seed(), r->seed());
    random_ = std::move(r);
  }

  // Scripts step game time at their own pace; silent audio ends sounds by that time, so a
  // script plays the same in a window as headless.
  if (options_.headless || !options_.script.empty()) {
    audio_ = std::make_unique<eng::SilentAudio>(options_.assets_dir);
  } else {
    // The device opens on a worker: the first frame does not wait for it (nor for finding
    // out that there is none). Sounds before it is open are not heard; the music is.
    auto late = std::make_unique<eng::LateAudio>(options_.assets_dir);
    late_audio_ = late.get();
    audio_ = std::move(late);
  }

  ads_ = std::make_unique<eng::DesktopAds>(options_.ads_ready);
  net_ = std::make_unique<eng::DesktopReachability>(options_.offline);
  gallery_ = std::make_unique<eng::DesktopGallery>(options_.gallery_dir);
  picker_ = std::make_unique<eng::PicturePicker>(*gallery_);
  picker_->set_wait_for_thumbnails(scripted);  // the same frames on every run
  permissions_ = std::make_unique<eng::DesktopPermissions>();
#ifdef __EMSCRIPTEN__
  web_gallery_ = std::make_unique<eng::WebGallery>(options_.gallery_dir);
#endif
}

void App::set_page_script(bool on) {
  if (on == page_script_) return;
  page_script_ = on;
  renderer_->set_recording(on);
  if (!on && window_) renderer_->present();
}

void App::scripts_take_clock() {
#ifdef __EMSCRIPTEN__
  if (!manual_clock_) manual_clock_ = &web_clock_->take_over();
#endif
}

bool App::gallery_picking() {
#ifdef __EMSCRIPTEN__
  return web_gallery_->picking();
#else
  return picker_->showing();
#endif
}

int App::gallery_pictures() {
#ifdef __EMSCRIPTEN__
  return static_cast<int>(web_gallery_->list_pictures().size());
#else
  const size_t listed = picker_->showing() ? picker_->tiles().size() : gallery_->list_pictures().size();
  return static_cast<int>(listed);
#endif
}

void App::gallery_pick(int index) {
#ifdef __EMSCRIPTEN__
  const auto pictures = web_gallery_->list_pictures();
  web_gallery_->answer_pick(index >= 0 && index < static_cast<int>(pictures.size()) ? pictures[index] : "");
#else
  picker_->choose(index);
#endif
}

void App::gallery_cancel() {
#ifdef __EMSCRIPTEN__
  web_gallery_->answer_pick("");
#else
  picker_->cancel();
#endif
}

// ---- loop -----------------------------------------------------------------------------------

int App::run() {
  while (!options_.frames || frames_done_ < *options_.frames) {
    const auto frame_start = std::chrono::steady_clock::now();
    if (!step_frame()) break;
    // Between frames, not inside one: while paused, sleep until an event comes (or 0.1 s);
    // without vsync, hold the pace to about 60 frames a second rather than spin.
    if (paused()) {
      window_->wait_for_event(100);
    } else if (window_ && !window_->vsync()) {
      std::this_thread::sleep_until(frame_start + std::chrono::microseconds(16667));
    }
  }
  return 0;
}

bool App::paused() const { return window_ && window_->paused(); }

void App::route(const eng::WindowPointer& p) {
  using Kind = eng::WindowPointer::Kind;
  // Everything on screen is the world's: the game, the ad panel and the picker over it.
  eng::Input& in = world_->input();
  switch (p.kind) {
    case Kind::Down: in.pointer_down(p.id, p.pos); break;
    case Kind::Move: in.pointer_move(p.id, p.pos); break;
    case Kind::Up: in.pointer_up(p.id, p.pos); break;
    case Kind::Scroll: in.pointer_scroll(p.pos, p.scroll); break;
  }
}

double App::next_dt() {
  const auto now = std::chrono::steady_clock::now();
  const double dt = last_frame_ ? std::chrono::duration<double>(now - *last_frame_).count() : kFixedStep;
  last_frame_ = now;
  return std::clamp(dt, 0.0, kLongestStep);
}

bool App::step_frame() {
  double dt = kFixedStep;
  if (window_) {
    pointers_.clear();
    window_->pump(*renderer_, pointers_);
    if (window_->quit()) return false;
    for (const auto& p : pointers_) route(p);  // releases made by a pause included
    if (window_->paused()) {
      if (!was_paused_) {
        world_->set_focused(false);
        if (late_audio_) late_audio_->set_paused(true);
      }
      was_paused_ = true;
      // A paused game still answers its window: exposed, restored or resized, the scene is
      // drawn again as it stands (no time passes), laid out for the window's size now.
      if (window_->take_redraw()) {
        world_->render();
        renderer_->present();
      }
      last_frame_.reset();  // the time away is not game time
      return true;
    }
    if (was_paused_) {
      if (late_audio_) late_audio_->set_paused(false);
      world_->set_focused(true);
    }
    was_paused_ = false;
    dt = next_dt();
  }
  run_frame(dt);
  return !world_->quit_requested();
}

bool App::scripted_frame(double dt) {
  if (window_) {
    pointers_.clear();
    window_->pump(*renderer_, pointers_);
    if (window_->quit()) return false;
  }
  run_frame(dt);
  return true;
}

void App::run_frame(double dt) {
  if (window_) window_->take_redraw();  // a new frame is drawn anyway
  world_->frame(dt);
  ads_->advance(dt);
  if (window_ && !page_script_) renderer_->present();
  if (++frames_done_ == 1) {
    // Whatever else the first scene shows later loads on first use.
    renderer_->decode_ahead(nullptr);
    if (decode_ahead_) decode_ahead_->stop();
    spdlog::info("first frame ready {} ms after start (video {} ms, services {} ms, first scene {} ms)",
                 std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count(),
                 video_ms_, services_ms_, scene_ms_);
  }
}

}  // namespace app
