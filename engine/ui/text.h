// Text: a label drawn in its node's rectangle. Sizes are in the node's units (reference
// pixels under a canvas).
#pragma once
#include <string>

#include "engine/ui/graphic.h"

namespace eng {

class Text : public Graphic {
  ENG_COMPONENT(Text)
 public:
  Text() { raycast_target = false; }
  std::string text;
  float font_size = 48;
  int align_h = 1;  // 0 left, 1 centre, 2 right
  int align_v = 1;  // 0 top, 1 middle, 2 bottom
  bool bold = false;

  void set_text(std::string s) { text = std::move(s); }
  void draw(DrawContext& ctx) override;
  static void reflect(TypeBuilder<Text>& t);
};

}  // namespace eng
