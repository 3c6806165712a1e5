// Sprite catalogue: PNG sizes from the file header, textures through the renderer.
#include "engine/ui/sprite_catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

#include "engine/core/log.h"
#include "engine/ui/png_decode.h"

namespace eng {

// Caches by name what is known of each picture: size from the PNG header, texture, decoded pixels
// and alpha channel, each read on first request, with failures kept so they are not retried on
// every call. texture() adds loaded art to texture_bytes_; the release methods give it back and
// clear texture_tried, so the next request loads it again. Pictures from add_picture() are listed
// in runtime_, left out of the byte count and skipped by those releases. When sprite textures are
// given back or replaced, epoch_ moves on, which tells holders of an id to ask again.
bool read_png_size(const std::filesystem::path& file, Vec2i& size) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24];
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (h[i] != sig[i]) return false;
  if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return false;
  // The header's numbers are big-endian: bytes 0, 0, 1, 44 read as 1 * 256 + 44 = 300. Width
  // starts at byte 16 and height at byte 20, after the signature and the chunk's length and type.
  auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
  size = {be(16), be(20)};
  return size.x > 0 && size.y > 0;
}

namespace {
// Widened to size_t before multiplying, so the product is not worked out in int; an unread size
// counts as 0. A 256 x 256 picture gives 262144 bytes.
size_t texel_bytes(const SpriteInfo& s) { return static_cast<size_t>(std::max(s.size.x, 0)) * std::max(s.size.y, 0) * 4; }
}  // namespace

std::filesystem::path SpriteCatalog::file(std::string_view name) const { return art_dir_ / (std::string(name) + ".png"); }

const SpriteInfo& SpriteCatalog::info(std::string_view name) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second;
  SpriteInfo s;
  if (!name.empty() && !read_png_size(file(name), s.size))
    log_.error(fmt::format("sprite \"{}\": cannot read {}", name, file(name).string()));
  // Stored even when the header could not be read, so a missing picture is logged once and not on
  // each request.
  return sprites_.emplace(std::string(name), s).first->second;
}

TextureId SpriteCatalog::texture(std::string_view name) {
  // Makes sure the entry exists, so the find below cannot miss.
  info(name);
  SpriteInfo& s = sprites_.find(name)->second;
  // Without a renderer the flag stays false. With one, a failed load is not tried again until
  // release_textures() clears the flag.
  if (!s.texture_tried && renderer_) {
    s.texture_tried = true;
    s.texture = renderer_->load_texture(name);
    if (s.texture) texture_bytes_ += texel_bytes(s);
  }
  return s.texture;
}

void SpriteCatalog::set_budget(const TextureBudget& budget) {
  budget_ = budget;
  // With 0, a texture drawn in the current frame would count as idle in release_unused(), since
  // now - drawn = 0 is not less than 0.
  budget_.idle_frames = std::max<uint64_t>(budget_.idle_frames, 1);
  next_look_ = 0;
}

int SpriteCatalog::release_unused() {
  if (!renderer_ || texture_bytes_ <= budget_.bytes) return 0;
  const uint64_t now = renderer_->frames_begun();
  if (now < next_look_) return 0;
  // Set even if this look finds nothing to give back, so a scene over its budget does not walk the
  // map every frame: a look at frame 1000 with look_every 30 puts the next at 1030.
  next_look_ = now + budget_.look_every;
  unused_.clear();
  for (auto& [name, s] : sprites_) {
    if (!s.texture || texel_bytes(s) > budget_.largest || runtime_.count(name)) continue;
    const uint64_t drawn = renderer_->last_drawn(s.texture);
    // The first test keeps the unsigned subtraction from wrapping. With 600 idle frames at frame
    // 1000, a texture last drawn at 400 may go and one drawn at 401 stays.
    if (drawn > now || now - drawn < budget_.idle_frames) continue;  // in use
    // The pointer stays good because map entries do not move and none is erased before unused_ is
    // cleared.
    unused_.push_back({drawn, &s});
  }
  // Oldest first; among pictures last drawn together, in name order (the map's).
  std::stable_sort(unused_.begin(), unused_.end(), [](const Unused& a, const Unused& b) { return a.drawn < b.drawn; });
  int released = 0;
  size_t bytes = 0;
  for (const Unused& u : unused_) {
    if (texture_bytes_ <= budget_.bytes) break;
    renderer_->destroy_texture(u.sprite->texture);
    u.sprite->texture = 0;
    u.sprite->texture_tried = false;  // drawn again, it loads again
    texture_bytes_ -= texel_bytes(*u.sprite);
    bytes += texel_bytes(*u.sprite);
    ++released;
  }
  unused_.clear();
  if (released) {
    ++epoch_;  // images read their texture again: the ones given back load before they draw
    log_.info(fmt::format("textures: {} not drawn for {} frames given back ({:.1f} MB), {:.1f} MB kept", released,
                          budget_.idle_frames, bytes / 1048576.0, texture_bytes_ / 1048576.0));
  }
  return released;
}

bool SpriteCatalog::release(std::string_view name) {
  auto it = sprites_.find(name);
  if (!renderer_ || it == sprites_.end() || !it->second.texture || runtime_.count(name)) return false;
  renderer_->destroy_texture(it->second.texture);
  it->second.texture = 0;
  it->second.texture_tried = false;  // drawn again, it loads again
  texture_bytes_ -= texel_bytes(it->second);
  ++epoch_;  // images read their texture again
  return true;
}

const Picture* SpriteCatalog::pixels(std::string_view name) {
  auto it = pixels_.find(name);
  if (it == pixels_.end()) {
    std::string why;
    std::optional<Picture> pic = decode_png(file(name), &why);
    if (!pic) log_.error(fmt::format("sprite \"{}\": {}", name, why));
    it = pixels_.emplace(std::string(name), std::move(pic)).first;
  }
  // Points into the cache: release_textures() ends its life, as does remove_picture() for an added
  // picture.
  return it->second ? &*it->second : nullptr;
}

std::shared_ptr<const AlphaMap> SpriteCatalog::alpha(std::string_view name) {
  if (auto it = alphas_.find(name); it != alphas_.end()) return it->second;
  std::shared_ptr<AlphaMap> map;
  std::string why;
  PngRowReader reader;
  if (reader.open(file(name), &why)) {
    map = std::make_shared<AlphaMap>();
    map->width = reader.width();
    map->height = reader.height();
    map->alpha.resize(static_cast<size_t>(map->width) * map->height);
    constexpr int kBand = 32;  // rows decoded at a time: no whole RGBA copy of the picture
    std::vector<uint8_t> band(static_cast<size_t>(map->width) * 4 * kBand);
    for (int y = 0; y < map->height;) {
      const int n = reader.read(band.data(), kBand, &why);
      if (n <= 0) {
        // A failure part way drops the whole map, so no caller gets one whose remaining rows are
        // still zero. The null is cached below like a result.
        map.reset();
        break;
      }
      uint8_t* out = &map->alpha[static_cast<size_t>(y) * map->width];
      // Keeps the fourth byte of each RGBA pixel: pixel 2 of the band takes its alpha from byte
      // 11.
      for (size_t i = 0, count = static_cast<size_t>(n) * map->width; i < count; ++i) out[i] = band[i * 4 + 3];
      y += n;
    }
  }
  if (!map) log_.error(fmt::format("sprite \"{}\": {}", name, why));
  return alphas_.emplace(std::string(name), std::move(map)).first->second;
}

int SpriteCatalog::release_textures() {
  int released = 0;
  for (auto& [name, s] : sprites_) {
    if (runtime_.count(name)) continue;  // made while playing: nothing to load it again from
    if (s.texture && renderer_) {
      renderer_->destroy_texture(s.texture);
      ++released;
    }
    s.texture = 0;
    s.texture_tried = false;
  }
  // Only art textures were counted, and the loop has let all of those go. The sizes in sprites_
  // stay, so info() need not read the headers again.
  texture_bytes_ = 0;
  next_look_ = 0;
  pixels_.clear();
  alphas_.clear();
  ++epoch_;
  return released;
}

int SpriteCatalog::loaded_textures() const {
  int n = 0;
  for (auto& [name, s] : sprites_) n += s.texture ? 1 : 0;
  return n;
}

void SpriteCatalog::add_picture(std::string_view name, const Picture& pic) {
  remove_picture(name);
  if (auto it = sprites_.find(name); it != sprites_.end() && it->second.texture && renderer_) {
    // A picture of the art folder's under the same name gives its texture back first.
    renderer_->destroy_texture(it->second.texture);
    // remove_picture() has already dropped an added picture of this name, so a texture found here
    // came from the art folder and its bytes were counted.
    texture_bytes_ -= texel_bytes(it->second);
  }
  SpriteInfo s;
  s.size = {pic.width, pic.height};
  // Keeps texture() from trying to load a file under this name.
  s.texture_tried = true;
  // The upload needs width * height * 4 bytes, 400 for a 10 x 10 picture. With fewer, the name
  // keeps its size but gets no texture.
  if (renderer_ && !pic.empty() && pic.rgba.size() >= static_cast<size_t>(pic.width) * pic.height * 4) {
    s.texture = renderer_->create_texture(pic.width, pic.height);
    if (s.texture) renderer_->update_texture(s.texture, {0, 0, pic.width, pic.height}, pic.rgba.data(), pic.width * 4);
  }
  sprites_.insert_or_assign(std::string(name), s);
  runtime_.insert_or_assign(std::string(name), true);
  ++epoch_;  // images showing this name read its new texture
}

void SpriteCatalog::remove_picture(std::string_view name) {
  auto r = runtime_.find(name);
  if (r == runtime_.end()) return;
  runtime_.erase(r);
  auto it = sprites_.find(name);
  if (it == sprites_.end()) return;
  if (renderer_ && it->second.texture) renderer_->destroy_texture(it->second.texture);
  // texture_bytes_ is left alone because added pictures were never counted. With the entry gone,
  // the next info() looks for a file of this name.
  sprites_.erase(it);
  pixels_.erase(std::string(name));
  ++epoch_;  // images showing this name let its texture go
}

TextureId SpriteCatalog::white() {
  if (!white_ && renderer_) {
    white_ = renderer_->create_texture(4, 4);
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    renderer_->update_texture(white_, {0, 0, 4, 4}, px.data(), 16);
  }
  return white_;
}

}  // namespace eng
