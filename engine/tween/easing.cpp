// Easing table: tweeny's curves run from 0 to 1, one entry per Ease, in enum order.
#include "engine/tween/easing.h"

#include <cstdint>
#include <cmath>
#include <tweeny/easing.h>

#include <algorithm>
#include <cctype>
#include <iterator>

namespace eng {
namespace {

using tw = tweeny::easing;

template <class Curve>
float curve(float t) {
  return Curve::run(t, 0.0f, 1.0f);
}

struct EaseEntry {
  std::string_view name;
  float (*fn)(float);
};

constexpr EaseEntry kCurves[] = {
    {"Linear", curve<decltype(tw::linear)>},
    {"InSine", curve<decltype(tw::sinusoidalIn)>},
    {"OutSine", curve<decltype(tw::sinusoidalOut)>},
    {"InOutSine", curve<decltype(tw::sinusoidalInOut)>},
    {"InQuad", curve<decltype(tw::quadraticIn)>},
    {"OutQuad", curve<decltype(tw::quadraticOut)>},
    {"InOutQuad", curve<decltype(tw::quadraticInOut)>},
    {"InCubic", curve<decltype(tw::cubicIn)>},
    {"OutCubic", curve<decltype(tw::cubicOut)>},
    {"InOutCubic", curve<decltype(tw::cubicInOut)>},
    {"InQuart", curve<decltype(tw::quarticIn)>},
    {"OutQuart", curve<decltype(tw::quarticOut)>},
    {"InOutQuart", curve<decltype(tw::quarticInOut)>},
    {"InQuint", curve<decltype(tw::quinticIn)>},
    {"OutQuint", curve<decltype(tw::quinticOut)>},
    {"InOutQuint", curve<decltype(tw::quinticInOut)>},
    {"InExpo", curve<decltype(tw::exponentialIn)>},
    {"OutExpo", curve<decltype(tw::exponentialOut)>},
    {"InOutExpo", curve<decltype(tw::exponentialInOut)>},
    {"InCirc", curve<decltype(tw::circularIn)>},
    {"OutCirc", curve<decltype(tw::circularOut)>},
    {"InOutCirc", curve<decltype(tw::circularInOut)>},
    {"InBack", curve<decltype(tw::backIn)>},
    {"OutBack", curve<decltype(tw::backOut)>},
    {"InOutBack", curve<decltype(tw::backInOut)>},
    {"InElastic", curve<decltype(tw::elasticIn)>},
    {"OutElastic", curve<decltype(tw::elasticOut)>},
    {"InOutElastic", curve<decltype(tw::elasticInOut)>},
    {"InBounce", curve<decltype(tw::bounceIn)>},
    {"OutBounce", curve<decltype(tw::bounceOut)>},
    {"InOutBounce", curve<decltype(tw::bounceInOut)>},
};
static_assert(std::size(kCurves) == kEaseCount, "one curve per Ease, in enum order");

const EaseEntry& entry(Ease e) {
  const int i = static_cast<int>(e);
  return kCurves[i >= 0 && i < kEaseCount ? i : 0];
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
  return entry(e).fn(t);
}

bool parse_ease(std::string_view name, Ease& out) {
  for (int i = 0; i < kEaseCount; ++i)
    if (same_name(name, kCurves[i].name)) {
      out = static_cast<Ease>(i);
      return true;
    }
  return false;
}

std::string_view ease_name(Ease e) { return entry(e).name; }

}  // namespace eng
