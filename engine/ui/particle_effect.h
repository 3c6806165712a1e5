// ParticleEffect: a burst or a stream of small sprites (sparkles on a finished step, coins
// bursting from a gift, foam under a tool) drawn as quads tinted from colour_start to
// colour_end over each particle's life.
//
//   {"type": "ParticleEffect", "sprite": "sparkle", "burst": 24, "lifetime": 0.8,
//    "speed_min": 150, "speed_max": 400, "gravity": [0, -600], "size_start": 48, "size_end": 8,
//    "color_start": "#ffffffff", "color_end": "#ffd0f000", "play_on_enable": true}
//
// Units are the node's own (reference pixels under a canvas), so scaling the node scales the
// whole effect. Particles live in the node's space and move with it, or, with world_space,
// stay where they were emitted while the node moves on (a trail behind a tool in hand).
//
// Emission: play() emits burst particles at once, then rate per second for duration
// seconds; looping repeats that (a burst each time round) until stop(). duration 0 with
// looping streams rate per second for ever. Particles live lifetime seconds and then vanish;
// stop() ends emission and lets the live ones finish. The pool of max_particles is allocated
// on the first play (again only if max_particles changes): a full pool emits nothing more.
// Switching the effect off or hiding its node clears it; play_on_enable plays it each time
// it is switched on. Randomness comes from the world's Random service, or a generator of its
// own when there is none. The effect takes no pointer hits unless raycast_target is set.
#pragma once
#include <random>
#include <vector>

#include "engine/core/value.h"
#include "engine/ui/graphic.h"

namespace eng {

class ParticleEffect : public Graphic {
  ENG_COMPONENT(ParticleEffect)
 public:
  ParticleEffect() { raycast_target = false; }

  Sprite sprite;                       // empty: plain squares
  Color color_start{1, 1, 1, 1};
  Color color_end{1, 1, 1, 0};
  int burst = 12;                      // at play and at each loop
  float rate = 0;                      // per second while emitting
  float duration = 1;                  // seconds of emission
  bool looping = false;
  float lifetime = 1;                  // seconds
  float speed_min = 100, speed_max = 300;  // units per second
  Vec2 gravity{0, 0};                  // units per second, per second
  float size_start = 32, size_end = 0;     // units, side of the quad
  float direction = 90;                // degrees counter-clockwise from +x
  float spread = 360;                  // degrees of the cone around direction
  float radius = 0;                    // particles start within this distance of the node
  bool world_space = false;
  bool play_on_enable = true;
  int max_particles = 64;              // pool size, 1 to 10000

  // Starts emitting; while it already emits, it keeps running as it is.
  void play();
  void stop();   // no more particles; the live ones finish their lives
  void clear();  // removes the live particles (emission goes on if it was on)
  // Emitting, or particles still alive.
  bool is_playing() const { return emitting_ || live_ > 0; }
  bool is_emitting() const { return emitting_; }
  size_t live_count() const { return live_; }
  size_t capacity() const { return pool_.size(); }

  void on_update() override;
  void on_enable() override;
  void on_disable() override;
  void draw(DrawContext& ctx) override;
  static void reflect(TypeBuilder<ParticleEffect>& t);

 private:
  struct Particle {
    Vec2 position, velocity;
    float age = 0;
  };
  void emit(int count);
  float random(float lo, float hi);

  std::vector<Particle> pool_;  // the first live_ are alive
  size_t live_ = 0;
  bool emitting_ = false;
  double elapsed_ = 0;       // in the current round of emission
  double rate_carry_ = 0;    // part of a particle owed to the next frame
  std::minstd_rand own_random_{static_cast<std::minstd_rand::result_type>(id())};
};

}  // namespace eng
