// The program in a web page (see web_hook.h).
#include "app/web_hook.h"

#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/script_hook.h"
#include "engine/script/script_runner.h"

namespace app {

PageScriptResult run_page_script(App& app, const std::string& text) {
  std::ostringstream out, err;
  AppScriptHost host(app);
  eng::ScriptRunner runner(app.world(), host, out, err);
  prepare_runner(app, runner);
  std::istringstream in(text);
  PageScriptResult result;
  app.set_page_script(true);
  result.ok = runner.run(in, "page") == 0;
  app.set_page_script(false);
  result.output = out.str();
  if (!result.ok) {
    // "page:12: tap X: reason" read as "12: tap X: reason", first line only.
    std::string e = err.str();
    if (e.starts_with("page:")) e.erase(0, 5);
    if (auto nl = e.find('\n'); nl != std::string::npos) e.erase(nl);
    result.error = e.empty() ? "the script failed" : e;
  }
  return result;
}

std::string to_json(const PageScriptResult& r) {
  nlohmann::json j{{"ok", r.ok}, {"output", r.output}, {"error", r.error}};
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace app

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/web/web_gallery.h"

namespace app {
namespace {
std::unique_ptr<App> page_app;
std::string page_answer;  // kept until the next call, so the page can read it

void page_frame() {
  if (!page_app) return;
  if (!page_app->step_frame()) {
    spdlog::info("the game asked to quit; the page stops its frames");
    emscripten_cancel_main_loop();
    EM_ASM({ if (Module.salonPage) Module.salonPage.quit(); });
  }
}
}  // namespace

int run_in_page(Options options) {
  page_app = std::make_unique<App>(std::move(options));
  if (int code = page_app->start()) {
    page_app.reset();
    EM_ASM({ if (Module.salonPage) Module.salonPage.failed(); });
    return code;
  }
  EM_ASM({ if (Module.salonPage) Module.salonPage.started(); });
  // 0: the browser's own pace (its animation frame); false: main returns, the page goes on.
  emscripten_set_main_loop(page_frame, 0, false);
  return 0;
}

}  // namespace app

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* salon_script(const char* text) {
  using namespace app;
  if (!page_app) {
    page_answer = to_json({false, "", "0: script: the game is not running"});
  } else {
    page_answer = to_json(run_page_script(*page_app, text ? text : ""));
  }
  return page_answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* salon_page_point(double x, double y) {
  using namespace app;
  if (!page_app) return "null";
  auto& r = static_cast<eng::SdlRenderer&>(page_app->renderer());
  const eng::Vec2 out = r.screen_to_output({static_cast<float>(x), static_cast<float>(y)});
  int ow = 1, oh = 1;
  // The window's pixels: the renderer's output size would be its frame texture's.
  if (page_app->window()) SDL_GetWindowSizeInPixels(page_app->window()->window(), &ow, &oh);
  double cw = 1, ch = 1;
  emscripten_get_element_css_size("#canvas", &cw, &ch);
  page_answer = nlohmann::json{{"x", out.x * cw / std::max(ow, 1)}, {"y", out.y * ch / std::max(oh, 1)}}.dump();
  return page_answer.c_str();
}

EMSCRIPTEN_KEEPALIVE void salon_picked(const char* path) {
  if (app::page_app) app::page_app->web_gallery().answer_pick(path ? path : "");
}

}  // extern "C"
#endif
