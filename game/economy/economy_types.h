// Registers the component types of the game's economy folder.
#pragma once

namespace eng {
class Registry;
}

namespace salon {
void register_economy_types(eng::Registry& registry);
}
