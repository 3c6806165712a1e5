// Easing curves: how a tween's progress (0..1 of its time) turns into eased progress.
// Pure functions (engine/tween/curves.h), tweeny's curves; the tween manager does the timing.
#pragma once
#include <string_view>

namespace eng {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;
// What a tween uses unless told otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for t in 0..1. The ends are exact (0 gives 0, 1 gives 1; t outside 0..1 is
// clamped); in between, Back and Elastic curves may leave 0..1.
float ease(Ease e, float t);
// "OutQuad", "outQuad", "outquad": the name without regard to case. False for anything else.
bool parse_ease(std::string_view name, Ease& out);
// "OutQuad" for Ease::OutQuad.
std::string_view ease_name(Ease e);

}  // namespace eng
