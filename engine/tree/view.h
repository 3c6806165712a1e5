// The view: what the interface (engine/ui) adds to the world's walk over the active tree. The
// world keeps one walk, redone only after the tree changes, that fills its own lists (the
// update list, the trigger shapes) and hands the view the components it drew a role for; the
// view keeps what drawing and hits need (the draw list and its order, the canvases, the main
// camera, each graphic's hit group and button). So the tree knows no interface type, and the
// interface keeps its rules in one place (engine/ui/scene_view.cpp).
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Camera;
class Component;
class Graphic;
class Log;
class Node;
class Renderer;
class SpriteCatalog;
class World;

// What the walk carries from a node down to its children: the canvas and the pointer-hit
// group in force there, and the node's own mark (its button), which its children do not
// inherit. The view sets them; the tree only passes them on.
struct ViewScope {
  Component* canvas = nullptr;
  Component* group = nullptr;
  Component* node_mark = nullptr;
};

class TreeView {
 public:
  virtual ~TreeView() = default;

  // ---- the walk -------------------------------------------------------------------------
  // Set among a component's roles when it changes the scope of its node (a canvas, a hit
  // group, a button): only such nodes are entered.
  static constexpr uint8_t kScopes = 0x80;
  // The view's roles of a component, asked once in its life and kept on it
  // (Component::view_roles); 0 when the view has no use for it.
  virtual uint8_t roles_of(Component& c) const = 0;
  // A walk for the given structure version starts: the view forgets the last one.
  virtual void begin_walk(unsigned long long version) = 0;
  // An active node with a component whose roles include kScopes, before its components are
  // handed over: the view may change the scope that its components and its children see.
  virtual void enter_node(Node& node, ViewScope& scope) = 0;
  // Each component with a role on an active node, not being destroyed, in scene order.
  virtual void add(Component& c, const ViewScope& scope) = 0;
  // The walk is over (the view orders what it collected).
  virtual void end_walk() = 0;

  // ---- each frame (the world has walked first when the tree changed) ----------------------
  virtual void fit_layout() = 0;                          // canvases follow screen and camera
  virtual Camera* main_camera() const = 0;               // the first active, enabled camera
  virtual const std::vector<Graphic*>& draw_order() = 0;  // back to front
  // Draws the frame; without a camera only the clear colour.
  virtual void render(Renderer& renderer, World& world, Color clear) = 0;

  // ---- pictures ---------------------------------------------------------------------------
  // The sprite catalogue the world hands out (World::sprites), kept by the view.
  virtual SpriteCatalog& sprites() = 0;
  // The loaded scene went: the textures go with it (they load again on first use). Returns
  // how many were let go.
  virtual int release_textures() = 0;
  // Bytes of the sprite textures loaded now.
  virtual size_t texture_bytes() const = 0;
};

// The interface's view for one world (engine/ui/scene_view.cpp): pictures come from art_dir
// through the renderer (null: sizes only, nothing drawn).
std::unique_ptr<TreeView> make_tree_view(const std::filesystem::path& art_dir, Renderer* renderer, Log& log);

}  // namespace eng
