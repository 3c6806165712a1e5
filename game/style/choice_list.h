// The highlighted button list that the category bars and the item pickers share: a row of
// button images with one background for "not chosen" and one for "chosen"; the chosen
// button's icon (child 0) pulses by scaling to 0.9 over 0.3 s and back, without end.
#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/core/value.h"
#include "engine/ui/image.h"

namespace salon::style {

inline constexpr float kPulseScale = 0.9f;
inline constexpr float kPulseSeconds = 0.3f;

// The icon of a list button: the node of its child 0; null when it has none.
eng::Node* icon_of(eng::Image* button);
// Un-highlights a button: def_sp on its image, its icon's tweens killed and its scale 1.
void close_choice(eng::Image* button, const eng::Sprite& def_sp);
// Highlights a button: Select_sp on its image and its icon starts to pulse. With
// kill_first the icon's running tweens are killed and its scale set to 1 before.
void open_choice(eng::Image* button, const eng::Sprite& Select_sp, bool kill_first);

// Entry i of a list of image references; null when out of range or gone.
eng::Image* button_at(const std::vector<eng::Ref<eng::Image>>& list, int i);

}  // namespace salon::style
