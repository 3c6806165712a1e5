// Pictures written for a test into a temp assets folder: "solid" 100 x 100 and "row" 255 x 1,
// both fully opaque, plus a one-scene index so the world finds its scene list.
#pragma once
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/tree/world.h"
#include "platform/headless/screenshot.h"
#include "tests/support/files.h"

namespace test {

struct ArtFolder {
  TempDir dir{"salon-art"};
  ArtFolder() {
    write("solid", 100, 100);
    write("row", 255, 1);
    std::filesystem::create_directories(dir.path() / "scenes");
    std::ofstream(dir.path() / "scenes" / "index.json") << R"({"scenes": ["Empty"]})";
  }
  void write(const std::string& name, int w, int h) {
    eng::Picture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 255)};
    if (!eng::write_png(p, dir.path() / "art" / (name + ".png"), eng::PngChannels::Rgba))
      throw std::runtime_error("cannot write the test picture " + name);
  }
  eng::WorldConfig config() const {
    eng::WorldConfig c;
    c.assets_dir = dir.path();
    return c;
  }
};

}  // namespace test
