// Node: hierarchy, activity and transform.
#include "engine/tree/node.h"

#include <algorithm>
#include <cmath>

#include "engine/tree/component.h"
#include "engine/tree/world.h"

namespace eng {

// Keeps a tree in which each parent owns its children and components, and children point back
// without owning. Moves only mark a subtree dirty; update_world_transform later rebuilds a node's
// cached matrix from its parent's. Changes to the tree's shape are reported to the world, which
// also runs the activation walks when a node's effective activity changes.
Node::Node(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Node::~Node() {
  // Children first, then components, so references read as empty from the leaves up.
  children_.clear();
  components_.clear();
}

bool Node::destroyed_component(const Component* c) { return c->destroy_pending(); }

// ---- activity -----------------------------------------------------------------------------

void Node::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  const bool parent_active = parent_ ? parent_->active_in_hierarchy_ : false;
  if (!parent_) return;  // a detached root: the world decides
  const bool now = parent_active && active_self_;
  // Under an inactive parent only active_self_ changes; it takes effect once the parent becomes
  // active.
  if (now == active_in_hierarchy_) return;
  if (now) world_->activate_tree(*this);
  else world_->deactivate_tree(*this);
}

// ---- hierarchy ----------------------------------------------------------------------------

Node* Node::find_child(std::string_view name) const {
  // Skipping children about to be destroyed lets a live one of the same name be found.
  for (auto& c : children_)
    if (c->name_ == name && !c->destroy_pending()) return c.get();
  return nullptr;
}

// Walks from this node, not from the root: empty parts are skipped, so a leading slash has no
// effect and an empty path gives the node itself. From /A/C, "../B" steps up to A and then down to
// /A/B. Going above the root gives null.
Node* Node::find(std::string_view path) const {
  const Node* at = this;
  while (!path.empty() && at) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) {
      if (part == "..") at = at->parent_;
      else if (part != ".") at = at->find_child(part);
    }
    // Needed to end the walk: npos + 1 wraps to 0, so the last part would be taken again and
    // again.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Node*>(at);
}

std::string Node::path() const {
  // A root adds nothing, so its name never appears: its child A has the path "/A".
  if (!parent_) return "";
  std::string up = parent_->path();
  return up + "/" + name_;
}

Node* Node::add_child(std::unique_ptr<Node> child) {
  Node* raw = child.get();
  raw->parent_ = this;
  children_.push_back(std::move(child));
  // Comes after parent_ is set, since the cached transforms now depend on the new parent. Activity
  // is left alone here; set_parent settles it afterwards.
  raw->mark_subtree_moved();
  structure_changed();
  return raw;
}

void Node::structure_changed() const { world_->structure_changed(); }

Node* Node::create_child(std::string name) { return world_->create_node(std::move(name), this); }

// Hands ownership to the caller, so dropping the result destroys the node. Null means it was not a
// child here and nothing changed.
std::unique_ptr<Node> Node::detach_child(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  owned->mark_subtree_moved();
  structure_changed();
  return owned;
}

void Node::set_parent(Node* new_parent, bool keep_world) {
  // is_descendant_of counts the node itself, so this refuses both self-parenting and cycles. A
  // root is refused too, as no parent holds the pointer to move.
  if (!new_parent || new_parent == parent_ || new_parent->is_descendant_of(this) || !parent_) return;
  // Read before detaching, while the old parent still defines the world placement.
  const Vec3 wpos = position();
  const float wrot = rotation();
  const Vec2 wscale = lossy_scale();
  const bool was_active = active_in_hierarchy_;
  std::unique_ptr<Node> owned = parent_->detach_child(this);
  new_parent->add_child(std::move(owned));
  if (keep_world) {
    set_position(wpos);
    set_rotation(wrot);
    const Vec2 ps = new_parent->lossy_scale();
    // Divides out the new parent's scale: a world scale of 2 under a parent scale of 4 becomes
    // 0.5. A zero parent axis gives 0 instead of a division by zero.
    set_local_scale({ps.x != 0 ? wscale.x / ps.x : 0, ps.y != 0 ? wscale.y / ps.y : 0, local_scale_.z});
  }
  // Compared only after the move, so hooks run with the node in its new place, and none run if
  // activity is unchanged.
  const bool now = new_parent->active_in_hierarchy_ && active_self_;
  if (now && !was_active) world_->activate_tree(*this);
  else if (!now && was_active) world_->deactivate_tree(*this);
}

int Node::sibling_index() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Node::set_sibling_index(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  const int from = sibling_index();
  const int to = std::clamp(index, 0, static_cast<int>(sib.size()) - 1);
  if (from == to) return;
  std::unique_ptr<Node> owned = std::move(sib[from]);
  sib.erase(sib.begin() + from);
  // The index counts after the removal: moving A to 2 in A B C D leaves B C D, then gives B C A D.
  sib.insert(sib.begin() + to, std::move(owned));
  structure_changed();
}

bool Node::is_descendant_of(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

Node* Node::root() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

// ---- transform ----------------------------------------------------------------------------

void Node::mark_subtree_moved() {
  world_dirty_ = true;
  // A dirty child can be skipped because its whole subtree is dirty already; clearing a node's
  // flag without refreshing its parent would break that.
  for (auto& c : children_)
    if (!c->world_dirty_) c->mark_subtree_moved();
}

void Node::update_world_transform() const {
  const float r = local_rotation_ * 3.14159265358979f / 180.0f;
  const float cs = std::cos(r), sn = std::sin(r);
  // Local: scale, then turn, then move.
  const float la = cs * local_scale_.x, lb = -sn * local_scale_.y, lc = sn * local_scale_.x, ld = cs * local_scale_.y;
  WorldTransform& w = to_world_;
  if (!parent_) {
    w = {la, lb, lc, ld, local_position_.x, local_position_.y, local_position_.z, local_rotation_,
         {local_scale_.x, local_scale_.y}};
  } else {
    const WorldTransform& p = parent_->world_transform();
    // Parent matrix times local matrix, so the local step applies first. With a turn of 90 and
    // scale (2, 1), the local matrix takes (1, 0) to (0, 2).
    w.a = p.a * la + p.b * lc;
    w.b = p.a * lb + p.b * ld;
    w.c = p.c * la + p.d * lc;
    w.d = p.c * lb + p.d * ld;
    w.tx = p.a * local_position_.x + p.b * local_position_.y + p.tx;
    w.ty = p.c * local_position_.x + p.d * local_position_.y + p.ty;
    w.z = p.z + local_position_.z;
    // Rotation and scale are tracked apart from the matrix and can differ from it. Under a parent
    // scaled (2, 1), a child turned by 90 has scale.x 2, yet its x axis is 1 long in the world.
    w.rotation = p.rotation + local_rotation_;
    w.scale = {p.scale.x * local_scale_.x, p.scale.y * local_scale_.y};
  }
  world_dirty_ = false;
}

Vec2 Node::local_to_world(Vec2 p) const {
  const WorldTransform& w = world_transform();
  return {w.a * p.x + w.b * p.y + w.tx, w.c * p.x + w.d * p.y + w.ty};
}

Vec2 Node::parent_to_world(Vec2 p) const { return parent_ ? parent_->local_to_world(p) : p; }

Vec2 Node::world_to_local(Vec2 w) const {
  // Undoes each level from the root down, in reverse order: move, turn, scale. For a root at x 10
  // with scale 2, world x 14 becomes 4, then 2.
  Vec2 p = parent_ ? parent_->world_to_local(w) : w;
  p = rotate(p - local_position_.xy(), -local_rotation_);
  return {local_scale_.x != 0 ? p.x / local_scale_.x : 0, local_scale_.y != 0 ? p.y / local_scale_.y : 0};
}

Vec3 Node::position() const {
  if (!parent_) return local_position_;
  const Vec2 p = parent_->local_to_world(local_position_.xy());
  return {p.x, p.y, parent_->world_transform().z + local_position_.z};
}

void Node::set_position(Vec3 world_pos) {
  const Vec2 local = parent_ ? parent_->world_to_local(world_pos.xy()) : world_pos.xy();
  const float z = world_pos.z - (parent_ ? parent_->world_transform().z : 0.0f);
  set_local_position({local.x, local.y, z});
}

float Node::rotation() const { return world_transform().rotation; }

void Node::set_rotation(float world_deg) { set_local_rotation(world_deg - (parent_ ? parent_->rotation() : 0.0f)); }

Vec2 Node::lossy_scale() const { return world_transform().scale; }

// ---- rectangle ----------------------------------------------------------------------------

void Node::world_corners(Vec2 out[4]) const {
  // The pivot is a fraction of the size and sits at the local origin: size 100 with pivot 0.5
  // spans -50 to 50.
  const float x0 = -rect_.pivot.x * rect_.size.x, y0 = -rect_.pivot.y * rect_.size.y;
  const float x1 = x0 + rect_.size.x, y1 = y0 + rect_.size.y;
  out[0] = local_to_world({x0, y0});
  out[1] = local_to_world({x1, y0});
  out[2] = local_to_world({x1, y1});
  out[3] = local_to_world({x0, y1});
}

bool Node::collapsed() const {
  const Vec2 s = lossy_scale();
  return s.x == 0 || s.y == 0;
}

bool Node::rect_contains_world(Vec2 w) const {
  // Must come first: world_to_local returns 0 on a collapsed axis, which would often count as
  // inside wherever the point was.
  if (collapsed()) return false;
  const Vec2 p = world_to_local(w);
  const float x0 = -rect_.pivot.x * rect_.size.x, y0 = -rect_.pivot.y * rect_.size.y;
  return p.x >= x0 && p.x <= x0 + rect_.size.x && p.y >= y0 && p.y <= y0 + rect_.size.y;
}

// ---- components ---------------------------------------------------------------------------

Component* Node::attach_component(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The hooks below reach the world through node_, so it is set before they run.
  raw->node_ = this;
  components_.push_back(std::move(c));
  structure_changed();
  if (active_in_hierarchy_) {
    raw->awoken_ = true;
    raw->on_awake();
    // Checked again because on_awake may have disabled the component, deactivated the node or
    // asked for destruction.
    if (raw->enabled_ && active_in_hierarchy_ && !raw->destroy_pending()) {
      raw->enable_called_ = true;
      raw->on_enable();
      world_->on_component_enabled(*raw);
    }
  }
  return raw;
}

Component* Node::get_component(std::string_view type_name) const {
  for (auto& c : components_)
    if (c->type_name() == type_name && !c->destroy_pending()) return c.get();
  return nullptr;
}

void Node::remove_component_now(Component* c) {
  auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == c; });
  // Frees the component at once and calls no hooks, so c must not be used afterwards.
  if (it != components_.end()) components_.erase(it);
  structure_changed();
}


}  // namespace eng
