// ParticleEffect: emission, simulation in the fixed pool, and drawing.
#include "engine/ui/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/tree/world.h"
#include "engine/ui/sprite_catalog.h"

namespace eng {

namespace {
// Particles sit in a fixed array whose first live_ entries are alive: emission writes at live_,
// and a death moves the last live entry into the gap, so nothing is allocated between plays.
// play() sizes the array and fires the first burst, on_update() ages and moves the live particles
// and then emits more, and draw() turns each one into a tinted quad. Positions and velocities are
// in node or world units depending on world_space, which emission, simulation and drawing each
// read for themselves and so must see alike.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr int kMaxPool = 10000;
// Frame times add up with rounding: a life of 0.5 s stepped at 1/60 s ends on frame 30.
constexpr float kEpsilon = 1e-5f;

Color lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

// Bounds given the wrong way round are swapped, so speed_min above speed_max still works. Equal
// bounds return without drawing a number and leave the random sequence where it was.
float ParticleEffect::random(float lo, float hi) {
  if (hi < lo) std::swap(lo, hi);
  if (hi == lo) return lo;
  if (Random* r = services().random) return r->range_float(lo, hi);
  return std::uniform_real_distribution<float>(lo, hi)(own_random_);
}

void ParticleEffect::play() {
  if (!is_active_and_enabled() || emitting_) return;
  const size_t capacity = static_cast<size_t>(std::clamp(max_particles, 1, kMaxPool));
  // Replacing the array drops the live particles, so live_ must go to zero with it. When the
  // capacity is unchanged, particles left from an earlier round live on beside the new burst.
  if (pool_.size() != capacity) {
    std::vector<Particle>(capacity).swap(pool_);
    live_ = 0;
  }
  emitting_ = true;
  elapsed_ = 0;
  rate_carry_ = 0;
  emit(burst);
}

void ParticleEffect::stop() { emitting_ = false; }
void ParticleEffect::clear() { live_ = 0; }

void ParticleEffect::emit(int count) {
  const Node& n = node();
  for (int k = 0; k < count && live_ < pool_.size(); ++k) {
    // The spread is centred on direction: 90 with a spread of 60 gives angles from 60 to 120
    // degrees.
    const float angle = (direction + random(-spread * 0.5f, spread * 0.5f)) * kDegToRad;
    const float speed = random(speed_min, speed_max);
    Vec2 pos{};
    if (radius > 0) {
      // The square root spreads the points evenly over the disc: a quarter of them fall within
      // half the radius, which holds a quarter of the area. Without it they would crowd the
      // centre.
      const float r = radius * std::sqrt(random(0, 1)), a = random(0, 360) * kDegToRad;
      pos = {r * std::cos(a), r * std::sin(a)};
    }
    Vec2 vel{speed * std::cos(angle), speed * std::sin(angle)};
    if (world_space) {
      const Vec2 w = n.local_to_world(pos);
      // Subtracting two transformed points cancels the node's translation and leaves its rotation
      // and scale. pos may only be overwritten after this, since its local value is still needed
      // here.
      vel = n.local_to_world(pos + vel) - w;
      pos = w;
    }
    pool_[live_++] = {pos, vel, 0};
  }
}

void ParticleEffect::on_update() {
  if (!is_playing()) return;
  const float dt = static_cast<float>(world().delta_time());
  const Node& n = node();
  const Vec2 g = world_space ? n.local_to_world(gravity) - n.local_to_world({0, 0}) : gravity;
  for (size_t i = 0; i < live_;) {
    Particle& p = pool_[i];
    p.age += dt;
    if (p.age >= lifetime - kEpsilon) {
      p = pool_[--live_];  // the last live one takes its place
      // i stays put, because the slot now holds a particle that has not been stepped this frame.
      continue;
    }
    p.velocity = p.velocity + g * dt;
    p.position = p.position + p.velocity * dt;
    ++i;
  }
  // Emission follows the movement loop, so new particles keep age 0 and their start position until
  // the next update.
  if (!emitting_) return;
  elapsed_ += dt;
  // The fraction waits for later frames: a rate of 30 at 1/60 s adds 0.5 each time, so one
  // particle appears every second frame. A negative rate counts as zero.
  rate_carry_ += std::max(rate, 0.0f) * dt;
  const double whole = std::floor(rate_carry_);
  rate_carry_ -= whole;
  // The cap comes before the cast so that a huge rate cannot overflow int; the excess is dropped,
  // not carried over.
  emit(static_cast<int>(std::min(whole, static_cast<double>(kMaxPool))));
  if (duration > 0 && elapsed_ >= duration - kEpsilon) {
    if (looping) {
      elapsed_ = std::fmod(elapsed_, static_cast<double>(duration));
      emit(burst);
    } else {
      emitting_ = false;
    }
  }
}

void ParticleEffect::on_enable() {
  if (play_on_enable) play();
}

void ParticleEffect::on_disable() {
  emitting_ = false;
  live_ = 0;
}

void ParticleEffect::draw(DrawContext& ctx) {
  if (live_ == 0) return;
  const TextureId tex = sprite.empty() ? ctx.world.sprites().white() : ctx.world.sprites().texture(sprite.name);
  if (!tex) return;
  // Particle space to screen is affine: an origin and two axes, worked out once per frame.
  const Node& n = node();
  Vec2 o, ax, ay;
  float unit = 1;  // particle units per size unit
  if (world_space) {
    o = ctx.to_screen({0, 0});
    ax = ctx.to_screen({1, 0}) - o;
    ay = ctx.to_screen({0, 1}) - o;
    // Particle axes are world axes here, so the node's scale has to reach the size separately: at
    // scale 2 a size of 32 covers 64 world units. In node space ax and ay already contain it.
    unit = (n.local_to_world({1, 0}) - n.local_to_world({0, 0})).length();
  } else {
    o = ctx.to_screen(n.local_to_world({0, 0}));
    ax = ctx.to_screen(n.local_to_world({1, 0})) - o;
    ay = ctx.to_screen(n.local_to_world({0, 1})) - o;
  }
  const Color tint = effective_color();
  const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  const float life = lifetime > 0 ? lifetime : 1;
  for (size_t i = 0; i < live_; ++i) {
    const Particle& p = pool_[i];
    const float t = clamp01(p.age / life);
    const float h = lerp(size_start, size_end, t) * unit * 0.5f;
    // h is half the side; a negative one would turn the quad inside out.
    if (h <= 0) continue;
    const Vec2 c = o + ax * p.position.x + ay * p.position.y;
    const Vec2 hx = ax * h, hy = ay * h;
    const Vec2 corners[4] = {c - hx - hy, c + hx - hy, c + hx + hy, c - hx + hy};
    Color col = lerp(color_start, color_end, t);
    col = {col.r * tint.r, col.g * tint.g, col.b * tint.b, col.a * tint.a};
    ctx.renderer.draw_quad(tex, corners, uv, col);
  }
}

void ParticleEffect::reflect(TypeBuilder<ParticleEffect>& t) {
  t.base<Graphic>()
      .field("sprite", &ParticleEffect::sprite)
      .field("color_start", &ParticleEffect::color_start)
      .field("color_end", &ParticleEffect::color_end)
      .field("burst", &ParticleEffect::burst)
      .field("rate", &ParticleEffect::rate)
      .field("duration", &ParticleEffect::duration)
      .field("looping", &ParticleEffect::looping)
      .field("lifetime", &ParticleEffect::lifetime)
      .field("speed_min", &ParticleEffect::speed_min)
      .field("speed_max", &ParticleEffect::speed_max)
      .field("gravity", &ParticleEffect::gravity)
      .field("size_start", &ParticleEffect::size_start)
      .field("size_end", &ParticleEffect::size_end)
      .field("direction", &ParticleEffect::direction)
      .field("spread", &ParticleEffect::spread)
      .field("radius", &ParticleEffect::radius)
      .field("world_space", &ParticleEffect::world_space)
      .field("play_on_enable", &ParticleEffect::play_on_enable)
      .field("max_particles", &ParticleEffect::max_particles)
      .method("play", &ParticleEffect::play)
      .method("stop", &ParticleEffect::stop)
      .method("clear", &ParticleEffect::clear)
      .getter("playing", &ParticleEffect::is_playing);
}

}  // namespace eng
