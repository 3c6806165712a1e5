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
  // A switch rather than the table's pointers: every tween of a step calls this, and the
  // compiler inlines each curve into its case.
  switch (e) {
    case Ease::Linear: return curve<decltype(tw::linear)>(t);
    case Ease::InSine: return curve<decltype(tw::sinusoidalIn)>(t);
    case Ease::OutSine: return curve<decltype(tw::sinusoidalOut)>(t);
    case Ease::InOutSine: return curve<decltype(tw::sinusoidalInOut)>(t);
    case Ease::InQuad: return curve<decltype(tw::quadraticIn)>(t);
    case Ease::OutQuad: return curve<decltype(tw::quadraticOut)>(t);
    case Ease::InOutQuad: return curve<decltype(tw::quadraticInOut)>(t);
    case Ease::InCubic: return curve<decltype(tw::cubicIn)>(t);
    case Ease::OutCubic: return curve<decltype(tw::cubicOut)>(t);
    case Ease::InOutCubic: return curve<decltype(tw::cubicInOut)>(t);
    case Ease::InQuart: return curve<decltype(tw::quarticIn)>(t);
    case Ease::OutQuart: return curve<decltype(tw::quarticOut)>(t);
    case Ease::InOutQuart: return curve<decltype(tw::quarticInOut)>(t);
    case Ease::InQuint: return curve<decltype(tw::quinticIn)>(t);
    case Ease::OutQuint: return curve<decltype(tw::quinticOut)>(t);
    case Ease::InOutQuint: return curve<decltype(tw::quinticInOut)>(t);
    case Ease::InExpo: return curve<decltype(tw::exponentialIn)>(t);
    case Ease::OutExpo: return curve<decltype(tw::exponentialOut)>(t);
    case Ease::InOutExpo: return curve<decltype(tw::exponentialInOut)>(t);
    case Ease::InCirc: return curve<decltype(tw::circularIn)>(t);
    case Ease::OutCirc: return curve<decltype(tw::circularOut)>(t);
    case Ease::InOutCirc: return curve<decltype(tw::circularInOut)>(t);
    case Ease::InBack: return curve<decltype(tw::backIn)>(t);
    case Ease::OutBack: return curve<decltype(tw::backOut)>(t);
    case Ease::InOutBack: return curve<decltype(tw::backInOut)>(t);
    case Ease::InElastic: return curve<decltype(tw::elasticIn)>(t);
    case Ease::OutElastic: return curve<decltype(tw::elasticOut)>(t);
    case Ease::InOutElastic: return curve<decltype(tw::elasticInOut)>(t);
    case Ease::InBounce: return curve<decltype(tw::bounceIn)>(t);
    case Ease::OutBounce: return curve<decltype(tw::bounceOut)>(t);
    case Ease::InOutBounce: return curve<decltype(tw::bounceInOut)>(t);
  }
  return entry(e).fn(t);  // a value outside the enum: the table's first curve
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
