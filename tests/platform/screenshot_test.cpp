// write_png: pictures survive the trip to a PNG file and back, and a failed write leaves no
// half-written file behind.
#include "platform/headless/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "tests/support/files.h"

namespace {

eng::Picture gradient(int w, int h) {
  eng::Picture p;
  p.width = w;
  p.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.rgba.insert(p.rgba.end(), {uint8_t(x * 20), uint8_t(y * 30), uint8_t(x + y), uint8_t(255 - x * 10)});
  return p;
}

// Reads a PNG back as RGBA; channels tells what the file held.
eng::Picture read_png(const std::filesystem::path& file, int& channels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  eng::Picture p;
  if (!png_image_begin_read_from_file(&image, file.string().c_str())) return p;
  channels = PNG_IMAGE_PIXEL_CHANNELS(image.format);
  image.format = PNG_FORMAT_RGBA;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) p = {};
  return p;
}

TEST(Screenshot, RgbaAndRgbFilesReadBackAsWritten) {
  test::TempDir dir("salon-png");
  const eng::Picture pic = gradient(7, 5);
  for (auto kind : {eng::PngChannels::Rgba, eng::PngChannels::Rgb}) {
    const bool rgba = kind == eng::PngChannels::Rgba;
    SCOPED_TRACE(rgba ? "rgba" : "rgb");
    const auto file = dir.path() / "deep" / "folder" / (rgba ? "a.png" : "b.png");
    std::string error;
    ASSERT_TRUE(eng::write_png(pic, file, kind, &error)) << error;
    int channels = 0;
    const eng::Picture back = read_png(file, channels);
    ASSERT_EQ(back.width, 7);
    ASSERT_EQ(back.height, 5);
    EXPECT_EQ(channels, rgba ? 4 : 3);
    for (size_t i = 0; i < pic.rgba.size(); ++i)
      ASSERT_EQ(back.rgba[i], (!rgba && i % 4 == 3) ? 255 : pic.rgba[i]) << "byte " << i;
  }
}

TEST(Screenshot, AFailedWriteSaysWhyAndLeavesTheOldFile) {
  test::TempDir dir("salon-png");
  const auto file = dir.path() / "shot.png";
  ASSERT_TRUE(eng::write_png(gradient(3, 3), file));
  const auto size_before = std::filesystem::file_size(file);

  std::string error;
  EXPECT_FALSE(eng::write_png(eng::Picture{}, file, eng::PngChannels::Rgb, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(std::filesystem::file_size(file), size_before);

  std::ofstream(dir.path() / "a_file") << "x";
  error.clear();
  EXPECT_FALSE(eng::write_png(gradient(3, 3), dir.path() / "a_file" / "shot.png", eng::PngChannels::Rgb, &error));
  EXPECT_FALSE(error.empty());

  // A picture whose pixels are fewer than its size says is refused, not read past its end.
  eng::Picture short_pic = gradient(3, 3);
  short_pic.height = 30;
  EXPECT_FALSE(eng::write_png(short_pic, dir.path() / "short.png"));
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".part") << e.path();
}

// Failures that come after the temp file is made (libpng refusing the picture while
// writing it, the rename) leave the old file byte for byte and no temp file behind.
TEST(Screenshot, AWriteThatFailsHalfwayLeavesTheOldFileWhole) {
  test::TempDir dir("salon-png");
  const auto file = dir.path() / "shot.png";
  ASSERT_TRUE(eng::write_png(gradient(3, 3), file));
  const std::string before = test::read_bytes(file);

  const eng::Picture too_wide{1'000'001, 1, std::vector<uint8_t>(1'000'001 * 4, 7)};  // over libpng's width limit
  std::filesystem::create_directory(dir.path() / "folder.png");
  struct Case {
    const char* name;
    eng::Picture pic;
    std::filesystem::path target;
  };
  const Case kCases[] = {{"libpng refuses", too_wide, file}, {"rename over a folder", gradient(3, 3), dir.path() / "folder.png"}};
  for (const auto& c : kCases) {
    std::string error;
    EXPECT_FALSE(eng::write_png(c.pic, c.target, eng::PngChannels::Rgb, &error)) << c.name;
    EXPECT_NE(error.find(c.target.string()), std::string::npos) << c.name << ": " << error;
  }
  EXPECT_EQ(test::read_bytes(file), before);
  std::vector<std::string> left;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"folder.png", "shot.png"}));
}

}  // namespace
