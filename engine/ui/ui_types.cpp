// Registers the animator, particle effect, scroll view and sound player with reflection.
#include "engine/ui/ui_types.h"

#include "engine/tree/reflect.h"
#include "engine/ui/animator.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/particle_effect.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sound_player.h"

namespace eng {

void register_ui_types(Registry& r) {
  r.add<Animator>();
  r.add<ClipRect>();
  r.add<ParticleEffect>();
  r.add<ScrollView>();
  r.add<SoundPlayer>();
}

}  // namespace eng
