// One place that lists the game's component types for the scene loader and scripts.
#include "game/register.h"

#include "engine/tree/reflect.h"
#include "game/audio/audio_types.h"
#include "game/economy/economy_types.h"
#include "game/grownups/grown_ups_corner.h"
#include "game/nails/nail_tools.h"
#include "game/photo/photo_types.h"
#include "game/screen/screen_helpers.h"
#include "game/shell/shell_types.h"
#include "game/spa/spa_types.h"
#include "game/style/style_types.h"

namespace salon {

void register_game_types(eng::Registry& registry) {
  register_shell_types(registry);
  register_audio_types(registry);
  register_spa_types(registry);
  register_economy_types(registry);
  register_grownups_types(registry);
  register_screen_types(registry);
  register_photo_types(registry);
  register_nail_types(registry);
  register_style_types(registry);
}

}  // namespace salon
