// salon: the program. Reads the command line, starts the app, then either plays (window or
// headless) or runs a script or the demo.
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "app/app.h"
#include "app/options.h"
#include "app/script_hook.h"

int main(int argc, char** argv) {
  app::Options options;
  if (auto code = app::parse_options(argc, argv, options)) return *code;
  // Log lines go to standard error, so standard output carries only what scripts print.
  spdlog::set_default_logger(spdlog::stderr_color_mt("salon"));

  app::App a(std::move(options));
  if (int code = a.start()) return code;
  if (a.options().demo || !a.options().script.empty()) return app::run_script_option(a);
  return a.run();
}
