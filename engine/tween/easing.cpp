// Easing table: the curves' names, one entry per Ease, in enum order; the curves themselves are
// in curves.h.
#include "engine/tween/easing.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "engine/tween/curves.h"

namespace eng {
namespace {

constexpr std::string_view kNames[] = {
    "Linear", "InSine", "OutSine", "InOutSine", "InQuad", "OutQuad", "InOutQuad", "InCubic",
    "OutCubic", "InOutCubic", "InQuart", "OutQuart", "InOutQuart", "InQuint", "OutQuint",
    "InOutQuint", "InExpo", "OutExpo", "InOutExpo", "InCirc", "OutCirc", "InOutCirc", "InBack",
    "OutBack", "InOutBack", "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
    "InOutBounce",
};
static_assert(std::size(kNames) == kEaseCount, "one name per Ease, in enum order");

std::string_view name_of(Ease e) {
  const int i = static_cast<int>(e);
  return kNames[i >= 0 && i < kEaseCount ? i : 0];
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

float ease(Ease e, float t) {
  // Pinned ends: tweeny's exponential curves stop 2^-10 short of them.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  return curves::eased(e, t);
}

bool parse_ease(std::string_view name, Ease& out) {
  for (int i = 0; i < kEaseCount; ++i)
    if (same_name(name, kNames[i])) {
      out = static_cast<Ease>(i);
      return true;
    }
  return false;
}

std::string_view ease_name(Ease e) { return name_of(e); }

}  // namespace eng
