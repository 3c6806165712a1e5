// salon: the program. Reads the command line, starts the app, then either plays (window or
// headless) or runs a script or the demo. In a web browser the page passes its options as
// the command line, and the browser's animation frame runs one frame per call.
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "app/app.h"
#include "app/options.h"
#include "app/script_hook.h"

#if defined(__GLIBC__)
#include <malloc.h>

#include <cstdlib>
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/web_hook.h"
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Pictures, layers and frames are large blocks that come and go with their scenes. A fixed
  // threshold keeps every block over 128 KiB in its own mapping, given back to the system
  // when freed; glibc would otherwise raise the threshold after the first such free and keep
  // later ones in the heap, where the holes between them stay resident (40 MiB over a visit).
  // A threshold given in the environment (MALLOC_MMAP_THRESHOLD_) is left as it is.
  if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  app::Options options;
  if (auto code = app::parse_options(argc, argv, options)) return *code;
  // Log lines go to standard error, so standard output carries only what scripts print.
  spdlog::set_default_logger(spdlog::stderr_color_mt("salon"));

#ifdef __EMSCRIPTEN__
  return app::run_in_page(std::move(options));
#else
  app::App a(std::move(options));
  if (int code = a.start()) return code;
  if (a.options().demo || !a.options().script.empty()) return app::run_script_option(a);
  return a.run();
#endif
}
