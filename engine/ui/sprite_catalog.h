// Sprite catalogue: size and texture of each picture by name, loaded once. Sizes come from
// the PNG header, so logic tests know sprite sizes without a renderer.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <vector>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/services/services.h"

namespace eng {

class Log;

struct SpriteInfo {
  Vec2i size{};              // pixels; 0 when the file is missing or unreadable
  float pixels_per_unit = 100;
  TextureId texture = 0;
  bool texture_tried = false;
};

// When the sprite catalog gives back the textures of pictures that are not being drawn.
struct TextureBudget {
  // Sprite textures (4 bytes a pixel) a scene keeps before unused ones go.
  size_t bytes = 24u << 20;
  // A texture goes only when it has not been drawn for this many frames (at least 1, so a
  // picture drawn in the frame just ended always stays): 10 s at 60 frames a second. A
  // tray's list of icons left for three seconds and opened again cost 4.5-5 ms to load again
  // in one frame; after ten seconds away that is rare.
  uint64_t idle_frames = 600;
  // Pictures larger than this (backgrounds, panels, bodies) always stay: loading one again
  // would cost a visible hitch (about 2.7 ms a MiB on a desktop core, 36 ms for a
  // full-screen background). Item icons load again in 0.1-0.2 ms, an item's picture on the
  // girl of up to 1 MiB in under 3 ms.
  size_t largest = 1u << 20;
  // Frames between two looks at what could go, while the scene is over its budget.
  uint64_t look_every = 30;
};

// A picture's alpha channel alone, a byte a pixel, rows top to bottom.
struct AlphaMap {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;
  uint8_t at(int x, int y) const { return alpha[static_cast<size_t>(y) * width + x]; }
};

class SpriteCatalog {
 public:
  SpriteCatalog(std::filesystem::path art_dir, Renderer* renderer, Log& log)
      : art_dir_(std::move(art_dir)), renderer_(renderer), log_(log) {}
  const SpriteInfo& info(std::string_view name);
  TextureId texture(std::string_view name);
  TextureId white();  // a plain white texture for fills and fades
  // Gives every sprite texture back to the renderer (the white one stays) and forgets the
  // decoded pixels; sprites drawn later load again. Returns how many textures went.
  int release_textures();
  // Moves on whenever textures were released: a texture id kept by a graphic is good while
  // the epoch it was read in is the current one.
  unsigned epoch() const { return epoch_; }
  // Sprite textures loaded now.
  int loaded_textures() const;
  // Bytes of the sprite textures loaded now from the art folder (pictures made while
  // playing are not counted: they have no file to load again from and never go).
  size_t texture_bytes() const { return texture_bytes_; }
  // Called after each drawn frame: while the textures loaded pass the budget, gives back
  // those not drawn for the budget's idle frames, least recently drawn first, until they
  // are under it. A picture given back loads again the next time it is drawn, before it is
  // drawn (every holder of a texture id reads it again when the epoch moves). Returns how
  // many went.
  int release_unused();
  // Gives one picture of the art folder's texture back now (a view that will not show it
  // for a while, such as a background switched away from); it loads again when next drawn.
  // False when it is not loaded or was made while playing.
  bool release(std::string_view name);
  void set_budget(const TextureBudget& budget);
  const TextureBudget& budget() const { return budget_; }
  // The sprite's pixels, decoded once; null when it cannot be read (logged).
  const Picture* pixels(std::string_view name);
  std::filesystem::path file(std::string_view name) const;
  // The sprite's alpha channel (the shape of a picture drawn over an erasable layer), read
  // once and shared until the next scene change gives it back; null when it cannot be read
  // (logged). A holder keeps its copy alive past that.
  std::shared_ptr<const AlphaMap> alpha(std::string_view name);

  // ---- pictures made while the game runs (a photo, a thumbnail) ---------------------------
  // Shows pic under a sprite name of its own ("photo:3"), replacing one of the same name;
  // its texture is made at once when there is a renderer. The name reads like any sprite.
  void add_picture(std::string_view name, const Picture& pic);
  // Gives the picture's texture back; the name then reads as a missing sprite again.
  void remove_picture(std::string_view name);
  bool has_picture(std::string_view name) const { return runtime_.count(name) != 0; }
  size_t picture_count() const { return runtime_.size(); }

 private:
  std::filesystem::path art_dir_;
  Renderer* renderer_;
  Log& log_;
  std::map<std::string, SpriteInfo, std::less<>> sprites_;
  TextureId white_ = 0;
  unsigned epoch_ = 1;
  std::map<std::string, std::optional<Picture>, std::less<>> pixels_;
  std::map<std::string, std::shared_ptr<const AlphaMap>, std::less<>> alphas_;
  std::map<std::string, bool, std::less<>> runtime_;  // names added by add_picture
  TextureBudget budget_;
  size_t texture_bytes_ = 0;
  uint64_t next_look_ = 0;  // the renderer's frame of the next look at what could go
  struct Unused {
    uint64_t drawn;
    SpriteInfo* sprite;
  };
  std::vector<Unused> unused_;  // kept between looks: a look allocates nothing
};

// Reads width and height from a PNG file's header; false when it is not a PNG.
bool read_png_size(const std::filesystem::path& file, Vec2i& size);

}  // namespace eng
