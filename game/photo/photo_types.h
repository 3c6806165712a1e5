// Registers the component types of the game's photo folder.
#pragma once

namespace eng {
class Registry;
}

namespace salon {
void register_photo_types(eng::Registry& registry);
}
