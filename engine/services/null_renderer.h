// A renderer that draws nothing: the base of the test and benchmark renderers, which
// override only what they record. Textures made are numbered from 1; sprites load as none.
// It counts frames and notes the frame each texture was last drawn in, as a real renderer
// does (a subclass that draws quads itself calls note_drawn).
#pragma once
#include <unordered_map>

#include "engine/services/services.h"

namespace eng {

class NullRenderer : public Renderer {
 public:
  Vec2i screen{1080, 1920};
  int textures_made = 0;

  Vec2i screen_size() override { return screen; }
  TextureId load_texture(std::string_view) override { return 0; }
  TextureId create_texture(int, int) override {
    note_drawn(++textures_made);
    return textures_made;
  }
  void update_texture(TextureId, RectI, const uint8_t*, int) override {}
  void destroy_texture(TextureId tex) override { drawn_in_.erase(tex); }
  Vec2i texture_size(TextureId) override { return {1, 1}; }
  void begin_frame(Color) override { ++frames_; }
  void draw_quad(TextureId tex, const Vec2[4], const Vec2[4], Color) override { note_drawn(tex); }
  void draw_text(const TextDraw&) override {}
  void end_frame() override {}
  Picture read_screen() override { return {}; }
  uint64_t frames_begun() override { return frames_; }
  uint64_t last_drawn(TextureId tex) override {
    auto it = drawn_in_.find(tex);
    return it == drawn_in_.end() ? 0 : it->second;
  }

 protected:
  void note_drawn(TextureId tex) {
    if (tex) drawn_in_[tex] = frames_;
  }

 private:
  uint64_t frames_ = 0;
  std::unordered_map<TextureId, uint64_t> drawn_in_;
};

}  // namespace eng
