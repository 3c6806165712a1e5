// Random numbers from a seeded Mersenne twister. The same seed gives the same sequence, so a
// run started with --seed can be played again.
#pragma once
#include <cstdint>
#include <functional>
#include <random>

#include "engine/services/services.h"

namespace eng {

class StdRandom final : public Random {
 public:
  explicit StdRandom(uint32_t seed);
  StdRandom();  // a fresh seed from the system; seed() tells which
  uint32_t seed() const { return seed_; }

  int range_int(int min, int max_exclusive) override;
  float range_float(float min, float max_inclusive) override;  // either order of ends
  Color color() override;
  std::function<double()> seeded_doubles(int seed) override;  // independent of this one

 private:
  uint32_t seed_;
  std::mt19937 engine_;
};

// h, s, v in 0..1 (h wraps); alpha 1.
Color hsv_to_rgb(float h, float s, float v);

}  // namespace eng
