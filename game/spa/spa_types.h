// Registers the component types of the game's spa folder.
#pragma once

namespace eng {
class Registry;
}

namespace salon {
void register_spa_types(eng::Registry& registry);
}
