// write_png: pictures survive the trip to a PNG file and back, and a failed write leaves no
// half-written file behind; the same written a band of rows at a time (PngRowWriter).
#include "platform/headless/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/headless/png_write.h"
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

std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Bands of any size give the file a whole write gives; a writer dropped before its finish,
// or finished with rows missing, leaves nothing in the folder.
TEST(PngRowWriter, BandsMakeTheSameFileAndAnUnfinishedOneLeavesNothing) {
  test::TempDir dir("salon-png");
  const eng::Picture pic = gradient(9, 7);
  ASSERT_TRUE(eng::write_png(pic, dir.path() / "whole.png"));
  const size_t pitch = static_cast<size_t>(pic.width) * 4;
  for (int band : {1, 2, 3, 7, 50}) {
    SCOPED_TRACE(band);
    eng::PngRowWriter w(dir.path() / "bands.png", pic.width, pic.height);
    for (int y = 0; y < pic.height; y += band) ASSERT_TRUE(w.write_rows(&pic.rgba[y * pitch], std::min(band, pic.height - y), pitch));
    const auto written = w.finish_new();
    ASSERT_EQ(written, dir.path() / "bands.png") << w.error();
    EXPECT_EQ(test::read_bytes(written), test::read_bytes(dir.path() / "whole.png"));
    std::filesystem::remove(written);
  }
  {
    eng::PngRowWriter dropped(dir.path() / "dropped.png", pic.width, pic.height);
    ASSERT_TRUE(dropped.write_rows(pic.rgba.data(), 3, pitch));
  }
  eng::PngRowWriter short_one(dir.path() / "short.png", pic.width, pic.height);
  short_one.write_rows(pic.rgba.data(), pic.height - 1, pitch);
  EXPECT_TRUE(short_one.finish_new().empty());
  EXPECT_NE(short_one.error().find("6 of its 7 rows"), std::string::npos) << short_one.error();
  EXPECT_FALSE(short_one.write_rows(pic.rgba.data(), 1, pitch));
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"whole.png"}));
}

// A disk that fills up while the rows come (here the process's file size limit): the write
// fails with the system's reason, and no file, whole or half, is left.
TEST(PngRowWriter, ADiskThatFillsUpFailsTheWriteAndLeavesNoFile) {
  test::TempDir dir("salon-png");
  eng::Picture noise{512, 512, std::vector<uint8_t>(512u * 512 * 4)};
  uint32_t seed = 12345;
  for (auto& b : noise.rgba) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
  eng::PngRowWriter w(dir.path() / "full.png", noise.width, noise.height);
  bool all_rows = true;
  std::filesystem::path written;
  {
    test::FileSizeLimit full(64 * 1024);
    ASSERT_TRUE(full.set());
    for (int y = 0; y < noise.height; y += 64)
      all_rows = w.write_rows(&noise.rgba[static_cast<size_t>(y) * 512 * 4], 64, 512 * 4) && all_rows;
    written = w.finish_new();
  }
  EXPECT_FALSE(all_rows);
  EXPECT_TRUE(written.empty());
  EXPECT_FALSE(w.ok());
  EXPECT_NE(w.error().find("File too large"), std::string::npos) << w.error();
  EXPECT_TRUE(names_in(dir.path()).empty());
}

}  // namespace
