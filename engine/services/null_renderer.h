// A renderer that draws nothing: the base of the test and benchmark renderers, which
// override only what they record. Textures made are numbered from 1; sprites load as none.
#pragma once
#include "engine/services/services.h"

namespace eng {

class NullRenderer : public Renderer {
 public:
  Vec2i screen{1080, 1920};
  int textures_made = 0;

  Vec2i screen_size() override { return screen; }
  TextureId load_texture(std::string_view) override { return 0; }
  TextureId create_texture(int, int) override { return ++textures_made; }
  void update_texture(TextureId, RectI, const uint8_t*, int) override {}
  void destroy_texture(TextureId) override {}
  Vec2i texture_size(TextureId) override { return {1, 1}; }
  void begin_frame(Color) override {}
  void draw_quad(TextureId, const Vec2[4], const Vec2[4], Color) override {}
  void draw_text(const TextDraw&) override {}
  void end_frame() override {}
  Picture read_screen() override { return {}; }
};

}  // namespace eng
