// The easing curves themselves, inline for the tween step and for ease(): tweeny's curves,
// except the three sine curves, which use one polynomial for a quarter of a sine wave (the
// library's cosf and sinf cost more than the rest of a tween's step; the polynomial stays
// within 1.2e-7 of them, a float's step at 1, over 0..1).
#pragma once
#include <tweeny/easing.h>

#include "engine/tween/easing.h"

namespace eng::curves {

template <class Curve>
inline float run(float t) {
  return Curve::run(t, 0.0f, 1.0f);
}

// sin(pi/2 * u) for u in -1..1: an odd polynomial of degree 9 fitted for the least greatest
// error (3.4e-9, far under a float's step at 1), in doubles, summed in two halves side by side.
inline double sin_half_pi(double u) {
  constexpr double kA1 = 1.5707962900223709;
  constexpr double kA3 = -0.6459633598659001;
  constexpr double kA5 = 0.07968848054037213;
  constexpr double kA7 = -0.004672227923299868;
  constexpr double kA9 = 0.00015082056456927598;
  const double z = u * u;
  const double z2 = z * z;
  return u * ((kA1 + kA3 * z) + z2 * ((kA5 + kA7 * z) + z2 * kA9));
}

// Eased progress for t strictly between 0 and 1 (the callers pin the ends).
[[gnu::always_inline]] inline float eased(Ease e, float t) {
  using tw = tweeny::easing;
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InSine: return static_cast<float>(1.0 - sin_half_pi(1.0 - t));       // 1 - cos(pi/2 t)
    case Ease::OutSine: return static_cast<float>(sin_half_pi(t));                  // sin(pi/2 t)
    case Ease::InOutSine: return static_cast<float>(0.5 + 0.5 * sin_half_pi(2.0 * t - 1.0));  // (1 - cos(pi t)) / 2
    case Ease::InQuad: return run<decltype(tw::quadraticIn)>(t);
    case Ease::OutQuad: return run<decltype(tw::quadraticOut)>(t);
    case Ease::InOutQuad: return run<decltype(tw::quadraticInOut)>(t);
    case Ease::InCubic: return run<decltype(tw::cubicIn)>(t);
    case Ease::OutCubic: return run<decltype(tw::cubicOut)>(t);
    case Ease::InOutCubic: return run<decltype(tw::cubicInOut)>(t);
    case Ease::InQuart: return run<decltype(tw::quarticIn)>(t);
    case Ease::OutQuart: return run<decltype(tw::quarticOut)>(t);
    case Ease::InOutQuart: return run<decltype(tw::quarticInOut)>(t);
    case Ease::InQuint: return run<decltype(tw::quinticIn)>(t);
    case Ease::OutQuint: return run<decltype(tw::quinticOut)>(t);
    case Ease::InOutQuint: return run<decltype(tw::quinticInOut)>(t);
    case Ease::InExpo: return run<decltype(tw::exponentialIn)>(t);
    case Ease::OutExpo: return run<decltype(tw::exponentialOut)>(t);
    case Ease::InOutExpo: return run<decltype(tw::exponentialInOut)>(t);
    case Ease::InCirc: return run<decltype(tw::circularIn)>(t);
    case Ease::OutCirc: return run<decltype(tw::circularOut)>(t);
    case Ease::InOutCirc: return run<decltype(tw::circularInOut)>(t);
    case Ease::InBack: return run<decltype(tw::backIn)>(t);
    case Ease::OutBack: return run<decltype(tw::backOut)>(t);
    case Ease::InOutBack: return run<decltype(tw::backInOut)>(t);
    case Ease::InElastic: return run<decltype(tw::elasticIn)>(t);
    case Ease::OutElastic: return run<decltype(tw::elasticOut)>(t);
    case Ease::InOutElastic: return run<decltype(tw::elasticInOut)>(t);
    case Ease::InBounce: return run<decltype(tw::bounceIn)>(t);
    case Ease::OutBounce: return run<decltype(tw::bounceOut)>(t);
    case Ease::InOutBounce: return run<decltype(tw::bounceInOut)>(t);
  }
  return t;  // a value outside the enum: the first curve, linear
}

}  // namespace eng::curves
