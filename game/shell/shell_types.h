// Registers the component types of the game's shell folder.
#pragma once

namespace eng {
class Registry;
}

namespace salon {
void register_shell_types(eng::Registry& registry);
}
