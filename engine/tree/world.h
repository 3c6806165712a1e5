// World: one running game. Owns the scene tree (the loaded scene and the nodes kept across
// loads), the frame loop, routines, tweens, input dispatch, trigger contacts, the sprite and
// clip catalogues, and reaches the services. Tests may run many worlds side by side.
//
// The frame (docs/frame.md): input, start, update, routines, tweens, trigger contacts,
// render, end-of-frame routines, destroys and scene load.
#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tree/component.h"
#include "engine/tree/node.h"
#include "engine/tree/reflect.h"
#include "engine/core/routine.h"
#include "engine/services/services.h"

namespace eng {

class TweenManager;
class Input;
class SceneLibrary;
class Camera;
class Canvas;
class Graphic;
class Collider2D;
class SpriteCatalog;
class Log;

struct Services {
  ProgressStore* store = nullptr;
  Clock* clock = nullptr;
  Culture* culture = nullptr;
  Random* random = nullptr;
  AudioService* audio = nullptr;
  AdService* ads = nullptr;
  Reachability* net = nullptr;
  Gallery* gallery = nullptr;
  Permissions* permissions = nullptr;
  Renderer* renderer = nullptr;  // null: nothing is drawn (logic tests)
};

struct WorldConfig {
  std::filesystem::path assets_dir;  // holds art/, sounds/, fonts/, scenes/, prefabs/
  Vec2i screen_size{1080, 1920};     // used when there is no renderer
  Color clear_color{0.08f, 0.06f, 0.1f, 1};
  std::string version = "0";  // the program's version, for screens that show it
};

class NullServices;
class TreeView;

class World {
 public:
  World(Services services, const Registry& registry, WorldConfig config);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Every service is set (missing ones are null objects), except the renderer.
  Services& services() { return services_; }
  const Registry& registry() const { return registry_; }
  const WorldConfig& config() const { return config_; }
  Log& log() { return *log_; }
  TweenManager& tweens() { return *tweens_; }
  Input& input() { return *input_; }
  SceneLibrary& scenes() { return *scenes_; }
  SpriteCatalog& sprites() { return *sprites_; }
  ClipId clip(const Clip& clip);  // loads once, 0 when missing

  // ---- frame ------------------------------------------------------------------------------
  // Runs one whole frame of dt seconds.
  void frame(double dt);
  // Draws the scene as it stands, without stepping it (the frame's last part on its own: a
  // paused game's window that was exposed or resized).
  void render();
  double time() const { return time_; }
  double delta_time() const { return delta_; }
  unsigned long long frame_count() const { return frame_count_; }
  Vec2i screen_size();

  // ---- nodes ------------------------------------------------------------------------------
  // A new node under parent (null: the loaded scene's root). Active, hooks run at once.
  Node* create_node(std::string name, Node* parent = nullptr);
  // Copies node with its subtree and components under parent (null: beside the original).
  // References inside the copied subtree point to the copies, others stay.
  Node* instantiate(const Node& original, Node* parent = nullptr);
  void destroy(Node* node);            // takes effect at the end of the frame
  void destroy(Component* component);  // likewise
  void keep_across_loads(Node* node);  // moves a top-level node to the kept root
  Node& scene_root() { return *scene_root_; }
  Node& kept_root() { return *kept_root_; }
  // "/Top/Child" in the loaded scene, then among the kept nodes.
  Node* find(std::string_view path);
  template <class T>
  std::vector<T*> find_all() {
    std::vector<T*> out;
    scene_root_->get_components_in_children(out);
    kept_root_->get_components_in_children(out);
    return out;
  }

  // ---- single components: the run-wide managers and the scene-wide controllers -----------
  // The one component of type T that claimed or set itself, or null.
  template <class T>
  T* single() {
    return static_cast<T*>(single_of(T::kTypeName));
  }
  // The run-wide rule: the first of its type to claim is kept, with its node, across scene
  // loads; a later copy is switched off and its node destroyed. True for the kept one.
  bool claim_single(Component& self);
  // The scene-wide rule: the latest to set itself is the one; it goes with its scene.
  void set_single(Component& self);
  // The same under another name, for a role several types could fill ("CuePlayer").
  void set_single(Component& self, std::string_view as);
  Component* single_of(std::string_view type_name);

  // ---- scenes -----------------------------------------------------------------------------
  // Loads at the end of the frame. An unknown scene is refused with a log line.
  void load_scene(std::string_view name);
  void load_scene(int index);
  // Loads right away (before the first frame, or in tests and tools). False on failure.
  bool load_scene_now(std::string_view name);
  const std::string& active_scene_name() const { return active_scene_; }
  void quit() { quit_requested_ = true; }
  // Whether the player is looking at the game (the window has focus; headless: always).
  bool focused() const { return focused_; }
  void set_focused(bool focused) { focused_ = focused; }
  bool quit_requested() const { return quit_requested_; }
  // The first active, enabled camera (loaded scene first), or null.
  Camera* main_camera();

  // ---- used by the engine's own parts -----------------------------------------------------
  RoutineId start_routine(Component& owner, Routine routine);
  void stop_routine(RoutineId id);
  void stop_routines_of(const Component& owner);
  void on_component_enabled(Component& c);  // schedules on_start
  void collect_graphics(std::vector<Graphic*>& out);  // draw order, back to front
  // The graphics in draw order, back to front (valid until the tree next changes).
  const std::vector<Graphic*>& draw_order();
  // Enabled trigger shapes on active nodes, in scene order.
  const std::vector<Collider2D*>& trigger_shapes();
  // The tree's shape, activity or components changed (nodes and components say so): the
  // walks below are done again before they are next used, and not before.
  void structure_changed() { ++structure_; }
  unsigned long long structure_version() const { return structure_; }
  // Runs awake/enable of nodes that became active (called by Node::set_active and loaders).
  void activate_tree(Node& node);
  void deactivate_tree(Node& node);

 private:
  struct RoutineSlot;
  void run_starts();
  void run_updates();
  void resume_routines(bool end_of_frame);
  void resume(RoutineSlot& slot);
  void cancel(RoutineSlot& slot);
  void apply_destroys();
  void apply_scene_load();
  void destroy_now(Node* node);
  void prepare_layout();
  // The cached walk: updates and trigger shapes here; canvases, graphics with their order
  // keys, the main camera and each graphic's hit group and button in the view. Redone only
  // after a change.
  void refresh_lists();

  std::unique_ptr<NullServices> null_services_;
  Services services_;
  const Registry& registry_;
  WorldConfig config_;
  std::unique_ptr<Log> log_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<SceneLibrary> scenes_;
  std::unique_ptr<TreeView> view_;  // the interface's side of the walk (engine/tree/view.h)
  SpriteCatalog* sprites_;          // kept by the view
  std::unique_ptr<class TriggerSystem> triggers_;
  std::unique_ptr<Node> scene_root_;
  std::unique_ptr<Node> kept_root_;
  std::map<std::string, ClipId, std::less<>> clips_;

  double time_ = 0, delta_ = 0;
  unsigned long long frame_count_ = 0;
  bool in_end_of_frame_ = false;
  std::string active_scene_;
  std::string pending_scene_;
  bool scene_pending_ = false;
  bool quit_requested_ = false;
  bool focused_ = true;

  std::vector<Ref<Component>> pending_starts_;
  unsigned long long structure_ = 1, lists_built_ = 0;
  std::vector<Component*> update_list_;
  std::vector<Component*> update_run_;  // this frame's copy: hooks may change the tree
  std::vector<Collider2D*> colliders_;
  std::vector<std::unique_ptr<RoutineSlot>> routines_;
  unsigned long long next_routine_id_ = 1;
  std::map<std::string, Ref<Component>, std::less<>> singles_;
  std::vector<Ref<Node>> destroy_nodes_;
  std::vector<Ref<Component>> destroy_components_;
};

}  // namespace eng
