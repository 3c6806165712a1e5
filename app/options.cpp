// The command line of `salon`, read with CLI11.
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <regex>

namespace app {

namespace {
// "WxH" with both sides in 16..8192; empty string when it reads, else why not.
std::string read_size(const std::string& text, eng::Vec2i& size) {
  // Five digits at most keep std::stoi well inside int, and regex_match wants the whole text, so
  // "1080x1920px" and "-5x20" stop here. "99999x1080" matches but fails the range check below.
  // size is written only after both checks, so a refused text leaves it as it was.
  static const std::regex pattern(R"((\d{1,5})[xX](\d{1,5}))");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) return "expected WIDTHxHEIGHT, for example 1080x1920";
  const int w = std::stoi(m[1]), h = std::stoi(m[2]);
  if (w < 16 || h < 16 || w > 8192 || h > 8192) return "each side must be between 16 and 8192 pixels";
  size = {w, h};
  return {};
}
}  // namespace

// Most options write straight into out while parsing; seed, ads, size and frames pass through
// locals that are converted afterwards. CLI11 keeps references to all of them, so the locals must
// live until parse returns. After an error, out may be partly filled.
std::optional<int> parse_options(int argc, char** argv, Options& out) {
  CLI::App cli("salon: run a beauty salon. Without options it opens the game in a window.", "salon");
  cli.set_version_flag("--version", std::string("salon ") + SALON_VERSION);
  cli.add_flag("--headless", out.headless, "Run without a window: fixed 1/60 s frames, silent audio, frames drawn in memory");
  cli.add_flag("--demo", out.demo, "Play the built-in journey through every scene (assets/demo.salon)");
  cli.add_option("--script", out.script, "Drive the game with an automation script; '-' reads standard input")
      ->type_name("FILE");
  cli.add_option("--data-dir", out.data_dir, "Folder of the saved progress (default: the per-user data folder)")
      ->type_name("DIR");
  cli.add_option("--gallery-dir", out.gallery_dir, "Folder the photos are saved in (default: your Pictures folder)")
      ->type_name("DIR");
  cli.add_option("--assets", out.assets_dir, "Folder of the game's assets (default: 'assets' beside the program)")
      ->type_name("DIR");
  uint32_t seed = 0;
  auto* seed_opt = cli.add_option("--seed", seed, "Seed of the random numbers, to play a run again")->type_name("N");
  std::string ads = "ready";
  cli.add_option("--ads", ads, "Whether advertisements are ready to show")
      ->check(CLI::IsMember({"ready", "empty"}))
      ->type_name("ready|empty");
  cli.add_flag("--offline", out.offline, "Behave as if the network could not be reached");
  std::string size = "1080x1920";
  cli.add_option("--size", size, "Logical screen size in pixels")->type_name("WxH");
  cli.add_flag("--fresh", out.fresh, "Start from empty progress (deletes the progress file in the data folder)");
  cli.add_option("--renderer", out.renderer,
                 "How the window is drawn; auto: software when the machine shows no graphics device")
      ->check(CLI::IsMember({"auto", "opengl", "opengles2", "software"}))
      ->type_name("auto|opengl|opengles2|software");
  long long frames = 0;
  auto* frames_opt = cli.add_option("--frames", frames, "Stop after N frames (smoke tests)")
                         ->check(CLI::PositiveNumber)
                         ->type_name("N");
  try {
    cli.parse(argc, argv);
    // The default size takes this path too. ValidationError is a ParseError, so both checks here
    // end in the same handler as CLI11's own errors.
    if (std::string why = read_size(size, out.size); !why.empty())
      throw CLI::ValidationError("--size", size + ": " + why);
    if (out.demo && !out.script.empty()) throw CLI::ValidationError("--demo and --script cannot be used together");
  } catch (const CLI::ParseError& e) {
    // --help and --version also arrive as exceptions; exit prints the fitting text and gives 0 for
    // them, non-zero for a real error.
    return cli.exit(e);
  }
  out.ads_ready = ads == "ready";
  // The option is tested, not the number, so "--seed 0" is a seed, while leaving it out keeps
  // out.seed empty.
  if (*seed_opt) out.seed = seed;
  if (*frames_opt) out.frames = frames;
  return std::nullopt;
}

}  // namespace app
