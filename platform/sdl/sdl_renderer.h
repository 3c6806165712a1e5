// SdlRenderer: the engine's Renderer over an SDL_Renderer, for a window or a software
// renderer on a memory surface (headless). Draws in logical pixels (1080 x 1920 or the
// --size), origin bottom-left, letterboxed into whatever the output is.
//
// What it does
//  [x] Sprites: load_texture("name") reads <assets>/art/name.png with SDL2_image through
//      SDL_RWops; a missing or broken file is logged once and gives 0.
//  [x] Updatable RGBA textures: update_texture copies only the given region. They are static
//      textures updated through SDL_UpdateTexture, so no renderer keeps a copy of their pixels.
//  [x] draw_quad: any four corners (rotated, skewed) as two triangles of SDL_RenderGeometry,
//      tinted by the colour, alpha-blended, linear filtering.
//  [x] draw_text: DejaVuSans / DejaVuSans-Bold from <assets>/fonts through SDL2_ttf. Fonts
//      are cached per rounded pixel size, text textures per (text, size, bold, wrap width,
//      line alignment) in a small LRU; they are rendered white and tinted by the vertex
//      colour, so a colour change costs nothing. '\n' breaks lines, words wrap to the box
//      width, the block is aligned in the box and drawn as geometry on the box's axes, so
//      rotated boxes get rotated text. A frame whose texts were all seen before allocates
//      nothing.
//  [x] The frame is drawn in one of three ways, chosen at construction:
//      - Target::Output: straight into the renderer's output. For a software renderer on a
//        memory surface, which keeps its pixels, so read_screen works at any time.
//      - Target::Deferred (headless): like Output, but the frame is recorded and drawn only
//        when it is read (read_screen), so a run that never looks at the screen does not pay
//        the software renderer's few milliseconds per frame. A texture destroyed while the
//        recorded frame uses it lives on until that frame is drawn or the next one begins
//        (the frame still reads as it was recorded); a texture updated after the frame was
//        recorded and before it is read shows its new pixels (between frames nothing does).
//      - Target::Offscreen: into a texture at the output's letterboxed resolution; present()
//        copies it to the window. A window's back buffer is undefined after a present, the
//        texture is not: read_screen gives the last frame at any time, and sprites and text
//        are drawn at the display's real resolution (high-DPI stays sharp), unlike a fixed
//        logical-size back buffer. Mapping logical pixels to the texture is one scale factor.
//  [x] read_screen: the last frame, RGBA rows top to bottom, at the drawn resolution (the
//      --size headless; the letterboxed window area in a window).
//  [x] output_to_screen: maps output pixels (window events) to logical screen pixels.
//  [ ] No batching: one SDL_RenderGeometry call per quad.
//  [ ] No recovery of textures after a lost device (SDL_RENDER_DEVICE_RESET); Linux GL and
//      the software renderer do not lose them.
//  [x] Each texture knows the frame it was last drawn in (a draw_quad asked for it, recorded
//      or drawn at once, faded or not), so the sprite catalog can give back what is unused.
//  [x] set_clip: quads and texts after it are cut to a box, at whole drawn pixels, on every
//      way of drawing (plain copies, filled boxes, triangles), recorded frames included.
//  [ ] Text is not clipped to its own box; a box of zero width does not wrap.
//
// The SDL_Renderer is borrowed: destroy the SdlRenderer first (it frees its textures).
#pragma once
#include <SDL.h>

#include <filesystem>
#include <memory>

#include "engine/services/services.h"

namespace eng {

class DecodeAhead;

class SdlRenderer final : public Renderer {
 public:
  enum class Target { Output, Deferred, Offscreen };

  SdlRenderer(SDL_Renderer* renderer, std::filesystem::path assets_dir, Vec2i logical_size, Target target);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  Vec2i screen_size() override;  // the logical size
  TextureId load_texture(std::string_view sprite_name) override;
  TextureId create_texture(int width, int height) override;  // starts transparent
  // region in texture pixels, rows top to bottom; rgba points at the region's top-left
  // pixel and pitch_bytes is the distance between its rows. Clipped to the texture.
  void update_texture(TextureId tex, RectI region, const uint8_t* rgba, int pitch_bytes) override;
  void destroy_texture(TextureId tex) override;
  Vec2i texture_size(TextureId tex) override;
  void begin_frame(Color clear) override;
  void draw_quad(TextureId tex, const Vec2 corners[4], const Vec2 uv[4], Color color) override;
  void draw_text(const TextDraw& text) override;
  void set_clip(const RectF* box) override;
  void end_frame() override;
  Picture read_screen() override;
  void release_cached_text() override;
  uint64_t frames_begun() override;
  uint64_t last_drawn(TextureId tex) override;

  // While on, frames are recorded and drawn only when read or shown, as Deferred ones are
  // (scripts in a web page step many frames at once and show only the last one). Turning it
  // off draws the frame recorded last.
  void set_recording(bool on);
  // Shows the last frame (Offscreen: letterboxed in black; Output: SDL_RenderPresent).
  // Called by the window loop after each frame, and again when the window is exposed.
  void present();
  // Output pixels (window events scaled to the output) to logical screen pixels, origin
  // bottom-left. Points in the letterbox bars fall outside 0..size.
  Vec2 output_to_screen(Vec2 output_px) const;
  // The window's size in drawable pixels (the surface's when there is no window), whatever
  // render target is set. The letterbox follows it every frame, so a resized or maximised
  // window shows the whole picture at the largest size that keeps the logical shape.
  Vec2i output_size() const;
  static Vec2i output_size(SDL_Renderer* renderer);

  // The software renderer's own surface (headless, ARGB8888): filled rectangles (dims,
  // plain panels) are then blended straight into it, several times faster than the
  // software renderer's own blended fill. Any other surface, or an offscreen target, keeps
  // SDL's fill.
  void fill_directly_into(SDL_Surface* surface);

  // Pictures decoded ahead on a worker (the first scene's) are taken from here before a
  // sprite is decoded on this thread; null: none (again). The caller keeps it alive.
  void decode_ahead(DecodeAhead* ahead);

  // The other way: a logical screen point (origin bottom-left) as output pixels.
  Vec2 screen_to_output(Vec2 screen_px) const;

  // For tests: how many text textures are cached, and how many were ever rendered.
  int cached_texts() const;
  size_t cached_text_bytes() const;  // pixels of the cached text textures
  int text_renders() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace eng
