// Scene and prefab files (JSON) and the scene index.
//
// scenes/index.json: {"scenes": ["Splash", "MainMenu", ...]}; index 0 is the first scene.
// A scene file: {"name": "MainMenu", "nodes": [NODE, ...]}.
// NODE: {"name": "Panel", "active": true, "position": [x, y], "rotation": deg,
//        "scale": [sx, sy], "rect": {"size": [w, h], "pivot": [px, py]},
//        "components": [{"type": "Image", "enabled": true, FIELD: VALUE, ...}],
//        "children": [NODE, ...]}
//   or {"prefab": "Coin", ...same keys, which override the prefab root's}.
// Node references are paths: "/Top/Child" from the scene's top, or "Child/Leaf" relative to
// the node that holds the component. Component references are a node path (the component of
// the field's type on that node). Event bindings: [{"node": PATH, "type": "GotoScene",
// "method": "LoadSceneWithAd", "arg": "SpaScene"}].
// Every error names the file, the JSON location and the reason; a bad file loads nothing.
// Nothing in a file throws or crashes: a number too large for a double is a syntax error at
// its line and column, values nest at most 2 * kMaxTreeDepth + 56 levels, and a tree of nodes
// (prefab instances included) at most kMaxTreeDepth.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Node;
class World;
class Registry;

// Levels of nodes below the scene's top that one file may build, prefabs included.
constexpr int kMaxTreeDepth = 64;

struct LoadError {
  std::string file;
  std::string pointer;  // JSON location, e.g. /nodes/0/components/1/Slider
  std::string reason;
  std::string to_string() const;
};

class SceneLibrary {
 public:
  SceneLibrary(std::filesystem::path scenes_dir, std::filesystem::path prefabs_dir);

  // Reads the index; errors are returned and logged by the caller.
  std::vector<LoadError> load_index();
  const std::vector<std::string>& names() const { return names_; }
  int index_of(std::string_view name) const;  // -1 when not in the index
  std::filesystem::path scene_file(std::string_view name) const;

  // Builds the nodes of a scene file (or a prefab) under parent. On any error nothing is
  // left under parent and the errors are returned. Hooks are not run: the caller activates.
  std::vector<LoadError> build_scene(World& world, std::string_view name, Node& parent);
  std::vector<LoadError> build_file(World& world, const std::filesystem::path& file, Node& parent,
                                    std::vector<Node*>* built = nullptr);
  // Builds from JSON text already read (the fuzz target and tests use it).
  std::vector<LoadError> build_text(World& world, std::string_view file_label, std::string_view text,
                                    Node& parent, std::vector<Node*>* built = nullptr);
  // Instantiates a prefab under parent and activates it; null on error (logged).
  Node* instantiate_prefab(World& world, std::string_view name, Node& parent);

  // The pictures a scene shows as soon as it is loaded, read from its file without building
  // anything (so another thread may ask while the window opens): the "sprite" of each
  // enabled component of every active node, prefabs included, in the file's order, each
  // once. A part that does not read adds nothing; the real load reports it.
  std::vector<std::string> first_sprites(std::string_view scene) const;

 private:
  std::filesystem::path scenes_dir_, prefabs_dir_;
  std::vector<std::string> names_;
};

}  // namespace eng
