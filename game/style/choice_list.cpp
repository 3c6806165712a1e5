// The shared highlight of the bars' and pickers' button rows.
#include "game/style/choice_list.h"

#include "engine/tree/world.h"
#include "engine/tween/tween.h"

namespace salon::style {

eng::Node* icon_of(eng::Image* button) { return button ? button->node().child(0) : nullptr; }

namespace {
// The tweens are killed before the scale is set, since a pulse left running would go on writing
// its own scale over the 1.
void rest_icon(eng::Node& icon) {
  icon.world().tweens().kill_tweens_of(icon);
  icon.set_local_scale({1, 1, 0});
}
}  // namespace

void close_choice(eng::Image* button, const eng::Sprite& def_sp) {
  if (!button) return;
  button->set_sprite(def_sp);
  if (eng::Node* icon = icon_of(button)) rest_icon(*icon);
}

void open_choice(eng::Image* button, const eng::Sprite& Select_sp, bool kill_first) {
  if (!button) return;
  button->set_sprite(Select_sp);
  eng::Node* icon = icon_of(button);
  if (!icon) return;
  if (kill_first) rest_icon(*icon);
  // Without kill_first the pulse starts from whatever scale the icon has at that moment.
  icon->world()
      .tweens()
      .scale(*icon, {kPulseScale, kPulseScale, 0}, kPulseSeconds)
      .set_loops(-1, eng::LoopType::Yoyo);
}

// The -1 that stands for no choice comes out as null, which close_choice and open_choice skip, so
// callers need no check of their own.
eng::Image* button_at(const std::vector<eng::Ref<eng::Image>>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
}

}  // namespace salon::style
