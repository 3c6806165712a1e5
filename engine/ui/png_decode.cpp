// PNG decoding through libpng's simplified reading interface.
#include "engine/ui/png_decode.h"

#include <fmt/format.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace eng {

std::optional<Picture> decode_png(const std::filesystem::path& file, std::string* error, size_t max_pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  auto fail = [&](const std::string& why) -> std::optional<Picture> {
    png_image_free(&image);
    if (error) *error = fmt::format("cannot load {}: {}", file.string(), why);
    return std::nullopt;
  };
  const std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(file.c_str(), "rb"), std::fclose);
  if (!in) return fail(std::strerror(errno));
  if (!png_image_begin_read_from_stdio(&image, in.get()))
    return fail(fmt::format("not a PNG picture, or its header is damaged ({})", image.message));
  const size_t pixels = size_t{image.width} * image.height;
  if (pixels == 0 || pixels > max_pixels)
    return fail(fmt::format("{} x {} pixels is too large or empty", image.width, image.height));
  image.format = PNG_FORMAT_RGBA;
  Picture pic;
  try {
    pic.rgba.resize(pixels * 4);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
  if (!png_image_finish_read(&image, nullptr, pic.rgba.data(), 0, nullptr))
    return fail(fmt::format("damaged or truncated ({})", image.message));
  pic.width = static_cast<int>(image.width);
  pic.height = static_cast<int>(image.height);
  return pic;
}

}  // namespace eng
