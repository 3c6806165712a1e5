// Registers the component types of the game's audio folder.
#pragma once

namespace eng {
class Registry;
}

namespace salon {
void register_audio_types(eng::Registry& registry);
}
