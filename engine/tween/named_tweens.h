// NamedTweens: tweens authored on a node in the scene file and played by id ("FadeIn",
// "Open", "Out"...), from buttons, other tweens' completions or code.
//
//   {"type": "NamedTweens", "tweens": [
//     {"id": "In", "kind": "scale", "from": 0, "to": 1, "duration": 0.35, "ease": "OutBack",
//      "autoplay": true},
//     {"id": "Out", "kind": "fade", "target": "Panel", "to": 0, "duration": 0.2,
//      "on_complete": [{"node": "/Popup", "type": "NamedTweens", "method": "restart", "arg": "In"}]}
//   ]}
//
// Keys of an entry: id, kind (move, local_move, scale, rotate, fade, colour, fill), to, and
// optionally target (node path; none: this node), from, duration (s, default 0.5), delay,
// ease (an easing name, default OutQuad), loops (-1: for ever), loop_type (restart, yoyo),
// rotate_mode (fast, beyond), snapping, autoplay (play each time the component is enabled),
// on_complete (bindings). Values: move and local_move take [x, y] or [x, y, z]; scale takes
// those or one number for x and y; rotate (degrees), fade (alpha) and fill take a number;
// colour takes "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)].
//
// Playing an entry rewinds its target to the start value first: the authored "from", or else
// the value the target had when the entry first played. It also stops this component's other
// entries that drive the same value of the same target (an "Out" stops a running "In").
// Disabling the component stops its tweens without completing them.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/tree/event.h"
#include "engine/tree/reflect.h"
#include "engine/tween/tween.h"

namespace eng {

enum class NamedTweenKind { Move, LocalMove, Scale, Rotate, Fade, Colour, Fill };

// A number (rotate, fade, fill), a vector (move, local_move, scale) or a colour (colour).
using TweenValue = std::variant<float, Vec3, Color>;

struct NamedTween {
  std::string id;
  NamedTweenKind kind = NamedTweenKind::Move;
  Ref<Node> target;         // with has_target; none: the component's own node
  bool has_target = false;  // a target that was given and is gone plays nothing
  std::optional<TweenValue> from;
  TweenValue to = 0.0f;
  float duration = 0.5f;
  float delay = 0;
  Ease ease = kDefaultEase;
  int loops = 1;
  LoopType loop_type = LoopType::Restart;
  RotateMode rotate_mode = RotateMode::Fast;
  bool snapping = false;
  bool autoplay = false;
  Event on_complete;

  // While playing (not authored, not copied).
  struct State {
    TweenHandle tween;
    uint64_t subject = 0;                   // id of the object the running tween drives
    std::optional<TweenValue> first_start;  // the target's value when the entry first played
  } state;
};

class NamedTweens : public Component {
  ENG_COMPONENT(NamedTweens)
 public:
  std::vector<NamedTween> tweens;  // "tweens" in scene files

  // Plays every entry with this id from its start value (a log line when there is none).
  void restart(std::string_view id);
  // Whether an entry with this id is running (also while it waits for its delay).
  bool is_playing(std::string_view id) const;
  void play_all();
  void kill_all();  // stops without completing

  void on_enable() override;
  void on_disable() override;
  static void reflect(TypeBuilder<NamedTweens>& t);

 private:
  void restart_bound(std::string id) { restart(id); }  // the scene-bindable "restart"
  void play(size_t index);
};

// Registers NamedTweens (called from register_engine_types).
void register_tween_types(Registry& registry);

// How a named tween entry is read from a scene file and copied with its node.
namespace reflect {
template <>
struct Traits<NamedTween> {
  static void read(NamedTween& out, const nlohmann::json& j, LoadContext& ctx);
  static Value get(const NamedTween& t) { return Value(t.id); }
  static void copy(const NamedTween& from, NamedTween& to, const RemapFn& remap);
};
}  // namespace reflect

}  // namespace eng
