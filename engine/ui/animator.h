// Animator: plays short authored clips on its node (a board sliding in, a tool's hint pulse,
// a popup's "Out"), chosen by named triggers. Switched on and off with the component's
// enabled flag.
//
//   {"type": "Animator", "default_clip": "Pulse",
//    "clips": ["Pulse: 1.2 loop; scale 1 -> 1.08 -> 1 ease InOutSine",
//              "Out: 0.35; scale 1 -> 0.6 ease InBack; alpha 1 -> 0; event 0.35 0; active 0.35 false"],
//    "triggers": ["Hide=Out"],
//    "on_event": [[{"node": "/Canvas/Board", "type": "Board", "method": "DisableObj"}]]}
//
// Clip text: "NAME: [LENGTH] PART; PART; ..." where a part is one of
//   position [T0..T1] X,Y -> X,Y [-> ...] [ease NAME]   offset added to the rest position
//   scale    [T0..T1] S -> S [-> ...] [ease NAME]       factor on the rest scale; S is "s" or "x,y"
//   rotation [T0..T1] DEG -> DEG [-> ...] [ease NAME]   degrees added to the rest rotation
//   alpha    [T0..T1] A -> A [-> ...] [ease NAME]       alpha of the node's pointer-hit group if
//                                                      it has one (fades its children too), else
//                                                      of its graphic's colour
//   active T true|false [CHILD/PATH]                    shows or hides the node (or a node below it)
//   event T INDEX                                       invokes on_event[INDEX]
//   loop                                                starts again from 0 at the end
//   then NAME                                           plays clip NAME at the end
// A track without T0..T1 spans the whole clip; its values are spaced evenly over its time and
// each step between two values follows the easing (an easing name as in tweens; default
// Linear). A track holds its first value before it starts and its last after it ends; of
// several tracks of one kind, the one that started last drives the value. LENGTH defaults to
// the end of the last track or moment. "->" and "x, y" may be written with or without spaces.
// A clip that neither loops nor names a next clip stops on its last pose.
//
// The rest pose is the node's position, rotation, scale and alpha when the animator is
// switched on. A clip drives only what its tracks name; the values it leaves alone return to
// the rest pose when it starts. Switching the animator off (or hiding its node, which its own
// "active ... false" does) stops the clip and puts back the rest pose, so a hint switched off
// mid-pulse never leaves a tool half-scaled. "active" moments are not undone.
//
// Moments (active, event) at the same time run in the order written, after the pose of that
// time was applied. A moment that switches the animator off or starts another clip ends the
// rest of this clip's frame.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tree/event.h"
#include "engine/tree/reflect.h"
#include "engine/tween/easing.h"

namespace eng {

enum class AnimChannel { Position = 0, Scale = 1, Rotation = 2, Alpha = 3 };

struct AnimTrack {
  AnimChannel channel = AnimChannel::Position;
  float start = 0, end = 0;  // seconds within the clip
  Ease curve = Ease::Linear;
  std::vector<Vec2> keys;    // spaced evenly over start..end; one-number channels use x
  Vec2 sample(float time) const;
};

struct AnimMoment {
  float time = 0;
  bool is_event = false;
  int event_index = 0;  // is_event
  bool active = false;  // otherwise: shows or hides path
  std::string path;     // empty: the animator's own node
};

struct AnimClip {
  std::string name;
  float length = 0;
  bool loop = false;
  std::string next;
  std::vector<AnimTrack> tracks;    // by start time
  std::vector<AnimMoment> moments;  // by time, then as written
};

// Reads one clip text; nullopt with the reason in error when it does not parse.
std::optional<AnimClip> parse_anim_clip(std::string_view text, std::string& error);

class Animator : public Component {
  ENG_COMPONENT(Animator)
 public:
  std::string default_clip;            // played each time the animator is switched on
  std::vector<std::string> clips;      // clip texts (see above)
  std::vector<std::string> triggers;   // "TriggerName=ClipName"
  std::vector<Event> on_event;         // called by the clips' "event" moments

  // Plays the clip the trigger names; a trigger that is not listed plays the clip of its own
  // name. Restarts the clip when it already plays. Nothing happens while switched off.
  void set_trigger(std::string name);
  // Plays the clip from its start (a log line when there is no such clip).
  void play(std::string clip);
  bool is_playing() const { return playing_; }
  // The clip playing or stopped on its last pose; "" while switched off.
  const std::string& current_clip() const;
  double clip_time() const { return time_; }

  void on_enable() override;
  void on_start() override;
  void on_update() override;
  void on_disable() override;
  static void reflect(TypeBuilder<Animator>& t);

 private:
  struct RestPose {
    Vec3 position, scale;
    float rotation = 0, alpha = 1;
  };
  void compile();
  int find_clip(std::string_view name) const;
  void start_clip(int index);
  void advance(double dt);
  void apply_pose(const AnimClip& clip, float time);
  // Runs the moments in (from, to], or [from, to] when include_from; false when one of them
  // stopped this clip.
  bool run_moments(const AnimClip& clip, double from, double to, bool include_from);
  void restore(unsigned channels);
  float alpha() const;
  void set_alpha(float a);

  std::vector<AnimClip> compiled_;
  std::vector<std::string> compiled_from_;  // the clip texts compiled_ was read from
  RestPose rest_;
  unsigned touched_ = 0;  // channels moved away from the rest pose, by bit
  int current_ = -1;
  double time_ = 0;
  bool playing_ = false;
  unsigned long long generation_ = 0;  // changes whenever a clip starts or stops
};

}  // namespace eng
