// Scene checker: builds every scene of the index and every prefab with the game's real
// component types and reports every error (file, JSON location, reason). Exit code 0 when
// all are clean, 1 otherwise.
//
//   scene_check [ASSETS_DIR]      (default: the assets folder beside the program)
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/tree/reflect.h"
#include "engine/tree/world.h"
#include "engine/scene/scene_library.h"
#include "game/register.h"
#include "game/style/list_check.h"

namespace fs = std::filesystem;

namespace {

// Every field marked required that the built scene leaves empty, one line each; their count.
int report_unset_required(const eng::Registry& registry, eng::Node& root, const std::string& scene) {
  int missing = 0;
  std::vector<eng::Component*> all;
  root.get_components_in_children(all);
  for (eng::Component* c : all) {
    const eng::TypeInfo* info = registry.find(c->type_name());
    if (!info) continue;
    for (const eng::FieldInfo& f : info->fields) {
      if (!f.required || !eng::is_unset(f.get(*c))) continue;
      std::fprintf(stderr, "%s: %s@%s.%s is required and not set\n", scene.c_str(), c->node().path().c_str(),
                   info->name.c_str(), f.name.c_str());
      ++missing;
    }
  }
  return missing;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path assets = argc > 1 ? fs::path(argv[1]) : fs::absolute(fs::path(argv[0])).parent_path() / "assets";
  eng::Registry registry;
  eng::register_engine_types(registry);
  salon::register_game_types(registry);
  eng::WorldConfig config;
  config.assets_dir = assets;
  eng::World world(eng::Services{}, registry, config);

  int problems = 0;
  auto report = [&](const std::vector<eng::LoadError>& errors) {
    for (auto& e : errors) std::fprintf(stderr, "%s\n", e.to_string().c_str());
    problems += static_cast<int>(errors.size());
  };
  report(world.scenes().load_index());
  const auto& names = world.scenes().names();
  if (names.empty()) {
    std::fprintf(stderr, "%s: the scene index lists no scenes\n", (assets / "scenes" / "index.json").string().c_str());
    return 1;
  }
  salon::style::ListCheck lists;
  for (const std::string& name : names) {
    eng::Node staging(world, "");
    auto errors = world.scenes().build_scene(world, name, staging);
    report(errors);
    lists.add_scene(staging, name);
    const int missing = report_unset_required(registry, staging, name);
    problems += missing;
    std::printf("%-16s %s\n", name.c_str(), errors.empty() && !missing ? "ok" : "ERRORS");
  }
  for (const std::string& line : lists.problems()) {
    std::fprintf(stderr, "%s\n", line.c_str());
    ++problems;
  }
  // A prefab may name the run-wide managers ("/GameManager"), which every scene that uses it
  // carries; the first scene brings them, kept across loads, for the prefabs' check.
  world.load_scene_now(names.front());
  const fs::path prefabs = assets / "prefabs";
  if (fs::is_directory(prefabs)) {
    for (auto& entry : fs::directory_iterator(prefabs)) {
      if (entry.path().extension() != ".json") continue;
      eng::Node staging(world, "");
      auto errors = world.scenes().build_file(world, entry.path(), staging);
      report(errors);
      std::printf("prefab %-9s %s\n", entry.path().stem().string().c_str(), errors.empty() ? "ok" : "ERRORS");
    }
  }
  if (problems) std::fprintf(stderr, "%d problem(s)\n", problems);
  return problems ? 1 : 0;
}
