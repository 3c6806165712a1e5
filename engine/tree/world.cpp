// World: the frame loop, the lifecycle walk, routines, destroys and scene loads.
#include "engine/tree/world.h"

#include "engine/services/null_services.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_library.h"
#include "engine/tree/view.h"
#include "engine/tween/tween.h"

namespace eng {

struct World::RoutineSlot {
  RoutineId id;
  Routine::Handle handle;
  Component* owner = nullptr;
  Ref<Component> owner_ref;
  WaitKind kind = WaitKind::None;
  double resume_at = 0;
  unsigned long long wait_frame = 0;
  bool waited_in_end_of_frame = false;
  bool running = false;
  bool cancel = false;
  bool dead = false;
};

namespace {
Services filled(Services s, NullServices& nulls) {
  nulls.fill(s);
  return s;
}
}  // namespace

World::World(Services services, const Registry& registry, WorldConfig config)
    : null_services_(std::make_unique<NullServices>()),
      services_(filled(services, *null_services_)),
      registry_(registry),
      config_(std::move(config)),
      log_(std::make_unique<Log>()),
      tweens_(std::make_unique<TweenManager>()),
      input_(std::make_unique<Input>(*this)),
      scenes_(std::make_unique<SceneLibrary>(config_.assets_dir / "scenes", config_.assets_dir / "prefabs")),
      view_(make_tree_view(config_.assets_dir / "art", services_.renderer, *log_)),
      sprites_(&view_->sprites()),
      triggers_(std::make_unique<TriggerSystem>()),
      scene_root_(std::make_unique<Node>(*this, "")),
      kept_root_(std::make_unique<Node>(*this, "")) {
  scene_root_->active_in_hierarchy_ = true;
  kept_root_->active_in_hierarchy_ = true;
  if (!config_.assets_dir.empty())
    for (auto& e : scenes_->load_index()) log_->error(e.to_string());
}

bool World::claim_single(Component& self) {
  Ref<Component>& slot = singles_[std::string(self.type_name())];
  const bool first = !slot || slot.get() == &self;
  if (first) {
    slot = Ref<Component>(&self);
  } else {
    // Switched off before it goes, so nothing under the copy starts, plays or draws.
    self.node().set_active(false);
    destroy(&self.node());
  }
  keep_across_loads(&self.node());
  return first;
}

void World::set_single(Component& self) { singles_[std::string(self.type_name())] = Ref<Component>(&self); }

void World::set_single(Component& self, std::string_view as) { singles_[std::string(as)] = Ref<Component>(&self); }

Component* World::single_of(std::string_view type_name) {
  auto it = singles_.find(type_name);
  return it == singles_.end() ? nullptr : it->second.get();
}

World::~World() {
  // Tear down without running hooks into a half-destroyed world: routines first, then nodes.
  for (auto& s : routines_)
    if (s->handle) s->handle.destroy();
  routines_.clear();
  scene_root_.reset();
  kept_root_.reset();
}

ClipId World::clip(const Clip& clip) {
  if (clip.empty() || !services_.audio) return 0;
  auto it = clips_.find(clip.name);
  if (it != clips_.end()) return it->second;
  const ClipId id = services_.audio->load_clip(clip.name);
  clips_.emplace(clip.name, id);
  return id;
}

Vec2i World::screen_size() { return services_.renderer ? services_.renderer->screen_size() : config_.screen_size; }

// ---- frame ----------------------------------------------------------------------------------

void World::frame(double dt) {
  delta_ = dt;
  time_ += dt;
  ++frame_count_;
  if (services_.audio) services_.audio->advance(dt);
  prepare_layout();          // canvases follow the screen and camera before anything is hit
  input_->dispatch();        // 1. pointer events to the topmost hit target
  run_starts();              // 2. on_start before a component's first update
  run_updates();             // 3. on_update in scene order
  resume_routines(false);    // 4. routines whose wait has run out
  tweens_->step(dt);         // 5. tweens and their callbacks
  triggers_->step(*this);    // 6. trigger shapes that began to overlap
  render();                  // 7. draw
  resume_routines(true);     // 8. end-of-frame routines: the drawn frame can be read here
  apply_destroys();          // 9. destroys, then a requested scene load (which may destroy
  apply_scene_load();        //    the copies of kept managers at once)
  apply_destroys();
  if (services_.store->checkpoint_due()) services_.store->checkpoint();  // 10. a long scene's journal
}

void World::prepare_layout() {
  refresh_lists();
  view_->fit_layout();
}

void World::run_starts() {
  for (int guard = 0; guard < 16 && !pending_starts_.empty(); ++guard) {
    std::vector<Ref<Component>> now;
    now.swap(pending_starts_);
    for (auto& r : now) {
      Component* c = r.get();
      if (!c || c->started_ || !c->is_active_and_enabled() || c->destroy_pending()) continue;
      c->started_ = true;
      c->on_start();
    }
  }
}

void World::run_updates() {
  refresh_lists();
  update_run_.assign(update_list_.begin(), update_list_.end());
  // Destroys wait for the end of the frame, so every pointer here stays valid.
  for (Component* c : update_run_) {
    if (!c->is_active_and_enabled() || !c->started_ || c->destroy_pending()) continue;
    c->on_update();
  }
}

// ---- lifecycle walk -------------------------------------------------------------------------

void World::on_component_enabled(Component& c) {
  if (!c.started_) pending_starts_.emplace_back(&c);
}

void World::activate_tree(Node& n) {
  if (n.active_in_hierarchy_) return;
  n.active_in_hierarchy_ = true;
  structure_changed();
  // Index loops: hooks may add components or children while we walk.
  for (size_t i = 0; i < n.components_.size(); ++i) {
    if (!n.active_in_hierarchy_) return;
    Component* c = n.components_[i].get();
    if (c->destroy_pending()) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->on_awake();
    }
    if (c->enabled_ && !c->enable_called_ && n.active_in_hierarchy_ && !c->destroy_pending()) {
      c->enable_called_ = true;
      c->on_enable();
      on_component_enabled(*c);
    }
  }
  // A hook may also move a child away (a manager that keeps its node across loads): walk the
  // children as they were, then any that hooks added.
  std::vector<Ref<Node>> kids;
  kids.reserve(n.children_.size());
  for (auto& ch : n.children_) kids.emplace_back(ch.get());
  for (auto& r : kids) {
    if (!n.active_in_hierarchy_) return;
    Node* ch = r.get();
    if (ch && ch->parent() == &n && ch->active_self_) activate_tree(*ch);
  }
  for (size_t i = 0; i < n.children_.size(); ++i) {
    if (!n.active_in_hierarchy_) return;
    Node* ch = n.children_[i].get();
    if (ch->active_self_) activate_tree(*ch);
  }
}

void World::deactivate_tree(Node& n) {
  if (!n.active_in_hierarchy_) return;
  n.active_in_hierarchy_ = false;
  structure_changed();
  for (size_t i = 0; i < n.components_.size(); ++i) {
    Component* c = n.components_[i].get();
    stop_routines_of(*c);
    if (c->enable_called_) {
      c->enable_called_ = false;
      c->on_disable();
    }
  }
  for (size_t i = 0; i < n.children_.size(); ++i) deactivate_tree(*n.children_[i]);
}

// ---- nodes ----------------------------------------------------------------------------------

Node* World::create_node(std::string name, Node* parent) {
  Node* p = parent ? parent : scene_root_.get();
  Node* n = p->add_child(std::make_unique<Node>(*this, std::move(name)));
  if (p->active_in_hierarchy_) activate_tree(*n);
  return n;
}

namespace {
// Builds an inactive copy of the subtree; records original -> copy for every object.
std::unique_ptr<Node> copy_tree(World& world, const Node& from, std::vector<std::pair<Object*, Object*>>& map,
                                std::vector<std::pair<const Component*, Component*>>& comps) {
  auto n = std::make_unique<Node>(world, from.name());
  map.emplace_back(const_cast<Node*>(&from), n.get());
  n->set_local_position(from.local_position());
  n->set_local_rotation(from.local_rotation());
  n->set_local_scale(from.local_scale());
  if (from.has_rect()) n->set_rect(from.rect());
  if (!from.active_self()) n->set_active(false);
  for (auto& c : from.components()) {
    if (c->destroy_pending()) continue;
    std::unique_ptr<Component> copy = create_component(world.registry(), c->type_name());
    if (!copy) {
      world.log().error(fmt::format("copy of {}: component type {} is not registered", from.path(), c->type_name()));
      continue;
    }
    copy->set_enabled(c->enabled());
    Component* raw = n->attach_component(std::move(copy));  // inactive: no hooks yet
    map.emplace_back(c.get(), raw);
    comps.emplace_back(c.get(), raw);
  }
  for (auto& ch : from.children()) {
    if (ch->destroy_pending()) continue;
    n->add_child(copy_tree(world, *ch, map, comps));
  }
  return n;
}
}  // namespace

Node* World::instantiate(const Node& original, Node* parent) {
  Node* p = parent ? parent : (original.parent() ? original.parent() : scene_root_.get());
  std::vector<std::pair<Object*, Object*>> map;
  std::vector<std::pair<const Component*, Component*>> comps;
  std::unique_ptr<Node> copy = copy_tree(*this, original, map, comps);
  std::sort(map.begin(), map.end());
  const RemapFn remap = [&map](Object* o) -> Object* {
    auto it = std::lower_bound(map.begin(), map.end(), std::make_pair(o, static_cast<Object*>(nullptr)));
    return (it != map.end() && it->first == o) ? it->second : o;
  };
  for (auto& [from, to] : comps) {
    const TypeInfo* info = registry_.find(from->type_name());
    for (auto& f : info->fields)
      if (!f.state) f.copy(*from, *to, remap);
  }
  Node* raw = p->add_child(std::move(copy));
  if (p->active_in_hierarchy_ && raw->active_self_) activate_tree(*raw);
  return raw;
}

void World::destroy(Node* node) {
  if (!node || node->destroy_pending_ || node == scene_root_.get() || node == kept_root_.get()) return;
  node->destroy_pending_ = true;
  structure_changed();
  destroy_nodes_.emplace_back(node);
}

void World::destroy(Component* component) {
  if (!component || component->destroy_pending_) return;
  component->destroy_pending_ = true;
  structure_changed();
  destroy_components_.emplace_back(component);
}

void World::keep_across_loads(Node* node) {
  if (!node || node->is_descendant_of(kept_root_.get())) return;
  node->set_parent(kept_root_.get(), true);
}

Node* World::find(std::string_view path) {
  if (path.empty() || path == "/") return nullptr;
  if (path.front() == '/') path.remove_prefix(1);
  if (Node* n = scene_root_->find(path); n && n != scene_root_.get()) return n;
  if (Node* n = kept_root_->find(path); n && n != kept_root_.get()) return n;
  return nullptr;
}

void World::destroy_now(Node* node) {
  deactivate_tree(*node);
  std::vector<Component*> all;
  node->get_components_in_children(all);
  for (Component* c : all) c->on_destroy();
  if (Node* p = node->parent()) p->detach_child(node);  // the unique_ptr dies here
}

void World::apply_destroys() {
  for (int guard = 0; guard < 8 && (!destroy_components_.empty() || !destroy_nodes_.empty()); ++guard) {
    std::vector<Ref<Component>> comps;
    comps.swap(destroy_components_);
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c) continue;
      stop_routines_of(*c);
      if (c->enable_called_) {
        c->enable_called_ = false;
        c->on_disable();
      }
      c->on_destroy();
      c->node().remove_component_now(c);
    }
    std::vector<Ref<Node>> nodes;
    nodes.swap(destroy_nodes_);
    for (auto& r : nodes)
      if (Node* n = r.get()) destroy_now(n);
  }
}

// ---- scenes ---------------------------------------------------------------------------------

void World::load_scene(std::string_view name) {
  if (scenes_->index_of(name) < 0) {
    log_->error(fmt::format("load scene \"{}\": not a scene of the index", name));
    return;
  }
  pending_scene_ = std::string(name);
  scene_pending_ = true;
}

void World::load_scene(int index) {
  const auto& names = scenes_->names();
  if (index < 0 || index >= static_cast<int>(names.size())) {
    log_->error(fmt::format("load scene {}: no such index", index));
    return;
  }
  load_scene(names[index]);
}

void World::apply_scene_load() {
  if (!scene_pending_) return;
  scene_pending_ = false;
  load_scene_now(pending_scene_);
}

bool World::load_scene_now(std::string_view name) {
  // Build into a staging root first: a broken file leaves the current scene as it was.
  Node staging(*this, "");
  std::vector<LoadError> errors = scenes_->build_scene(*this, name, staging);
  if (!errors.empty()) {
    for (auto& e : errors) log_->error(e.to_string());
    log_->error(fmt::format("scene \"{}\" was not loaded", name));
    return false;
  }
  while (scene_root_->child_count() > 0) {
    Node* top = scene_root_->child(0);
    destroy_now(top);
  }
  services_.store->checkpoint();  // the old scene's last writes are in; nobody waits now

  // The old scene's pictures go with it: the peak is the largest scene, not the sum of the
  // scenes seen. What the new scene and the kept nodes draw loads again on first use.
  const size_t texture_bytes = view_->texture_bytes();
  if (const int released = view_->release_textures())
    log_->info(fmt::format("scene change: {} textures released ({:.1f} MB)", released, texture_bytes / 1048576.0));
  if (services_.renderer) services_.renderer->release_cached_text();
  active_scene_ = std::string(name);
  std::vector<Node*> tops;
  while (staging.child_count() > 0) {
    std::unique_ptr<Node> n = staging.detach_child(staging.child(0));
    tops.push_back(scene_root_->add_child(std::move(n)));
  }
  for (Node* n : tops)
    if (n->active_self_ && n->parent() == scene_root_.get()) activate_tree(*n);
  log_->info(fmt::format("scene \"{}\" loaded", name));
  return true;
}

Camera* World::main_camera() {
  refresh_lists();
  return view_->main_camera();
}

// ---- routines -------------------------------------------------------------------------------

RoutineId World::start_routine(Component& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  if (!owner.node().active_in_hierarchy() || owner.destroy_pending()) {
    log_->warn(fmt::format("routine not started: {} on {} is not active", owner.type_name(), owner.node().path()));
    h.destroy();
    return {};
  }
  auto slot = std::make_unique<RoutineSlot>();
  slot->id = RoutineId{next_routine_id_++};
  slot->handle = h;
  slot->owner = &owner;
  slot->owner_ref = Ref<Component>(&owner);
  RoutineSlot& s = *slot;
  routines_.push_back(std::move(slot));
  resume(s);  // runs at once up to its first wait
  return s.id;
}

void World::resume(RoutineSlot& s) {
  s.running = true;
  s.handle.promise().wait = {};
  s.handle.resume();
  s.running = false;
  auto& promise = s.handle.promise();
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& e) {
      log_->error(fmt::format("routine of {} stopped by an error: {}", s.owner->type_name(), e.what()));
    } catch (...) {
      log_->error(fmt::format("routine of {} stopped by an error", s.owner->type_name()));
    }
  }
  if (s.cancel || s.handle.done() || promise.error) {
    s.handle.destroy();
    s.handle = {};
    s.dead = true;
    return;
  }
  s.kind = promise.wait.kind;
  s.resume_at = time_ + promise.wait.seconds;
  s.wait_frame = frame_count_;
  s.waited_in_end_of_frame = in_end_of_frame_;
}

void World::resume_routines(bool end_of_frame) {
  in_end_of_frame_ = end_of_frame;
  constexpr double kEpsilon = 1e-7;
  const size_t count = routines_.size();  // routines started during the pass already ran
  for (size_t i = 0; i < count; ++i) {
    RoutineSlot& s = *routines_[i];
    if (s.dead) continue;
    if (!s.owner_ref) {
      cancel(s);
      continue;
    }
    bool due = false;
    if (!end_of_frame) {
      if (s.kind == WaitKind::NextFrame || s.kind == WaitKind::None) due = s.wait_frame < frame_count_;
      else if (s.kind == WaitKind::Seconds) due = s.wait_frame < frame_count_ && time_ + kEpsilon >= s.resume_at;
    } else if (s.kind == WaitKind::EndOfFrame) {
      due = s.wait_frame < frame_count_ || !s.waited_in_end_of_frame;
    }
    if (due) resume(s);
  }
  in_end_of_frame_ = false;
  std::erase_if(routines_, [](const std::unique_ptr<RoutineSlot>& s) { return s->dead; });
}

// A routine that is running right now (it stops itself or its node) ends at its next wait.
void World::cancel(RoutineSlot& s) {
  if (s.dead) return;
  if (s.running) {
    s.cancel = true;
    return;
  }
  s.handle.destroy();
  s.handle = {};
  s.dead = true;
}

void World::stop_routine(RoutineId id) {
  for (auto& s : routines_)
    if (s->id.value == id.value) cancel(*s);
}

void World::stop_routines_of(const Component& owner) {
  for (auto& s : routines_)
    if (s->owner == &owner) cancel(*s);
}

// ---- render ---------------------------------------------------------------------------------

namespace {

// The world's own roles; the view keeps its own (engine/tree/view.h).
enum Kind : uint8_t { kCollider = 1 };

uint8_t kinds_of(Component& c) { return dynamic_cast<Collider2D*>(&c) ? kCollider : 0; }

}  // namespace

// One walk over the active tree fills the update list and the trigger shapes, and hands the
// view the components it has a role for, with the scope (canvas, hit group) above them.
void World::refresh_lists() {
  if (lists_built_ == structure_) return;
  lists_built_ = structure_;
  update_list_.clear();
  colliders_.clear();
  view_->begin_walk(structure_);
  struct Walker {
    World& w;
    TreeView& view;
    void walk(Node& n, ViewScope scope) {
      if (!n.active_in_hierarchy() || n.destroy_pending()) return;
      scope.node_mark = nullptr;  // a node's own, not its parent's
      uint8_t roles = 0;
      for (auto& cp : n.components()) {
        Component& c = *cp;
        if (!c.kinds_known_) {
          c.kinds_ = kinds_of(c);
          c.view_roles_ = view.roles_of(c);
          c.kinds_known_ = true;
        }
        roles |= c.view_roles_;
      }
      if (roles & TreeView::kScopes) view.enter_node(n, scope);
      for (auto& cp : n.components()) {
        Component& c = *cp;
        if (c.destroy_pending()) continue;
        if (c.view_roles_) view.add(c, scope);
        if (!c.enabled()) continue;
        w.update_list_.push_back(&c);
        if (c.kinds_ & kCollider) w.colliders_.push_back(static_cast<Collider2D*>(&c));
      }
      for (size_t i = 0; i < n.children().size(); ++i) walk(*n.children()[i], scope);
    }
  };
  Walker walker{*this, *view_};
  walker.walk(*scene_root_, {});
  walker.walk(*kept_root_, {});
  view_->end_walk();
}

const std::vector<Graphic*>& World::draw_order() {
  refresh_lists();
  return view_->draw_order();
}

void World::collect_graphics(std::vector<Graphic*>& out) {
  const std::vector<Graphic*>& list = draw_order();
  out.assign(list.begin(), list.end());
}

const std::vector<Collider2D*>& World::trigger_shapes() {
  refresh_lists();
  return colliders_;
}

void World::render() {
  Renderer* r = services_.renderer;
  if (!r) return;
  refresh_lists();
  view_->render(*r, *this, config_.clear_color);
}

}  // namespace eng
