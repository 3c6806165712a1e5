// The command line of `salon`.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/math.h"

namespace app {

struct Options {
  bool headless = false;
  bool demo = false;
  std::string script;                  // a file, "-" for standard input, empty for none
  std::filesystem::path data_dir;      // empty: SDL_GetPrefPath
  std::filesystem::path gallery_dir;   // empty: the user's Pictures folder
  std::filesystem::path assets_dir;    // empty: "assets" beside the program
  std::optional<uint32_t> seed;        // none: a fresh one, logged
  bool ads_ready = true;               // --ads ready|empty
  bool offline = false;
  bool fresh = false;                  // delete the progress file first
  eng::Vec2i size{1080, 1920};         // logical screen size
  std::optional<long long> frames;     // stop after this many frames
  std::string renderer = "auto";       // --renderer auto|opengl|opengles2|software
};

// Reads the command line into out. Returns an exit code when the program should stop now
// (--help, --version, or a bad option, with its message printed), else nullopt.
std::optional<int> parse_options(int argc, char** argv, Options& out);

}  // namespace app
