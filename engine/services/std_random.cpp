// Seeded random numbers: ints through the standard distribution, floats and doubles from the
// raw 32-bit draws so that both float ends can come up and doubles never reach 1.
#include "engine/services/std_random.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

namespace eng {
namespace {

uint32_t fresh_seed() {
  try {
    std::random_device device;
    return device();
  } catch (const std::exception&) {
    // No entropy source: the clock is good enough to vary a game.
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

// A uniform draw in [0, 1] with both ends possible.
double unit_inclusive(std::mt19937& engine) {
  return static_cast<double>(engine()) / static_cast<double>(std::mt19937::max());
}

// A uniform double in [0, 1) with 53 random bits.
double unit_exclusive(std::mt19937& engine) {
  const double high = engine() >> 5;  // 27 bits
  const double low = engine() >> 6;   // 26 bits
  return (high * 67108864.0 + low) / 9007199254740992.0;
}

}  // namespace

StdRandom::StdRandom(uint32_t seed) : seed_(seed), engine_(seed) {}

StdRandom::StdRandom() : StdRandom(fresh_seed()) {}

int StdRandom::range_int(int min, int max_exclusive) {
  if (max_exclusive <= min) return min;
  return std::uniform_int_distribution<int>(min, max_exclusive - 1)(engine_);
}

float StdRandom::range_float(float min, float max_inclusive) {
  const double t = unit_inclusive(engine_);
  const float value = static_cast<float>(min + (static_cast<double>(max_inclusive) - min) * t);
  return std::clamp(value, std::min(min, max_inclusive), std::max(min, max_inclusive));
}

Color StdRandom::color() {
  const float h = static_cast<float>(unit_inclusive(engine_));
  const float s = static_cast<float>(unit_inclusive(engine_));
  const float v = static_cast<float>(unit_inclusive(engine_));
  return hsv_to_rgb(h, s, v);
}

std::function<double()> StdRandom::seeded_doubles(int seed) {
  return [engine = std::mt19937(static_cast<uint32_t>(seed))]() mutable {
    return unit_exclusive(engine);
  };
}

Color hsv_to_rgb(float h, float s, float v) {
  h = std::isfinite(h) ? h - std::floor(h) : 0.0f;  // 1 is red again, like 0
  s = clamp01(s);
  v = clamp01(v);
  const float sector = h * 6.0f;
  const int i = std::min(static_cast<int>(sector), 5);
  const float f = sector - static_cast<float>(i);
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
  }
}

}  // namespace eng
