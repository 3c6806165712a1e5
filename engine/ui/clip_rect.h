// ClipRect: cuts everything drawn below its node to the node's rectangle, and lets no
// pointer hit land on what it cuts away. A scroll view's viewport carries one so that its
// list shows only inside it:
//
//   {"name": "Items", "rect": {"size": [900, 600]},
//    "components": [{"type": "Image", "color": "#00000000"}, {"type": "ClipRect"},
//                   {"type": "ScrollView", "content": "Items/List"}],
//    "children": [{"name": "List", ...}]}
//
// The cut on screen is the upright box around the rectangle (a turned node cuts to the box
// around it); clip rects inside each other cut to their common part. The node's own graphics
// are cut too. Switched off, or on a node without a rectangle, it cuts nothing.
//
// The draw step sets the renderer's cut before each graphic (DrawClip); a graphic wholly cut
// away is not drawn at all. Which clip rect a graphic sits under is looked up again only
// after the tree changed.
#pragma once
#include "engine/tree/component.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"

namespace eng {

class ClipRect : public Component {
  ENG_COMPONENT(ClipRect)
 public:
  // The enabled clip rect above this one's node, or null.
  const ClipRect* outer() const;
  // Whether the world point lies inside its rectangle and those of the clip rects above.
  bool shows(Vec2 world_point) const;
  // Its box on screen (pixels, origin bottom-left) cut by those above; empty when nothing shows.
  RectF screen_box(const DrawContext& ctx) const;
  static void reflect(TypeBuilder<ClipRect>& t);

 private:
  mutable const ClipRect* outer_ = nullptr;
  mutable unsigned long long version_ = 0;  // the tree's structure version outer_ was found in
};

// The nearest enabled clip rect at or above the node, or null (a fresh look-up).
const ClipRect* find_clip_rect(const Node& node);
// The same for a graphic's node, kept on the graphic until the tree changes.
const ClipRect* clip_rect_of(const Graphic& graphic);
// Whether a hit at the world point on the graphic falls on a part cut away.
bool clipped_away(const Graphic& graphic, Vec2 world_point);

// The cut through one draw step: before() sets the renderer's cut for each graphic; the
// cut is lifted when the step ends (the destructor).
class DrawClip {
 public:
  explicit DrawClip(DrawContext& ctx) : ctx_(ctx) {}
  ~DrawClip();
  DrawClip(const DrawClip&) = delete;
  DrawClip& operator=(const DrawClip&) = delete;
  // False when the graphic is wholly cut away (draw nothing).
  bool before(const Graphic& graphic);

 private:
  DrawContext& ctx_;
  const ClipRect* current_ = nullptr;
  bool set_ = false;  // the renderer holds a cut
  bool visible_ = true;
  RectF box_;
};

}  // namespace eng
