// The program in a web page: the app lives as long as the page, the browser's animation
// frame steps it, and the page reaches it through a few exported functions (page.js wraps
// them as window.salon):
//   salon_script(text)      runs automation text now; a JSON {ok, output, error}
//   salon_page_point(x, y)  a screen point in the language's coordinates as the canvas's
//                           CSS pixels, JSON {x, y} (the page adds the canvas's offset)
//   salon_picked(path)      the file chooser's answer to a waiting picture pick
#pragma once
#include <string>

#include "app/options.h"

namespace app {

class App;

// Starts the app and hands its frames to the browser; the exit code when it cannot start.
int run_in_page(Options options);

// The script's result as the page sees it (also used by the tests of the desktop build).
struct PageScriptResult {
  bool ok = false;
  std::string output;  // what `get` printed
  std::string error;   // the first failure as "LINE: COMMAND: REASON", empty when ok
};
PageScriptResult run_page_script(App& app, const std::string& text);
std::string to_json(const PageScriptResult& result);

}  // namespace app
