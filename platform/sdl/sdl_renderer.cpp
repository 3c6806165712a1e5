// SdlRenderer: textures, quads as geometry, cached text, the frame target and read-back.
#include "platform/sdl/sdl_renderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "engine/ui/png_decode.h"
#include "platform/sdl/decode_ahead.h"

namespace eng {

namespace {

constexpr size_t kTextCacheSize = 160;  // text textures kept; the oldest unused one goes first
// ... and no more than this many bytes of them: a count-up or a long wrapped text can make
// a hundred large ones in a scene.
constexpr size_t kTextCacheBytes = 6u << 20;
constexpr size_t kFontCacheSize = 16;   // open fonts (size and weight)
// A text not drawn for this many frames goes, however small the cache (a panel closed, a
// count that moved on); drawn again, it is rendered anew (a label takes 0.1-0.5 ms).
constexpr unsigned long long kTextIdleFrames = 300;

// Text textures are looked up by a view, so a hit builds no string.
struct TextKeyView {
  std::string_view text;
  int px;
  bool bold;
  int wrap;
  int align;
  auto tie() const { return std::tie(text, px, bold, wrap, align); }
};

struct TextKey {
  std::string text;
  int px;
  bool bold;
  int wrap;
  int align;
  auto tie() const { return std::tie(text, px, bold, wrap, align); }
  TextKeyView view() const { return {text, px, bold, wrap, align}; }
};

struct TextKeyLess {
  using is_transparent = void;
  static TextKeyView v(const TextKey& k) { return k.view(); }
  static TextKeyView v(const TextKeyView& k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const { return v(a).tie() < v(b).tie(); }
};

struct TextEntry {
  SDL_Texture* texture = nullptr;  // null: rendering failed (logged once)
  int w = 0, h = 0;
  unsigned long long last_used = 0;
  size_t bytes() const { return static_cast<size_t>(w) * h * 4; }
};

struct FontEntry {
  TTF_Font* font = nullptr;
  unsigned long long last_used = 0;
};

struct Texture {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  bool opaque = false;  // no alpha channel: drawn without blending unless faded
  bool solid = false;   // every texel is solid_color: drawn as a filled shape, no texture
  SDL_Color solid_color{};
  unsigned long long last_drawn = 0;  // the frame it was last drawn in (or made in)
  bool update_failed = false;         // an update was refused (logged once)
};

// What a quad is drawn with: the texture and what is known of its texels.
struct QuadSource {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  bool opaque = false;
  bool solid = false;
  SDL_Color solid_color{};
};

QuadSource source_of(const Texture& t) { return {t.texture, t.w, t.h, t.opaque, t.solid, t.solid_color}; }

// Whether the w x h RGBA texels (rows pitch bytes apart) are all the same; the colour in out.
bool uniform_rgba(const uint8_t* px, int w, int h, int pitch, SDL_Color& out) {
  if (w <= 0 || h <= 0) return false;
  uint32_t first;
  std::memcpy(&first, px, 4);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = px + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < w; ++x)
      if (std::memcmp(row + x * 4, &first, 4) != 0) return false;
  }
  out = {px[0], px[1], px[2], px[3]};
  return true;
}

constexpr int kSolidCheckTexels = 64 * 64;  // pictures up to this size are checked for one colour

Uint8 to_byte(float c) { return static_cast<Uint8>(std::lround(clamp01(c) * 255.0f)); }

// Fonts are opened at few sizes: exact up to 32 px, then in steps that a scale tween
// cannot multiply without bound. The drawn size is exact; the geometry scales the rest.
int font_step(float px) {
  if (px < 0.5f) return 0;
  if (px <= 32) return static_cast<int>(std::lround(px));
  const int step = px <= 64 ? 2 : px <= 128 ? 4 : 8;
  return static_cast<int>(std::lround(px / step)) * step;
}

}  // namespace

struct SdlRenderer::State {
  SDL_Renderer* r = nullptr;
  std::filesystem::path assets;
  Vec2i logical;
  Target target_kind = Target::Output;
  SDL_Texture* target = nullptr;   // Offscreen only
  Vec2i output{};                  // output size the layout was made for
  SDL_Rect viewport{};             // letterboxed area, output pixels
  float scale = 1;                 // drawn pixels per logical pixel
  float origin_x = 0, origin_y = 0;  // where logical (0, top) lands in the drawn surface

  std::unordered_map<TextureId, Texture> textures;
  TextureId next_id = 1;
  std::map<TextKey, TextEntry, TextKeyLess> texts;
  size_t text_bytes = 0;  // pixels held by the cached text textures
  std::map<std::pair<int, bool>, FontEntry> fonts;
  bool font_error_logged[2] = {false, false};
  unsigned long long frame = 1;
  int text_renders = 0;
  bool own_ttf = false, own_img = false;
  SDL_Surface* direct = nullptr;  // filled straight into by fill(), when set
  DecodeAhead* ahead = nullptr;   // the first scene's pictures, decoded on a worker

  // Deferred: the frame as recorded, drawn once when it is read.
  struct Command {
    QuadSource source;
    Vec2 corners[4];
    Vec2 uv[4];
    Color color;
    bool clipped;
    RectF clip;  // logical pixels
  };
  std::vector<Command> pending;  // reused every frame
  Color pending_clear{};
  bool pending_drawn = true;
  // Textures given back while the recorded frame, not drawn yet, still shows them: they live
  // until that frame is drawn or replaced. A scene change gives back every picture of the
  // old scene, and drawing its last frame only to let them go cost a frame's drawing and
  // SDL's scratch copies on top of the old scene's pictures.
  std::vector<SDL_Texture*> retired;
  // Destroys the texture now, or once the recorded frame that shows it is done with.
  void retire(SDL_Texture* texture);
  void drop_retired();

  // The cut set by set_clip (logical pixels), and the one SDL holds now (drawn pixels).
  bool clip_on = false;
  RectF clip{};
  bool sdl_clip_on = false;
  SDL_Rect sdl_clip{};
  // A logical box as whole drawn pixels.
  SDL_Rect drawn_box(const RectF& box) const;
  void apply_clip(const SDL_Rect* box);  // null: none
  void layout();
  void clear_frame(Color clear);
  // Draws now, or records the quad when deferred.
  void submit(const QuadSource& src, const Vec2 corners[4], const Vec2 uv[4], Color color);
  void flush();  // Deferred: draws the recorded frame if it has not been drawn
  void draw_geometry(const QuadSource& src, const Vec2 corners[4], const Vec2 uv[4], Color color, const RectF* clip);
  // The part of the drawn surface that shows the logical screen, in drawn pixels.
  SDL_FRect area() const;
  // Blends colour c over rect of the direct surface, as SDL's blended fill would.
  void fill(const SDL_Rect& rect, SDL_Color c);
  bool recording = false;  // set_recording: frames are recorded as Deferred ones are
  bool deferred() const { return target_kind == Target::Deferred || recording; }
  TTF_Font* font(int px, bool bold);
  TextureId load_in_bands(std::string_view name);
  std::vector<uint8_t> band, converted;  // load_in_bands' rows, as read and as the texture takes them
  const TextEntry& text(const TextDraw& d, int px, int wrap, int align);
  // Drops the least recently drawn text not drawn this frame; false when every one was.
  bool drop_oldest_text();
  void drop_idle_texts();  // the texts not drawn for kTextIdleFrames
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::filesystem::path assets_dir, Vec2i logical_size, Target target)
    : s_(std::make_unique<State>()) {
  s_->r = renderer;
  s_->assets = std::move(assets_dir);
  s_->logical = logical_size;
  s_->target_kind = target;
  if (target == Target::Offscreen && !SDL_RenderTargetSupported(renderer)) {
    spdlog::warn("renderer: no render targets here; drawing straight to the window (screen reads "
                 "are only valid before the frame is shown)");
    s_->target_kind = Target::Output;
  }
  if (!TTF_WasInit()) {
    if (TTF_Init() == 0) s_->own_ttf = true;
    else spdlog::error("renderer: SDL_ttf did not start: {}", TTF_GetError());
  }
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) spdlog::error("renderer: SDL_image has no PNG: {}", IMG_GetError());
  else s_->own_img = true;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  s_->layout();
}

SdlRenderer::~SdlRenderer() {
  s_->drop_retired();
  for (auto& [id, t] : s_->textures) SDL_DestroyTexture(t.texture);
  for (auto& [k, e] : s_->texts)
    if (e.texture) SDL_DestroyTexture(e.texture);
  for (auto& [k, f] : s_->fonts) TTF_CloseFont(f.font);
  if (s_->target) {
    SDL_SetRenderTarget(s_->r, nullptr);
    SDL_DestroyTexture(s_->target);
  }
  if (s_->own_ttf) TTF_Quit();
  if (s_->own_img) IMG_Quit();
}

// ---- layout: letterbox the logical size into the output ------------------------------------

namespace {
// The largest area of the output that keeps the logical shape, centred, with bands elsewhere.
void letterbox(Vec2i out, Vec2i logical, SDL_Rect& viewport, float& scale) {
  const float fit = std::min(out.x / static_cast<float>(logical.x), out.y / static_cast<float>(logical.y));
  const int w = std::max(1, static_cast<int>(std::lround(logical.x * fit)));
  const int h = std::max(1, static_cast<int>(std::lround(logical.y * fit)));
  viewport = {(out.x - w) / 2, (out.y - h) / 2, w, h};
  scale = h / static_cast<float>(logical.y);
}
}  // namespace

Vec2i SdlRenderer::output_size(SDL_Renderer* r) {
  // With a render target set, SDL reports the target's size as the output: ask the window.
  Vec2i out{};
  if (SDL_Window* window = SDL_RenderGetWindow(r)) {
    SDL_GetWindowSizeInPixels(window, &out.x, &out.y);
  } else {
    SDL_GetRendererOutputSize(r, &out.x, &out.y);
  }
  return out;
}

Vec2i SdlRenderer::output_size() const { return output_size(s_->r); }

void SdlRenderer::State::layout() {
  const Vec2i out = output_size(r);
  if (out == output && (target || target_kind != Target::Offscreen)) return;
  output = out;
  letterbox(out, logical, viewport, scale);
  const int w = viewport.w, h = viewport.h;
  if (target_kind != Target::Offscreen) {
    origin_x = static_cast<float>(viewport.x);
    origin_y = static_cast<float>(viewport.y);
    return;
  }
  origin_x = origin_y = 0;
  if (target) SDL_DestroyTexture(target);
  // SDL's software renderer has its fast blitters for ARGB8888 (and copies that to the
  // window's buffer as it stands); GL reads RGBA32 back without converting.
  SDL_RendererInfo info{};
  const bool software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  target = SDL_CreateTexture(r, software ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32,
                             SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) {
    spdlog::error("renderer: cannot make a {}x{} frame texture ({}); drawing straight to the window", w, h,
                  SDL_GetError());
    target_kind = Target::Output;
    origin_x = static_cast<float>(viewport.x);
    origin_y = static_cast<float>(viewport.y);
    return;
  }
  SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
  SDL_SetRenderTarget(r, target);
}

Vec2i SdlRenderer::screen_size() { return s_->logical; }

Vec2 SdlRenderer::output_to_screen(Vec2 p) const {
  // The letterbox of the output as it is now: a pointer event may arrive after a resize and
  // before the next frame lays the picture out again.
  const Vec2i out = output_size();
  SDL_Rect viewport = s_->viewport;
  float scale = s_->scale;
  if (out != s_->output) letterbox(out, s_->logical, viewport, scale);
  const float x = (p.x - viewport.x) / scale;
  const float y = (p.y - viewport.y) / scale;
  return {x, s_->logical.y - y};
}

Vec2 SdlRenderer::screen_to_output(Vec2 p) const {
  return {s_->viewport.x + p.x * s_->scale, s_->viewport.y + (s_->logical.y - p.y) * s_->scale};
}

// ---- textures -------------------------------------------------------------------------------

namespace {
constexpr size_t kBandBytes = 256u << 10;  // RGBA rows moved at a time: a picture loaded, a texture cleared, the frame read

// How many rows of `row_bytes` make a band: at least one, at most `rows`.
int band_rows_of(size_t row_bytes, int rows) {
  return static_cast<int>(std::clamp<size_t>(kBandBytes / std::max<size_t>(row_bytes, 1), 1,
                                             static_cast<size_t>(std::max(rows, 1))));
}

// The format SDL gives a texture made from the decoded picture: RGBA as it stands when the
// renderer takes it, a format without alpha for an opaque picture.
Uint32 texture_format(SDL_Renderer* r, bool opaque) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0) return SDL_PIXELFORMAT_RGBA32;
  if (!opaque)
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
      if (info.texture_formats[i] == SDL_PIXELFORMAT_RGBA32) return SDL_PIXELFORMAT_RGBA32;
  for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
    const Uint32 f = info.texture_formats[i];
    if (!SDL_ISPIXELFORMAT_FOURCC(f) && SDL_ISPIXELFORMAT_ALPHA(f) == !opaque && SDL_BYTESPERPIXEL(f) == 4) return f;
  }
  return SDL_PIXELFORMAT_RGBA32;
}
}  // namespace

// The picture is read a band of rows at a time straight into its texture, so neither a
// decoded copy of the whole picture nor SDL's converted copy of it lives beside the texture
// while it loads (a full-screen background cost three times its texture for a moment).
TextureId SdlRenderer::State::load_in_bands(std::string_view name) {
  const std::filesystem::path file = assets / "art" / (std::string(name) + ".png");
  std::string why;
  PngRowReader reader;
  if (!reader.open(file, &why)) {
    spdlog::error("renderer: sprite \"{}\": {}", name, why);
    return 0;
  }
  const int w = reader.width(), h = reader.height();
  const bool opaque = reader.opaque();
  const Uint32 format = texture_format(r, opaque);
  SDL_Texture* tex = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!tex) {
    spdlog::error("renderer: sprite \"{}\": no {}x{} texture: {}", name, w, h, SDL_GetError());
    return 0;
  }
  const size_t row_bytes = static_cast<size_t>(w) * 4;
  const int band_rows = band_rows_of(row_bytes, h);
  band.resize(row_bytes * band_rows);
  if (format != SDL_PIXELFORMAT_RGBA32) converted.resize(band.size());
  // A small picture of one colour (a dim, a plain panel) is drawn as a filled shape; it is
  // read in one band.
  bool solid = false;
  SDL_Color solid_color{};
  for (int y = 0; y < h;) {
    const int n = reader.read(band.data(), band_rows, &why);
    if (n <= 0) {
      spdlog::error("renderer: sprite \"{}\": {}", name, n < 0 ? why : "ends early");
      SDL_DestroyTexture(tex);
      return 0;
    }
    if (y == 0 && n == h && w * h <= kSolidCheckTexels)
      solid = uniform_rgba(band.data(), w, h, static_cast<int>(row_bytes), solid_color);
    const uint8_t* rows = band.data();
    if (format != SDL_PIXELFORMAT_RGBA32) {
      SDL_ConvertPixels(w, n, SDL_PIXELFORMAT_RGBA32, band.data(), static_cast<int>(row_bytes), format,
                        converted.data(), static_cast<int>(row_bytes));
      rows = converted.data();
    }
    const SDL_Rect rect{0, y, w, n};
    if (SDL_UpdateTexture(tex, &rect, rows, static_cast<int>(row_bytes)) != 0) {
      spdlog::error("renderer: sprite \"{}\": the texture does not take its pixels: {}", name, SDL_GetError());
      SDL_DestroyTexture(tex);
      return 0;
    }
    y += n;
  }
  // The band buffers are kept for the next picture, unless this one was large.
  if (band.size() > kBandBytes) {
    std::vector<uint8_t>().swap(band);
    std::vector<uint8_t>().swap(converted);
  }
  SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  const TextureId id = next_id++;
  textures[id] = {tex, w, h, opaque, solid, solid_color, frame};
  return id;
}

TextureId SdlRenderer::load_texture(std::string_view sprite_name) {
  SDL_Surface* surface = s_->ahead ? s_->ahead->take(sprite_name) : nullptr;
  if (!surface) return s_->load_in_bands(sprite_name);
  SDL_Texture* tex = SDL_CreateTextureFromSurface(s_->r, surface);
  const int w = surface->w, h = surface->h;
  const bool opaque = surface->format->Amask == 0 && SDL_HasColorKey(surface) == SDL_FALSE;
  // A small picture of one colour (a dim, a plain panel) is drawn as a filled shape.
  bool solid = false;
  SDL_Color solid_color{};
  if (w * h <= kSolidCheckTexels)
    if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0)) {
      if (SDL_LockSurface(rgba) == 0) {
        solid = uniform_rgba(static_cast<const uint8_t*>(rgba->pixels), w, h, rgba->pitch, solid_color);
        SDL_UnlockSurface(rgba);
      }
      SDL_FreeSurface(rgba);
    }
  SDL_FreeSurface(surface);
  if (!tex) {
    spdlog::error("renderer: sprite \"{}\": no texture: {}", sprite_name, SDL_GetError());
    return 0;
  }
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  const TextureId id = s_->next_id++;
  s_->textures[id] = {tex, w, h, opaque, solid, solid_color, s_->frame};
  return id;
}

// A texture the game fills itself (an erasable layer, a photo's preview) is a static one
// changed through SDL_UpdateTexture: a streaming texture would make SDL's GL and GLES
// renderers keep a copy of all its pixels in memory beside the texture, for locking.
TextureId SdlRenderer::create_texture(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  SDL_Texture* tex = SDL_CreateTexture(s_->r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!tex) {
    spdlog::error("renderer: cannot make a {}x{} texture: {}", width, height, SDL_GetError());
    return 0;
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  // A new GL texture holds whatever was in its memory: it is cleared a band of rows at a time.
  const size_t row_bytes = static_cast<size_t>(width) * 4;
  const int band_rows = band_rows_of(row_bytes, height);
  s_->band.assign(row_bytes * band_rows, 0);
  for (int y = 0; y < height; y += band_rows) {
    const SDL_Rect rect{0, y, width, std::min(band_rows, height - y)};
    if (SDL_UpdateTexture(tex, &rect, s_->band.data(), static_cast<int>(row_bytes)) != 0) {
      spdlog::error("renderer: cannot clear a {}x{} texture: {}", width, height, SDL_GetError());
      SDL_DestroyTexture(tex);
      return 0;
    }
  }
  if (s_->band.size() > kBandBytes) std::vector<uint8_t>().swap(s_->band);
  const TextureId id = s_->next_id++;
  s_->textures[id] = {tex, width, height, false, true, SDL_Color{0, 0, 0, 0}, s_->frame};  // cleared above
  return id;
}

void SdlRenderer::update_texture(TextureId id, RectI region, const uint8_t* rgba, int pitch_bytes) {
  auto it = s_->textures.find(id);
  if (it == s_->textures.end() || !rgba) return;
  Texture& t = it->second;
  const int x0 = std::max(region.x, 0), y0 = std::max(region.y, 0);
  const int x1 = std::min(region.x + region.w, t.w), y1 = std::min(region.y + region.h, t.h);
  if (x1 <= x0 || y1 <= y0) return;
  const uint8_t* src = rgba + (y0 - region.y) * pitch_bytes + (x0 - region.x) * 4;
  const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
  // Still one colour? A whole new picture is checked when small; a part must match the rest.
  const bool whole = x0 == 0 && y0 == 0 && x1 == t.w && y1 == t.h;
  if (whole || t.solid) {
    SDL_Color c{};
    const bool one = (whole ? t.w * t.h <= kSolidCheckTexels : true) &&
                     uniform_rgba(src, rect.w, rect.h, pitch_bytes, c);
    const bool same = c.r == t.solid_color.r && c.g == t.solid_color.g && c.b == t.solid_color.b &&
                      c.a == t.solid_color.a;
    t.solid = one && (whole || same);
    if (t.solid) t.solid_color = c;
  }
  if (SDL_UpdateTexture(t.texture, &rect, src, pitch_bytes) != 0 && !t.update_failed) {
    t.update_failed = true;  // said once: a layer updates its texture every frame of a drag
    spdlog::error("renderer: a {}x{} texture does not take its new pixels: {}", t.w, t.h, SDL_GetError());
  }
}

void SdlRenderer::destroy_texture(TextureId id) {
  auto it = s_->textures.find(id);
  if (it == s_->textures.end()) return;
  s_->retire(it->second.texture);
  s_->textures.erase(it);
}

void SdlRenderer::State::retire(SDL_Texture* tex) {
  if (!tex) return;
  const bool shown = !pending_drawn && std::any_of(pending.begin(), pending.end(),
                                                   [tex](const Command& c) { return c.source.texture == tex; });
  if (shown) retired.push_back(tex);
  else SDL_DestroyTexture(tex);
}

void SdlRenderer::State::drop_retired() {
  for (SDL_Texture* t : retired) SDL_DestroyTexture(t);
  retired.clear();
}

Vec2i SdlRenderer::texture_size(TextureId id) {
  auto it = s_->textures.find(id);
  return it == s_->textures.end() ? Vec2i{} : Vec2i{it->second.w, it->second.h};
}

// ---- frame ----------------------------------------------------------------------------------

void SdlRenderer::begin_frame(Color clear) {
  ++s_->frame;
  s_->clip_on = false;
  if (s_->frame % 60 == 0) s_->drop_idle_texts();
  if (s_->deferred()) {
    s_->pending.clear();
    s_->drop_retired();  // nothing recorded shows them any more
    s_->pending_clear = clear;
    s_->pending_drawn = false;
    return;
  }
  s_->layout();
  s_->clear_frame(clear);
}

void SdlRenderer::State::clear_frame(Color clear) {
  const SDL_Rect& v = viewport;
  const bool bars = !target && (v.w != output.x || v.h != output.y);
  if (bars) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
  }
  SDL_SetRenderDrawColor(r, to_byte(clear.r), to_byte(clear.g), to_byte(clear.b), 255);
  if (bars) SDL_RenderFillRect(r, &v);
  else SDL_RenderClear(r);
}

void SdlRenderer::State::submit(const QuadSource& src, const Vec2 corners[4], const Vec2 uv[4], Color color) {
  if (!deferred()) {
    draw_geometry(src, corners, uv, color, clip_on ? &clip : nullptr);
    return;
  }
  Command& c = pending.emplace_back();
  c.source = src;
  std::copy(corners, corners + 4, c.corners);
  std::copy(uv, uv + 4, c.uv);
  c.color = color;
  c.clipped = clip_on;
  c.clip = clip;
}

SDL_Rect SdlRenderer::State::drawn_box(const RectF& box) const {
  const long x0 = std::lround(origin_x + box.x * scale), x1 = std::lround(origin_x + box.right() * scale);
  const long y0 = std::lround(origin_y + (logical.y - box.top()) * scale);
  const long y1 = std::lround(origin_y + (logical.y - box.y) * scale);
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::max(0L, x1 - x0)),
          static_cast<int>(std::max(0L, y1 - y0))};
}

void SdlRenderer::State::apply_clip(const SDL_Rect* box) {
  if (!box) {
    if (sdl_clip_on) SDL_RenderSetClipRect(r, nullptr);
    sdl_clip_on = false;
    return;
  }
  if (sdl_clip_on && SDL_RectEquals(box, &sdl_clip)) return;
  SDL_RenderSetClipRect(r, box);
  sdl_clip = *box;
  sdl_clip_on = true;
}

void SdlRenderer::set_clip(const RectF* box) {
  s_->clip_on = box != nullptr;
  if (box) s_->clip = *box;
}

void SdlRenderer::State::flush() {
  if (pending_drawn) return;
  pending_drawn = true;
  layout();
  clear_frame(pending_clear);
  for (const Command& c : pending) draw_geometry(c.source, c.corners, c.uv, c.color, c.clipped ? &c.clip : nullptr);
  apply_clip(nullptr);
  drop_retired();
}

void SdlRenderer::end_frame() {
  s_->clip_on = false;
  s_->apply_clip(nullptr);
}

void SdlRenderer::decode_ahead(DecodeAhead* ahead) { s_->ahead = ahead; }

void SdlRenderer::set_recording(bool on) {
  if (s_->recording && !on) {
    s_->recording = false;
    s_->flush();
  }
  s_->recording = on;
}

void SdlRenderer::present() {
  s_->flush();  // a recorded frame is drawn before it is shown
  s_->apply_clip(nullptr);
  if (!s_->target) {
    SDL_RenderPresent(s_->r);
    return;
  }
  SDL_SetRenderTarget(s_->r, nullptr);
  SDL_SetRenderDrawColor(s_->r, 0, 0, 0, 255);
  SDL_RenderClear(s_->r);
  SDL_RenderCopy(s_->r, s_->target, nullptr, &s_->viewport);
  SDL_RenderPresent(s_->r);
  SDL_SetRenderTarget(s_->r, s_->target);
}

// The frame is read a band of rows at a time: SDL's GL renderer reads each call's rows into
// a buffer of its own before converting them into the picture, a second copy of the whole
// frame for the moment of a photo (7.6 MB in a 1035 x 1840 window) if it were read at once.
Picture SdlRenderer::read_screen() {
  s_->flush();
  Picture p;
  const SDL_Rect rect = s_->target ? SDL_Rect{0, 0, s_->viewport.w, s_->viewport.h} : s_->viewport;
  p.width = rect.w;
  p.height = rect.h;
  const size_t row_bytes = static_cast<size_t>(rect.w) * 4;
  p.rgba.resize(row_bytes * rect.h);
  const int band_rows = band_rows_of(row_bytes, rect.h);
  for (int y = 0; y < rect.h; y += band_rows) {
    const SDL_Rect band{rect.x, rect.y + y, rect.w, std::min(band_rows, rect.h - y)};
    if (SDL_RenderReadPixels(s_->r, &band, SDL_PIXELFORMAT_RGBA32, p.rgba.data() + row_bytes * y,
                             static_cast<int>(row_bytes)) != 0) {
      spdlog::error("renderer: cannot read the screen: {}", SDL_GetError());
      return {};
    }
  }
  return p;
}

namespace {
bool near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// An upright, unmirrored rectangle with upright texture coordinates: a plain copy does it,
// and the software renderer's blitter is many times faster than its triangle filler.
bool upright(const Vec2 c[4], const Vec2 uv[4]) {
  return near(c[0].y, c[1].y) && near(c[1].x, c[2].x) && near(c[2].y, c[3].y) && near(c[3].x, c[0].x) &&
         c[1].x > c[0].x && c[3].y > c[0].y && near(uv[0].x, uv[3].x) && near(uv[1].x, uv[2].x) &&
         near(uv[0].y, uv[1].y) && near(uv[2].y, uv[3].y) && uv[1].x > uv[0].x && uv[0].y > uv[3].y;
}

// An axis-aligned rectangle, whichever corner comes first and whatever the texture mapping.
bool axis_aligned(const Vec2 c[4]) {
  return (near(c[0].y, c[1].y) && near(c[1].x, c[2].x) && near(c[2].y, c[3].y) && near(c[3].x, c[0].x)) ||
         (near(c[0].x, c[1].x) && near(c[1].y, c[2].y) && near(c[2].x, c[3].x) && near(c[3].y, c[0].y));
}

Uint8 mul_byte(Uint8 a, Uint8 b) { return static_cast<Uint8>((a * b + 127) / 255); }
}  // namespace

void SdlRenderer::fill_directly_into(SDL_Surface* surface) {
  if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888 || s_->target_kind == Target::Offscreen) return;
  s_->direct = surface;
}

// Two channels of each 0xAARRGGBB word at once: (red, blue) and (alpha, green), each lane
// 16 bits wide. Per lane, d * (256 - w) + s * w stays below 65536 because the weights sum
// to 256.
void SdlRenderer::State::fill(const SDL_Rect& rect, SDL_Color c) {
  SDL_Rect cut;
  const SDL_Rect whole{0, 0, direct->w, direct->h};
  if (!SDL_IntersectRect(&rect, &whole, &cut)) return;
  SDL_RenderFlush(r);  // what SDL has queued lies under this
  const uint32_t w = c.a + (c.a >> 7), iw = 256 - w;  // 0..256
  const uint32_t src_rb = ((static_cast<uint32_t>(c.r) << 16) | c.b) * w;
  const uint32_t src_ag = ((255u << 16) | c.g) * w;
  for (int y = cut.y; y < cut.y + cut.h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(direct->pixels) + static_cast<size_t>(y) * direct->pitch);
    for (int x = cut.x; x < cut.x + cut.w; ++x) {
      const uint32_t d = row[x];
      const uint32_t rb = (((d & 0x00ff00ffu) * iw + src_rb) >> 8) & 0x00ff00ffu;
      const uint32_t ag = ((((d >> 8) & 0x00ff00ffu) * iw + src_ag) >> 8) & 0x00ff00ffu;
      row[x] = rb | (ag << 8);
    }
  }
}

SDL_FRect SdlRenderer::State::area() const {
  if (target) return {0, 0, static_cast<float>(viewport.w), static_cast<float>(viewport.h)};
  return {static_cast<float>(viewport.x), static_cast<float>(viewport.y), static_cast<float>(viewport.w),
          static_cast<float>(viewport.h)};
}

// Every quad is cut to the drawn area first: nothing off screen is drawn, a copy is made only
// of the texels that show, and a stretched picture never makes the software renderer scale it
// to its whole size (a dim over 4000 x 4000 pixels). A picture of one colour is a filled shape.
void SdlRenderer::State::draw_geometry(const QuadSource& q, const Vec2 corners[4], const Vec2 uv[4], Color color,
                                       const RectF* clip) {
  const SDL_Color c{to_byte(color.r), to_byte(color.g), to_byte(color.b), to_byte(color.a)};
  SDL_FPoint p[4];
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i = 0; i < 4; ++i) {
    p[i] = {origin_x + corners[i].x * scale, origin_y + (logical.y - corners[i].y) * scale};
    x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x), y0 = std::min(y0, p[i].y), y1 = std::max(y1, p[i].y);
  }
  SDL_FRect a = area();
  if (clip) {
    // A cut: whole drawn pixels, so that every way of drawing below stops at the same edge.
    const SDL_Rect cut = drawn_box(*clip);
    const float ax1 = std::min(a.x + a.w, static_cast<float>(cut.x + cut.w));
    const float ay1 = std::min(a.y + a.h, static_cast<float>(cut.y + cut.h));
    a.x = std::max(a.x, static_cast<float>(cut.x));
    a.y = std::max(a.y, static_cast<float>(cut.y));
    a.w = ax1 - a.x;
    a.h = ay1 - a.y;
    if (!(a.w > 0 && a.h > 0)) return;
    apply_clip(&cut);  // the copy widened to whole texels and the triangles are cut by SDL
  } else {
    apply_clip(nullptr);
  }
  const float cx0 = std::max(x0, a.x), cy0 = std::max(y0, a.y);
  const float cx1 = std::min(x1, a.x + a.w), cy1 = std::min(y1, a.y + a.h);
  if (!(cx1 > cx0 && cy1 > cy0)) return;  // off screen, or of no size

  if (q.solid) {
    const SDL_Color f{mul_byte(c.r, q.solid_color.r), mul_byte(c.g, q.solid_color.g), mul_byte(c.b, q.solid_color.b),
                      mul_byte(c.a, q.solid_color.a)};
    if (f.a == 0) return;
    SDL_SetRenderDrawBlendMode(r, f.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, f.r, f.g, f.b, f.a);
    if (axis_aligned(corners)) {
      const SDL_FRect rect{cx0, cy0, cx1 - cx0, cy1 - cy0};
      if (direct && f.a != 255) {
        // The pixels SDL's fill would cover: its corner and size cut to whole pixels.
        fill({static_cast<int>(rect.x), static_cast<int>(rect.y), std::max(static_cast<int>(rect.w), 1),
              std::max(static_cast<int>(rect.h), 1)},
             f);
      } else {
        SDL_RenderFillRectF(r, &rect);
      }
    } else {
      SDL_Vertex v[4];
      for (int i = 0; i < 4; ++i) v[i] = {p[i], f, {0, 0}};
      static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
      SDL_RenderGeometry(r, nullptr, v, 4, kIndices, 6);
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return;
  }

  SDL_Texture* tex = q.texture;
  SDL_SetTextureBlendMode(tex, q.opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  if (upright(corners, uv)) {
    int tw = q.w, th = q.h;
    if (tw <= 0 || th <= 0) SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    SDL_Rect src{static_cast<int>(std::lround(uv[0].x * tw)), static_cast<int>(std::lround(uv[3].y * th)),
                 static_cast<int>(std::lround((uv[1].x - uv[0].x) * tw)),
                 static_cast<int>(std::lround((uv[0].y - uv[3].y) * th))};
    SDL_FRect dst{p[3].x, p[3].y, p[1].x - p[3].x, p[1].y - p[3].y};
    if (src.w <= 0 || src.h <= 0) return;
    if (dst.x < cx0 || dst.y < cy0 || dst.x + dst.w > cx1 || dst.y + dst.h > cy1) {
      // Keep the texels that show, widened to whole texels so the mapping stays exact.
      const float kx = src.w / dst.w, ky = src.h / dst.h;  // texels per drawn pixel
      const int sx0 = std::max(src.x, static_cast<int>(std::floor(src.x + (cx0 - dst.x) * kx)));
      const int sx1 = std::min(src.x + src.w, static_cast<int>(std::ceil(src.x + (cx1 - dst.x) * kx)));
      const int sy0 = std::max(src.y, static_cast<int>(std::floor(src.y + (cy0 - dst.y) * ky)));
      const int sy1 = std::min(src.y + src.h, static_cast<int>(std::ceil(src.y + (cy1 - dst.y) * ky)));
      if (sx1 <= sx0 || sy1 <= sy0) return;
      dst = {dst.x + (sx0 - src.x) / kx, dst.y + (sy0 - src.y) / ky, (sx1 - sx0) / kx, (sy1 - sy0) / ky};
      src = {sx0, sy0, sx1 - sx0, sy1 - sy0};
    }
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_RenderCopyF(r, tex, &src, &dst);
    return;
  }
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].position = p[i];
    v[i].color = c;
    v[i].tex_coord = {uv[i].x, uv[i].y};
  }
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(r, tex, v, 4, kIndices, 6);
}

void SdlRenderer::draw_quad(TextureId id, const Vec2 corners[4], const Vec2 uv[4], Color color) {
  auto it = s_->textures.find(id);
  if (it == s_->textures.end()) return;
  it->second.last_drawn = s_->frame;  // asked to draw, even faded out: it is in use
  if (color.a <= 0) return;
  s_->submit(source_of(it->second), corners, uv, color);
}

uint64_t SdlRenderer::frames_begun() { return s_->frame; }

uint64_t SdlRenderer::last_drawn(TextureId id) {
  auto it = s_->textures.find(id);
  return it == s_->textures.end() ? 0 : it->second.last_drawn;
}

// ---- text -----------------------------------------------------------------------------------

TTF_Font* SdlRenderer::State::font(int px, bool bold) {
  const auto key = std::make_pair(px, bold);
  if (auto it = fonts.find(key); it != fonts.end()) {
    it->second.last_used = frame;
    return it->second.font;
  }
  if (fonts.size() >= kFontCacheSize) {
    auto oldest = fonts.begin();
    for (auto it = fonts.begin(); it != fonts.end(); ++it)
      if (it->second.last_used < oldest->second.last_used) oldest = it;
    TTF_CloseFont(oldest->second.font);
    fonts.erase(oldest);
  }
  const std::filesystem::path file = assets / "fonts" / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
  SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
  TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
  if (!f) {
    if (!font_error_logged[bold]) {
      font_error_logged[bold] = true;
      spdlog::error("renderer: cannot open the font {}: {}", file.string(), rw ? TTF_GetError() : SDL_GetError());
    }
    return nullptr;
  }
  fonts.emplace(key, FontEntry{f, frame});
  return f;
}

const TextEntry& SdlRenderer::State::text(const TextDraw& d, int px, int wrap, int align) {
  const TextKeyView view{d.text, px, d.bold, wrap, align};
  if (auto it = texts.find(view); it != texts.end()) {
    it->second.last_used = frame;
    return it->second;
  }
  // The oldest entries not drawn this frame go; a frame with more texts than the cache grows it.
  if (texts.size() >= kTextCacheSize) drop_oldest_text();
  TextEntry e;
  e.last_used = frame;
  if (TTF_Font* f = font(px, d.bold)) {
    TTF_SetFontWrappedAlign(f, align);
    ++text_renders;
    const std::string text(d.text);  // a new text: the only time its characters are copied
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, wrap);
    if (!surface) {
      spdlog::error("renderer: text \"{}\" does not render: {}", d.text, TTF_GetError());
    } else {
      e.texture = SDL_CreateTextureFromSurface(r, surface);
      e.w = surface->w;
      e.h = surface->h;
      SDL_FreeSurface(surface);
      if (e.texture) {
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
      }
    }
  }
  text_bytes += e.bytes();
  const TextEntry& added = texts.emplace(TextKey{std::string(d.text), px, d.bold, wrap, align}, e).first->second;
  while (text_bytes > kTextCacheBytes && drop_oldest_text()) {
  }
  return added;
}

bool SdlRenderer::State::drop_oldest_text() {
  auto oldest = texts.end();
  for (auto it = texts.begin(); it != texts.end(); ++it)
    if (it->second.last_used < frame && (oldest == texts.end() || it->second.last_used < oldest->second.last_used))
      oldest = it;
  if (oldest == texts.end()) return false;
  if (oldest->second.texture) SDL_DestroyTexture(oldest->second.texture);
  text_bytes -= oldest->second.bytes();
  texts.erase(oldest);
  return true;
}

void SdlRenderer::State::drop_idle_texts() {
  for (auto it = texts.begin(); it != texts.end();) {
    if (it->second.last_used + kTextIdleFrames > frame) {
      ++it;
      continue;
    }
    retire(it->second.texture);
    text_bytes -= it->second.bytes();
    it = texts.erase(it);
  }
}

void SdlRenderer::release_cached_text() {
  for (auto& [key, e] : s_->texts) s_->retire(e.texture);  // a recorded frame may still show them
  s_->texts.clear();
  s_->text_bytes = 0;
  for (auto& [key, f] : s_->fonts) TTF_CloseFont(f.font);
  s_->fonts.clear();
}

void SdlRenderer::draw_text(const TextDraw& d) {
  if (d.text.empty() || d.color.a <= 0) return;
  const float wanted = d.font_px * s_->scale;  // drawn pixels
  const int px = font_step(wanted);
  if (px <= 0) return;
  const float k = wanted / px;  // geometry scale of the texture

  // The box's own axes, so a rotated box gets rotated text.
  const Vec2 bl = d.corners[0];
  Vec2 ex = d.corners[1] - bl, ey = d.corners[3] - bl;
  const float box_w = ex.length(), box_h = ey.length();
  ex = box_w > 0 ? ex * (1 / box_w) : Vec2{1, 0};
  ey = box_h > 0 ? ey * (1 / box_h) : Vec2{0, 1};

  const int wrap = box_w > 0 ? std::max(1, static_cast<int>(box_w * s_->scale / k)) : 0;
  const int align = std::clamp(d.align_h, 0, 2);  // TTF_WRAPPED_ALIGN_LEFT, CENTER, RIGHT
  const TextEntry& e = s_->text(d, px, wrap, align);
  if (!e.texture) return;

  const float tw = e.w * k / s_->scale, th = e.h * k / s_->scale;  // logical pixels
  const float x = align == 0 ? 0 : align == 1 ? (box_w - tw) / 2 : box_w - tw;
  const int av = std::clamp(d.align_v, 0, 2);
  const float top = box_h - (av == 0 ? 0 : av == 1 ? (box_h - th) / 2 : box_h - th);  // from the bottom
  auto at = [&](float u, float v) { return bl + ex * u + ey * v; };
  const Vec2 corners[4] = {at(x, top - th), at(x + tw, top - th), at(x + tw, top), at(x, top)};
  static const Vec2 kUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  s_->submit(QuadSource{e.texture, e.w, e.h, false, false, {}}, corners, kUv, d.color);
}

int SdlRenderer::cached_texts() const { return static_cast<int>(s_->texts.size()); }
size_t SdlRenderer::cached_text_bytes() const { return s_->text_bytes; }
int SdlRenderer::text_renders() const { return s_->text_renders; }

}  // namespace eng
