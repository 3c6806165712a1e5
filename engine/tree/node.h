// Node: one object of the scene tree. Name, active flags, parent and ordered children,
// a 2D transform (position, rotation about z in degrees, scale), an optional rectangle for
// interface layout, and the components that give it behaviour.
//
// Sections: activity, hierarchy, transform, rectangle, components.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {

class Component;
class World;

// Layout box of an interface node, in the parent's units. The node's local position is the
// pivot's place; size and pivot give the box around it.
struct RectData {
  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};
};

class Node final : public Object {
 public:
  Node(World& world, std::string name);
  ~Node() override;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  // ---- activity -----------------------------------------------------------------------
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  // Runs the enable/disable hooks of the subtree at once when the effective state changes.
  void set_active(bool active);

  // ---- hierarchy ----------------------------------------------------------------------
  Node* parent() const { return parent_; }
  size_t child_count() const { return children_.size(); }
  Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  Node* find_child(std::string_view name) const;
  // Relative path "A/B/C" below this node; "" is the node itself.
  Node* find(std::string_view path) const;
  // "/Top/Child/Leaf" from the scene root.
  std::string path() const;
  std::string describe() const override { return path(); }
  // Moves this node under new_parent (at the end). keep_world keeps its world transform.
  void set_parent(Node* new_parent, bool keep_world = false);
  Node* add_child(std::unique_ptr<Node> child);  // takes ownership, appends, returns it
  // Gives up a child without running any hook (loaders move built trees with it).
  std::unique_ptr<Node> detach_child(Node* child);
  Node* create_child(std::string name);
  int sibling_index() const;
  void set_sibling_index(int index);  // clamped
  void set_as_last_sibling() { set_sibling_index(1 << 30); }
  bool is_descendant_of(const Node* ancestor) const;  // true for the node itself
  // The scene root above this node (a node without parent).
  Node* root();

  // ---- transform ----------------------------------------------------------------------
  // The world transform is kept, and worked out again only after this node or a parent
  // moved, turned or scaled (a change marks the subtree; setting the same value marks
  // nothing).
  Vec3 local_position() const { return local_position_; }
  void set_local_position(Vec3 p) {
    if (p == local_position_) return;
    local_position_ = p;
    mark_moved();
  }
  float local_rotation() const { return local_rotation_; }  // degrees about z
  void set_local_rotation(float deg) {
    if (deg == local_rotation_) return;
    local_rotation_ = deg;
    mark_moved();
  }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s) {
    if (s == local_scale_) return;
    local_scale_ = s;
    mark_moved();
  }

  Vec3 position() const;  // world
  void set_position(Vec3 world_pos);
  float rotation() const;  // world, degrees
  void set_rotation(float world_deg);
  Vec2 lossy_scale() const;  // product of scales up the tree
  Vec2 local_to_world(Vec2 local) const;
  Vec2 world_to_local(Vec2 world) const;
  // Maps a point in the parent's space to world space (the parent's local_to_world).
  Vec2 parent_to_world(Vec2 p) const;

  // ---- rectangle ----------------------------------------------------------------------
  bool has_rect() const { return has_rect_; }
  const RectData& rect() const { return rect_; }
  void set_rect(RectData r) { rect_ = r; has_rect_ = true; }
  void set_size(Vec2 size) { rect_.size = size; has_rect_ = true; }
  // Corners bl, br, tr, tl of the rectangle in world space.
  void world_corners(Vec2 out[4]) const;
  // Whether the world point lies inside the rectangle (never for a node scaled to nothing).
  bool rect_contains_world(Vec2 world_point) const;
  // True when this node or a parent has a zero x or y scale: it covers no area at all, and
  // points cannot be mapped into it.
  bool collapsed() const;

  // ---- components ---------------------------------------------------------------------
  template <class T, class... A>
  T& add_component(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    attach_component(std::move(c));
    return ref;
  }
  Component* attach_component(std::unique_ptr<Component> c);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* get_component() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !destroyed_component(c.get())) return t;
    return nullptr;
  }
  Component* get_component(std::string_view type_name) const;
  // This node and its descendants, depth first, in scene order.
  template <class T>
  void get_components_in_children(std::vector<T*>& out, bool include_inactive = true) const {
    if (!include_inactive && !active_in_hierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !destroyed_component(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->get_components_in_children(out, include_inactive);
  }
  template <class T>
  T* get_component_in_children() const {
    std::vector<T*> all;
    get_components_in_children(all);
    return all.empty() ? nullptr : all.front();
  }

 private:
  friend class World;
  friend class Component;
  friend class TweenManager;  // fetches the transforms a step is about to write ahead of it
  static bool destroyed_component(const Component* c);
  void remove_component_now(Component* c);
  // The tree's shape, activity or components changed: the world's cached walks are stale.
  void structure_changed() const;
  void mark_moved() {
    if (!world_dirty_) mark_subtree_moved();
  }
  void mark_subtree_moved();
  // The world transform: world point = (a, b; c, d) * local point + (tx, ty).
  struct WorldTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    float z = 0, rotation = 0;
    Vec2 scale{1, 1};
  };
  const WorldTransform& world_transform() const {
    if (world_dirty_) update_world_transform();
    return to_world_;
  }
  void update_world_transform() const;

  World* world_;
  // The local transform and the dirty mark that writing it sets, in 32 bytes from a 16-byte
  // boundary: a move reads and writes one cache line of the node, never two.
  alignas(16) Vec3 local_position_{};
  mutable bool world_dirty_ = true;  // true for every node below a dirty one as well
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;  // set when attached to an active root
  bool has_rect_ = false;
  Vec3 local_scale_{1, 1, 1};
  float local_rotation_ = 0;
  std::vector<std::unique_ptr<Node>> children_;  // read by the dirty mark, next to it
  std::string name_;
  Node* parent_ = nullptr;
  RectData rect_{};
  std::vector<std::unique_ptr<Component>> components_;
  mutable WorldTransform to_world_;
};

}  // namespace eng
