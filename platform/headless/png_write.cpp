// PNG writing through libpng's simplified API.
#include "platform/headless/screenshot.h"

#include <png.h>

#include <cstring>
#include <system_error>
#include <vector>

namespace eng {

namespace {
bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}
}  // namespace

bool write_png(const Picture& pic, const std::filesystem::path& file, PngChannels channels, std::string* error) {
  if (pic.empty() || pic.rgba.size() < static_cast<size_t>(pic.width) * pic.height * 4)
    return fail(error, "the picture is empty");
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return fail(error, "cannot make the folder " + file.parent_path().string() + ": " + ec.message());

  const bool rgb = channels == PngChannels::Rgb;
  std::vector<uint8_t> packed;
  const uint8_t* pixels = pic.rgba.data();
  if (rgb) {
    packed.resize(static_cast<size_t>(pic.width) * pic.height * 3);
    for (size_t i = 0, n = static_cast<size_t>(pic.width) * pic.height; i < n; ++i)
      std::memcpy(&packed[i * 3], &pic.rgba[i * 4], 3);
    pixels = packed.data();
  }

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(pic.width);
  image.height = static_cast<png_uint_32>(pic.height);
  image.format = rgb ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  const std::filesystem::path part = file.string() + ".part";
  const bool ok = png_image_write_to_file(&image, part.string().c_str(), 0, pixels, 0, nullptr) != 0;
  const std::string message = image.message;
  png_image_free(&image);
  if (!ok) {
    std::filesystem::remove(part, ec);
    return fail(error, "cannot write " + file.string() + ": " + message);
  }
  std::filesystem::rename(part, file, ec);
  if (ec) {
    const std::string why = ec.message();
    std::filesystem::remove(part, ec);
    return fail(error, "cannot write " + file.string() + ": " + why);
  }
  return true;
}

}  // namespace eng
