// Runs a fixed number of the erasable layer's drag frames, for instruction counts: the
// difference of two runs under `valgrind --tool=cachegrind --cache-sim=no` (say 1,000 and
// 3,000 frames) over the difference of frames is the cost of one frame, set-up left out.
//   mask_frames RADIUS FRAMES [shaped|opaque [ROW_GAP]]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/mask_drag.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RADIUS FRAMES [shaped|opaque [ROW_GAP]]\n", argv[0]);
    return 2;
  }
  const float radius = std::strtof(argv[1], nullptr);
  const long frames = std::strtol(argv[2], nullptr, 10);
  const bool shaped = argc > 3 && std::strcmp(argv[3], "shaped") == 0;
  const float gap = argc > 4 ? std::strtof(argv[4], nullptr) : mask_drag::Snake::kRowGap;
  if (!(radius > 0) || frames < 0 || !(gap > 0)) {
    std::fprintf(stderr, "%s: a radius and a row gap over 0 and a frame count of at least 0, please\n", argv[0]);
    return 2;
  }
  mask_drag::Drag drag(radius, shaped, gap);
  double sum = 0;
  for (long i = 0; i < frames; ++i) sum += drag.frame();
  std::printf("%ld frames, progress sum %.3f, %lld px uploaded\n", frames, sum, static_cast<long long>(drag.upload.pixels));
  return 0;
}
