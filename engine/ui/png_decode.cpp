// PNG decoding through libpng's simplified reading interface.
#include "engine/ui/png_decode.h"

#include <png.h>

namespace eng {

std::optional<Picture> decode_png(const std::filesystem::path& file, std::string* error, size_t max_pixels) {
  auto fail = [&](std::string why) -> std::optional<Picture> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.string().c_str()))
    return fail(std::string("cannot read ") + file.string() + ": " + image.message);
  if (image.width == 0 || image.height == 0 || static_cast<size_t>(image.width) * image.height > max_pixels) {
    png_image_free(&image);
    return fail("picture too large or empty: " + file.string());
  }
  image.format = PNG_FORMAT_RGBA;
  Picture pic;
  pic.width = static_cast<int>(image.width);
  pic.height = static_cast<int>(image.height);
  pic.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pic.rgba.data(), 0, nullptr)) {
    std::string why = std::string("damaged picture ") + file.string() + ": " + image.message;
    png_image_free(&image);
    return fail(why);
  }
  return pic;
}

}  // namespace eng
