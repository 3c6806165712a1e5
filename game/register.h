// The game's component types, registered with reflection so scenes can name them.
#pragma once

namespace eng {
class Registry;
}

namespace salon {

// Adds every component type of the game (the engine's own come from
// eng::register_engine_types). A duplicate name fails at start-up.
void register_game_types(eng::Registry& registry);

}  // namespace salon
