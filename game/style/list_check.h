// Checks of the style scenes' list lengths, for the scene checker: a picker whose item
// pictures (Changing_sp) and buttons (Buttons) differ in length, and a finished look whose
// sprite list for a category is shorter than the buttons of that category's picker (a stored
// index it could not show). Pickers and looks may sit in different scenes (the dress-up scene
// shows the makeup chosen in the makeup scene), so scenes are added first and checked last.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Node;
}

namespace salon::style {

class ListCheck {
 public:
  // Looks at every picker and finished look under root, a built scene.
  void add_scene(const eng::Node& root, std::string_view scene);
  // The problems found, one line each (scene, node, field and both lengths).
  std::vector<std::string> problems() const;

 private:
  struct LookList {
    std::string where, field, key;
    size_t size;
  };
  std::vector<std::string> pickers_;            // problems of the pickers themselves
  std::map<std::string, size_t, std::less<>> buttons_;  // the most buttons of a key's pickers
  std::map<std::string, std::string, std::less<>> button_owner_;
  std::vector<LookList> looks_;
};

}  // namespace salon::style
