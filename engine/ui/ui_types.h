// Registers the interface components of engine/ui that register_engine_types does not list
// itself: Animator, ClipRect, ParticleEffect, ScrollView and SoundPlayer.
#pragma once

namespace eng {

class Registry;

void register_ui_types(Registry& registry);

}  // namespace eng
