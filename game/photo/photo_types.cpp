// Registers the component types of the game's photo folder.
#include "game/photo/photo_types.h"

#include "engine/tree/reflect.h"
#include "game/photo/photo_album.h"
#include "game/photo/take_screenshot.h"

namespace salon {

void register_photo_types(eng::Registry& registry) {
  registry.add<TakeScreenshot>();
  registry.add<Permissions>();
  registry.add<PhotoAlbum>();
}

}  // namespace salon
