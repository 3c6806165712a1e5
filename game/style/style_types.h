// The component types of the makeup and dress-up scenes.
#pragma once

namespace eng {
class Registry;
}

namespace salon {

void register_style_types(eng::Registry& registry);

}  // namespace salon
