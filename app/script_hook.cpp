// The app's side of the automation language.
#include "app/script_hook.h"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/app.h"
#include "engine/script/script_runner.h"
#include "engine/script/script_values.h"
#include "engine/services/system_clock.h"
#include "engine/ui/sprite_catalog.h"
#include "game/audio/sound_manager.h"
#include "game/shell/gate_script.h"
#include "platform/desktop/desktop_ads.h"
#include "platform/desktop/desktop_gallery.h"
#include "platform/desktop/desktop_permissions.h"
#include "platform/desktop/desktop_reachability.h"
#include "platform/desktop/picture_picker.h"
#include "platform/headless/screenshot.h"

#include <filesystem>

namespace app {

bool AppScriptHost::screenshot(const std::string& file) {
  // The demo keeps its pictures with the photos: an album folder in the gallery.
  std::filesystem::path out = file;
  // Only a relative name is moved in the demo: "day/a.png" becomes "Sunny Salon demo/day/a.png"
  // under the gallery's base, and the folders down to "day" are made. An absolute path is used as
  // given. The error_code form keeps a failed creation from throwing; the result then rests on
  // write_png.
  if (app_.options().demo && out.is_relative()) {
    out = app_.gallery().base() / "Sunny Salon demo" / out;
    std::error_code ec;
    std::filesystem::create_directories(out.parent_path(), ec);
  }
  std::string error;
  if (eng::write_png(app_.renderer().read_screen(), out, eng::PngChannels::Rgb, &error)) {
    spdlog::info("screenshot saved: {}", out.string());
    return true;
  }
  spdlog::error("screenshot: {}", error);
  return false;
}

void AppScriptHost::ads_ready(bool ready) { app_.ads().set_ready(ready); }

void AppScriptHost::ads_reward() {
  // The panel is closed only if grant_now reports success; otherwise it is left as it stands.
  if (app_.ads().grant_now()) app_.ads().close();
}

void AppScriptHost::ads_close() { app_.ads().close(); }
int AppScriptHost::ads_interstitials() { return app_.ads().interstitials_requested(); }
int AppScriptHost::ads_rewarded() { return app_.ads().rewarded_requested(); }
// The script speaks of the network being on, the service of being offline, hence the negation.
void AppScriptHost::net(bool on) { app_.net().set_offline(!on); }

bool AppScriptHost::clock_set(eng::SysSeconds utc) {
  // A manual clock is there when the app started with a script or the demo. Without one, setting
  // the time returns false, whereas clock_advance does nothing.
  if (!app_.manual_clock()) return false;
  app_.manual_clock()->set(utc);
  return true;
}

void AppScriptHost::clock_advance(std::chrono::seconds by) {
  if (app_.manual_clock()) app_.manual_clock()->advance(by);
}

bool AppScriptHost::gallery_picking() { return app_.picker().showing(); }

int AppScriptHost::gallery_pictures() {
  eng::PicturePicker& picker = app_.picker();
  // With the picker open, its tiles are counted, since those are what gallery_pick chooses among;
  // otherwise the gallery's folder is listed.
  const size_t listed = picker.showing() ? picker.tiles().size() : app_.gallery().list_pictures().size();
  return static_cast<int>(listed);
}

void AppScriptHost::gallery_pick(int index) { app_.picker().choose(index); }
void AppScriptHost::gallery_cancel() { app_.picker().cancel(); }

bool AppScriptHost::permission(const std::string& name, bool granted) {
  app_.permissions().set(name, granted);
  return true;
}

// The sound queries read the live sound manager; without one they answer as a silent game.
void add_game_queries(eng::ScriptRunner& runner, eng::World& world) {
  using salon::SoundManager;
  runner.add_query("cues", [&world] {
    std::string out;
    // The manager is looked up on each query, not once at registration, so the answer follows the
    // world as it is then. Cues 3, 7, 7 read "3,7,7"; no manager or no cues reads as empty text.
    if (SoundManager* sm = world.single<SoundManager>())
      for (int cue : sm->cues_played()) out += (out.empty() ? "" : ",") + std::to_string(cue);
    return out;
  });
  runner.add_query("tool cue", [&world] {
    SoundManager* sm = world.single<SoundManager>();
    return std::to_string(sm ? sm->tool_cue() : -1);
  });
  runner.add_query("music muted", [&world] {
    SoundManager* sm = world.single<SoundManager>();
    return std::string(sm && sm->music_muted() ? "true" : "false");
  });
}

int run_script(App& app, std::istream& in, const std::string& label) {
  AppScriptHost host(app);
  eng::ScriptRunner runner(app.world(), host);
  runner.set_frame_function([&app](double dt) {
    // The exception leaves the script from whatever command was stepping frames. Only a closed
    // window causes it: scripted_frame does not look at the game's own wish to quit, and headless
    // it returns true.
    if (!app.scripted_frame(dt)) throw eng::ScriptError("the window was closed");
  });
  // The newest saved photo of the gallery: its file name and its size from the PNG header.
  runner.add_query("newest photo", [&app] {
    const auto all = app.gallery().list_pictures();
    // Taking the front as the newest relies on list_pictures putting the latest photo first; the
    // size query below needs the same order.
    return all.empty() ? std::string() : std::filesystem::path(all.front()).filename().string();
  });
  runner.add_query("newest photo size", [&app] {
    const auto all = app.gallery().list_pictures();
    eng::Vec2i size{};
    // The empty test must come first, as front() on an empty list is undefined. An unreadable
    // header also answers "none".
    if (all.empty() || !eng::read_png_size(all.front(), size)) return std::string("none");
    return std::to_string(size.x) + "x" + std::to_string(size.y);
  });
  add_game_queries(runner, app.world());
  salon::add_gate_script(runner, app.world());
  return runner.run(in, label);
}

int run_script_option(App& app) {
  const Options& o = app.options();
  if (o.script == "-") return run_script(app, std::cin, "standard input");
  // Call this after App::start, which fills in assets_dir when the command line left it empty; the
  // demo's path is built from it.
  const std::filesystem::path file = o.demo ? o.assets_dir / "demo.salon" : std::filesystem::path(o.script);
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "salon: cannot read the script %s\n", file.string().c_str());
    return 1;
  }
  return run_script(app, in, file.filename().string());
}

}  // namespace app
