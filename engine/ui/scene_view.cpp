// The interface's view of the world's walk: which components draw, lay out, look or group
// hits; the draw list in order; the main camera; and drawing a frame.
#include "engine/tree/view.h"

#include <algorithm>

#include "engine/services/services.h"
#include "engine/tree/world.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/hit_group.h"
#include "engine/ui/sprite_catalog.h"

namespace eng {

class SceneView final : public TreeView {
 public:
  SceneView(const std::filesystem::path& art_dir, Renderer* renderer, Log& log) : sprites_(art_dir, renderer, log) {}

  uint8_t roles_of(Component& c) const override {
    uint8_t k = 0;
    if (dynamic_cast<Graphic*>(&c)) k |= kGraphic;
    if (dynamic_cast<Canvas*>(&c)) k |= kCanvas;
    if (dynamic_cast<Camera*>(&c)) k |= kCamera;
    if (dynamic_cast<PointerHitGroup*>(&c)) k |= kHitGroup;
    if (dynamic_cast<Button*>(&c)) k |= kButton;
    if (k & (kCanvas | kHitGroup | kButton)) k |= kScopes;
    return k;
  }

  void begin_walk(unsigned long long version) override {
    version_ = version;
    graphics_.clear();
    canvases_.clear();
    main_camera_ = nullptr;
  }

  // Graphics under a canvas sort by its order, others by their own; the hit group and canvas
  // above are carried down, the button only to the graphics of its own node.
  void enter_node(Node& n, ViewScope& scope) override {
    PointerHitGroup* own_group = nullptr;
    Button* button = nullptr;
    for (auto& cp : n.components()) {
      Component& c = *cp;
      const uint8_t roles = c.view_roles();
      if (roles & kCanvas) scope.canvas = &c;  // the last canvas of a node rules
      if (c.destroy_pending()) continue;
      if ((roles & kHitGroup) && !own_group) own_group = static_cast<PointerHitGroup*>(&c);
      if ((roles & kButton) && !button) button = static_cast<Button*>(&c);
    }
    scope.node_mark = button;
    if (own_group) {
      own_group->parent_group_ = static_cast<const PointerHitGroup*>(scope.group);
      own_group->cache_version_ = version_;
      scope.group = own_group;
    }
  }

  void add(Component& c, const ViewScope& scope) override {
    const uint8_t roles = c.view_roles();
    if (roles & kCanvas) canvases_.push_back(static_cast<Canvas*>(&c));
    if (!c.enabled()) return;
    if (roles & kGraphic) {
      auto* g = static_cast<Graphic*>(&c);
      auto* canvas = static_cast<Canvas*>(scope.canvas);
      g->group_ = static_cast<const PointerHitGroup*>(scope.group);
      g->button_ = static_cast<const Button*>(scope.node_mark);
      g->cache_version_ = version_;
      graphics_.push_back({canvas ? canvas->sort_order : g->sorting_order, g, canvas});
    }
    if ((roles & kCamera) && !main_camera_) main_camera_ = static_cast<Camera*>(&c);
  }

  void end_walk() override { sort_draw_list(); }

  void fit_layout() override {
    for (Canvas* c : canvases_)
      if (c->is_active_and_enabled()) c->fit();
  }

  Camera* main_camera() const override { return main_camera_; }

  const std::vector<Graphic*>& draw_order() override {
    // Sort orders are plain fields: a change to one re-sorts, an unchanged frame does not.
    bool changed = false;
    for (DrawEntry& e : graphics_) {
      const int key = e.canvas ? e.canvas->sort_order : e.graphic->sorting_order;
      if (key != e.key) {
        e.key = key;
        changed = true;
      }
    }
    if (changed) sort_draw_list();
    return draw_list_;
  }

  void render(Renderer& r, World& world, Color clear) override {
    Camera* cam = main_camera_;
    r.begin_frame(cam ? cam->background : clear);
    if (cam) {
      const std::vector<Graphic*>& order = draw_order();
      draw_run_.assign(order.begin(), order.end());  // a draw that changes the tree keeps this list
      DrawContext ctx{r, *cam, r.screen_size(), world};
      ctx.prepare();
      DrawClip clip(ctx);  // what a ClipRect above a graphic cuts away is not drawn
      for (Graphic* g : draw_run_)
        if (clip.before(*g)) g->draw(ctx);
    }
    r.end_frame();
    sprites_.release_unused();  // pictures left unused a while, once the scene's pass its budget
  }

  SpriteCatalog& sprites() override { return sprites_; }
  int release_textures() override { return sprites_.release_textures(); }
  size_t texture_bytes() const override { return sprites_.texture_bytes(); }

 private:
  enum Role : uint8_t { kGraphic = 1, kCanvas = 2, kCamera = 4, kHitGroup = 8, kButton = 16 };

  struct DrawEntry {
    int key;         // the sort order it was placed by
    Graphic* graphic;
    Canvas* canvas;  // whose sort order it follows; null: its own
  };

  // Stable by scene order without stable_sort's buffer: the walk order breaks ties.
  void sort_draw_list() {
    order_.resize(graphics_.size());
    for (size_t i = 0; i < graphics_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [this](size_t a, size_t b) {
      return graphics_[a].key != graphics_[b].key ? graphics_[a].key < graphics_[b].key : a < b;
    });
    draw_list_.clear();
    for (size_t i : order_) draw_list_.push_back(graphics_[i].graphic);
  }

  unsigned long long version_ = 0;
  std::vector<DrawEntry> graphics_;      // in scene order
  std::vector<Graphic*> draw_list_;      // sorted
  std::vector<Graphic*> draw_run_;
  std::vector<size_t> order_;
  std::vector<Canvas*> canvases_;
  Camera* main_camera_ = nullptr;
  SpriteCatalog sprites_;
};

std::unique_ptr<TreeView> make_tree_view(const std::filesystem::path& art_dir, Renderer* renderer, Log& log) {
  return std::make_unique<SceneView>(art_dir, renderer, log);
}

}  // namespace eng
