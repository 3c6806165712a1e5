// Animator: the clip text reader, clip playback and the rest pose.
#include "engine/ui/animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/hit_group.h"

namespace eng {

// ---- clip text ------------------------------------------------------------------------------

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits at runs of whitespace. The results are views into s, so the text behind them must outlive
// the list; parse_anim_clip keeps its normalized copy alive for that reason.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    const size_t b = i;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i > b) out.push_back(s.substr(b, i - b));
  }
  return out;
}

// Puts spaces around "->" and takes them away around commas, so that "1,1->0.5, 0.5" reads
// as the words "1,1", "->", "0.5,0.5".
std::string normalize(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "->") == 0) {
      // Both characters of the arrow are taken at once, so the '>' is skipped here. The spaces
      // make the arrow a word of its own for words(), which is how read_track recognises it.
      out += " -> ";
      ++i;
    } else if (text[i] == ',') {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += ',';
      while (i + 1 < text.size() && std::isspace(static_cast<unsigned char>(text[i + 1]))) ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The whole text has to be a number: "5x" fails, though out may already hold 5 by then, so use out
// only when this returns true. from_chars also accepts "inf" and "nan", which the isfinite test
// turns away.
bool number(std::string_view s, float& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

bool time_value(std::string_view s, float& out, std::string& error) {
  if (!number(s, out) || out < 0) {
    error = fmt::format("\"{}\" is not a time in seconds", s);
    return false;
  }
  return true;
}

bool channel_of(std::string_view word, AnimChannel& out) {
  static constexpr std::pair<std::string_view, AnimChannel> kNames[] = {
      {"position", AnimChannel::Position}, {"scale", AnimChannel::Scale},
      {"rotation", AnimChannel::Rotation}, {"alpha", AnimChannel::Alpha}};
  for (auto& [name, ch] : kNames)
    if (word == name) {
      out = ch;
      return true;
    }
  return false;
}

bool key_value(std::string_view s, AnimChannel ch, Vec2& out, std::string& error) {
  // A comma decides the form. Position needs "x,y", rotation and alpha need a single number, and
  // scale takes either.
  const size_t comma = s.find(',');
  const bool pair = comma != std::string_view::npos;
  if (pair && (ch == AnimChannel::Position || ch == AnimChannel::Scale)) {
    if (number(s.substr(0, comma), out.x) && number(s.substr(comma + 1), out.y)) return true;
  } else if (!pair && ch != AnimChannel::Position) {
    if (number(s, out.x)) {
      // A single scale value is uniform, so "2" becomes (2, 2). Rotation and alpha travel in x and
      // leave y at 0.
      out.y = ch == AnimChannel::Scale ? out.x : 0;
      return true;
    }
  }
  error = fmt::format("\"{}\" is not a {} value", s, ch == AnimChannel::Position ? "x,y" : ch == AnimChannel::Scale ? "scale (s or x,y)" : "number");
  return false;
}

// "KIND [T0..T1] V -> V ... [ease NAME]"; whole is set when the track has no time range.
bool read_track(const std::vector<std::string_view>& w, AnimTrack& track, bool& whole, std::string& error) {
  // The result is not checked because parse_anim_clip calls this only after w[0] has matched a
  // channel name.
  channel_of(w[0], track.channel);
  size_t i = 1;
  whole = true;
  // The range is optional and is told from a value by its "..": "0.2..0.5" splits into start 0.2
  // and end 0.5. With either side missing, number() gets an empty text and the track is refused.
  if (i < w.size() && w[i].find("..") != std::string_view::npos) {
    const size_t dots = w[i].find("..");
    if (!time_value(w[i].substr(0, dots), track.start, error) || !time_value(w[i].substr(dots + 2), track.end, error))
      return false;
    if (track.end < track.start) {
      error = fmt::format("time range \"{}\" ends before it starts", w[i]);
      return false;
    }
    whole = false;
    ++i;
  }
  // Reads at least one key, then one more after each arrow, so "1 -> 2 -> 1" gives three keys. A
  // trailing arrow comes back round with no word left and reports the missing value.
  // AnimTrack::sample relies on keys not being empty.
  for (;;) {
    Vec2 v;
    if (i >= w.size()) {
      error = fmt::format("{} needs a value", w[0]);
      return false;
    }
    if (!key_value(w[i], track.channel, v, error)) return false;
    track.keys.push_back(v);
    ++i;
    if (i < w.size() && w[i] == "->") ++i;
    else break;
  }
  if (i < w.size() && w[i] == "ease") {
    if (i + 1 >= w.size() || !parse_ease(w[i + 1], track.curve)) {
      error = i + 1 < w.size() ? fmt::format("unknown easing \"{}\"", w[i + 1]) : "ease needs a name";
      return false;
    }
    i += 2;
  }
  if (i < w.size()) {
    error = fmt::format("unexpected \"{}\" in the {} track", w[i], w[0]);
    return false;
  }
  return true;
}

bool read_moment(const std::vector<std::string_view>& w, AnimMoment& m, std::string& error) {
  m.is_event = w[0] == "event";
  if (w.size() < 3 || !time_value(w[1], m.time, error)) {
    // time_value may already have set a more exact message, which is kept. This works because
    // parse_anim_clip clears error at its start and gives up at the first failure.
    if (error.empty()) error = m.is_event ? "expected \"event TIME INDEX\"" : "expected \"active TIME true|false [PATH]\"";
    return false;
  }
  if (m.is_event) {
    auto r = std::from_chars(w[2].data(), w[2].data() + w[2].size(), m.event_index);
    if (w.size() != 3 || r.ec != std::errc() || r.ptr != w[2].data() + w[2].size() || m.event_index < 0) {
      error = "expected \"event TIME INDEX\" with an index from 0";
      return false;
    }
    return true;
  }
  if ((w[2] != "true" && w[2] != "false") || w.size() > 4) {
    error = "expected \"active TIME true|false [PATH]\"";
    return false;
  }
  m.active = w[2] == "true";
  // The path is one word, since words() has split at whitespace; a path with a space in it gives a
  // fifth word and is refused above.
  if (w.size() == 4) m.path = std::string(w[3]);
  return true;
}

}  // namespace

Vec2 AnimTrack::sample(float time) const {
  // A single key is a constant. Returning here also keeps keys.size() - 2 below from wrapping
  // around.
  if (keys.size() == 1) return keys.front();
  // Progress is clamped, so the track holds its first key before start and its last key after end.
  // A range of no length has nothing to divide by and jumps from first to last key at start.
  float u = end > start ? clamp01((time - start) / (end - start)) : (time >= start ? 1.0f : 0.0f);
  // The keys share the range evenly and the easing runs anew between each pair. With three keys
  // over 0..1, time 0.75 gives at = 1.5, so i = 1 and the second pair is eased at 0.5. At time 1,
  // at = 2 but i is held to 1, which eases that pair at 1 and lands on the last key.
  const float at = u * static_cast<float>(keys.size() - 1);
  const size_t i = std::min(static_cast<size_t>(at), keys.size() - 2);
  const float e = ease(curve, at - static_cast<float>(i));
  return keys[i] + (keys[i + 1] - keys[i]) * e;
}

std::optional<AnimClip> parse_anim_clip(std::string_view text, std::string& error) {
  error.clear();
  const std::string norm = normalize(text);
  const std::string_view all(norm);
  const size_t colon = all.find(':');
  AnimClip clip;
  if (colon == std::string_view::npos || trim(all.substr(0, colon)).empty()) {
    error = "expected \"Name: ...\"";
    return std::nullopt;
  }
  clip.name = std::string(trim(all.substr(0, colon)));
  std::string_view rest = all.substr(colon + 1);
  bool has_length = false;
  std::vector<size_t> whole_tracks;  // tracks that span the clip, filled once its length is known
  // Goes round at least once, so "Name:" with nothing after it is accepted as an empty clip.
  for (bool first = true; !rest.empty() || first; first = false) {
    const size_t semi = rest.find(';');
    const std::string_view part = rest.substr(0, semi);
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    std::vector<std::string_view> w = words(part);
    // A leading number in the first part is the clip's length. It is then removed, so the first
    // track may follow it directly or after a semicolon.
    if (first && !w.empty() && number(w[0], clip.length)) {
      if (clip.length < 0) {
        error = "the length must not be negative";
        return std::nullopt;
      }
      has_length = true;
      w.erase(w.begin());
    }
    if (w.empty()) continue;
    AnimChannel ch;
    if (channel_of(w[0], ch)) {
      AnimTrack track;
      bool whole = false;
      if (!read_track(w, track, whole, error)) return std::nullopt;
      if (whole) whole_tracks.push_back(clip.tracks.size());
      clip.tracks.push_back(std::move(track));
    } else if (w[0] == "active" || w[0] == "event") {
      AnimMoment m;
      if (!read_moment(w, m, error)) return std::nullopt;
      clip.moments.push_back(std::move(m));
    } else if (w[0] == "loop" && w.size() == 1) {
      clip.loop = true;
    } else if (w[0] == "then" && w.size() == 2) {
      clip.next = std::string(w[1]);
    } else {
      error = fmt::format("unknown part \"{}\"", trim(part));
      return std::nullopt;
    }
  }
  // Without a stated length the clip lasts until its latest track end or moment: a track over
  // 0..0.3 and an event at 0.5 give 0.5. A stated length is kept as it is, so tracks running past
  // it are cut short and moments after it do not run.
  if (!has_length) {
    for (auto& t : clip.tracks) clip.length = std::max(clip.length, t.end);
    for (auto& m : clip.moments) clip.length = std::max(clip.length, m.time);
  }
  // Must come before the sort below, because whole_tracks holds positions in the order the tracks
  // were written.
  for (size_t i : whole_tracks) clip.tracks[i].end = clip.length;
  if (clip.loop && !clip.next.empty()) {
    error = "a clip either loops or names a next clip";
    return std::nullopt;
  }
  // A loop of length 0 would use up no time on a pass, so advance() would go round until its guard
  // stopped it.
  if (clip.loop && clip.length <= 0) {
    error = "a looping clip needs a length above 0";
    return std::nullopt;
  }
  // apply_pose and run_moments depend on this order. The sort is stable so that entries with equal
  // times keep the order they were written in: of two tracks starting together the later written
  // wins, and moments run as listed.
  std::stable_sort(clip.tracks.begin(), clip.tracks.end(), [](auto& a, auto& b) { return a.start < b.start; });
  std::stable_sort(clip.moments.begin(), clip.moments.end(), [](auto& a, auto& b) { return a.time < b.time; });
  return clip;
}

// ---- playback -------------------------------------------------------------------------------

namespace {
// Frame times add up with rounding: a clip of 0.5 s stepped at 1/60 s ends on frame 30.
constexpr double kEpsilon = 1e-6;

constexpr unsigned bit(AnimChannel ch) { return 1u << static_cast<unsigned>(ch); }

unsigned channels_of(const AnimClip& clip) {
  unsigned out = 0;
  for (auto& t : clip.tracks) out |= bit(t.channel);
  return out;
}
}  // namespace

// Still names a clip that has played to its end, since advance() then clears only playing_. The
// name is empty after on_disable, or after compile() has taken in a changed list.
const std::string& Animator::current_clip() const {
  static const std::string kNone;
  return current_ >= 0 ? compiled_[current_].name : kNone;
}

void Animator::compile() {
  // Comparing the texts makes repeated calls harmless: a running clip is left alone unless the
  // list really changed.
  if (clips == compiled_from_) return;
  // The clip playing may have changed or gone: it stops where it is.
  ++generation_;
  playing_ = false;
  current_ = -1;
  // This destroys the clip that an advance() further up the call stack may be reading, when a
  // handler has called play(). The generation raised above tells that caller to stop. touched_ is
  // left as it is, so the channels moved so far can still be put back later.
  compiled_.clear();
  compiled_from_ = clips;
  for (size_t i = 0; i < clips.size(); ++i) {
    std::string error;
    std::optional<AnimClip> clip = parse_anim_clip(clips[i], error);
    // Of two clips with one name the first is kept, and the second is logged and left out.
    if (clip && find_clip(clip->name) >= 0) error = fmt::format("a second clip named \"{}\"", clip->name);
    if (!error.empty()) {
      world().log().error(fmt::format("Animator on {}: clip {} \"{}\": {}", node().path(), i, clips[i], error));
      continue;
    }
    compiled_.push_back(std::move(*clip));
  }
  // Runs after all clips are read, so a clip may go on to one listed later. Clearing an unknown
  // name means advance() does not hand start_clip an index of -1.
  for (auto& c : compiled_)
    if (!c.next.empty() && find_clip(c.next) < 0) {
      world().log().error(fmt::format("Animator on {}: clip \"{}\" goes on to \"{}\", which is not a clip", node().path(), c.name, c.next));
      c.next.clear();
    }
}

int Animator::find_clip(std::string_view name) const {
  for (size_t i = 0; i < compiled_.size(); ++i)
    if (compiled_[i].name == name) return static_cast<int>(i);
  return -1;
}

// The first "Trigger=Clip" entry that matches decides. With no match the trigger's own name is
// tried as a clip name, so a clip can be triggered without an entry.
void Animator::set_trigger(std::string name) {
  if (!is_active_and_enabled()) return;
  for (const std::string& t : triggers) {
    const size_t eq = t.find('=');
    if (eq == std::string::npos) {
      world().log().error(fmt::format("Animator on {}: trigger \"{}\" is not \"Trigger=Clip\"", node().path(), t));
      continue;
    }
    if (trim(std::string_view(t).substr(0, eq)) == name) {
      play(std::string(trim(std::string_view(t).substr(eq + 1))));
      return;
    }
  }
  play(std::move(name));
}

void Animator::play(std::string name) {
  if (!is_active_and_enabled()) return;
  compile();
  const int index = find_clip(name);
  if (index < 0) {
    world().log().warn(fmt::format("Animator on {}: no clip \"{}\"", node().path(), name));
    return;
  }
  // start_clip raises the generation exactly once itself. Any other value afterwards means a
  // handler at time 0 started another clip or switched this animator off, and this call must then
  // leave the new state alone.
  const auto generation = generation_ + 1;
  start_clip(index);
  if (generation == generation_) advance(0);  // a clip of length 0 ends at once
}

// Makes the clip current and runs what lies at time 0. The state is set before run_moments because
// a handler there may call play() again; nothing is written or read from clip after that.
void Animator::start_clip(int index) {
  const AnimClip& clip = compiled_[index];
  // Puts back channels an earlier clip moved and this one does not drive. Going from a scale and
  // alpha clip to a scale clip restores alpha and leaves scale to apply_pose.
  restore(touched_ & ~channels_of(clip));
  current_ = index;
  time_ = 0;
  playing_ = true;
  ++generation_;
  apply_pose(clip, 0);
  run_moments(clip, 0, 0, true);
}

void Animator::advance(double dt) {
  // The guard stops a chain of empty clips that go on to each other from spinning.
  for (int guard = 0; playing_ && guard < 64; ++guard) {
    const AnimClip& clip = compiled_[current_];
    const double from = time_, end = time_ + dt;
    if (end < clip.length - kEpsilon) {
      // Stored before the moments run: a handler may start another clip, and writing the time
      // afterwards would overwrite that clip's own.
      time_ = end;
      apply_pose(clip, static_cast<float>(end));
      run_moments(clip, from, end, false);
      return;
    }
    time_ = clip.length;
    apply_pose(clip, clip.length);
    if (!run_moments(clip, from, clip.length, false)) return;
    // Time past the end flows into the next pass. In a looping 0.5 s clip at 0.45, a step of 0.1
    // runs to 0.5 and leaves 0.05 for the next round. The max is needed because a step may end the
    // clip up to kEpsilon early, which would leave a negative rest.
    dt = std::max(0.0, end - clip.length);
    if (clip.loop) {
      time_ = 0;
      // The passes use a window that leaves out its start, so moments at time 0 have to be run
      // here on each wrap.
      if (!run_moments(clip, 0, 0, true)) return;
    } else if (!clip.next.empty()) {
      const auto generation = generation_ + 1;
      start_clip(find_clip(clip.next));
      if (generation != generation_) return;
    } else {
      playing_ = false;
    }
  }
}

void Animator::apply_pose(const AnimClip& clip, float time) {
  for (unsigned ch = 0; ch < 4; ++ch) {
    // Tracks are by start time: the last one of this kind that has started, else the first.
    const AnimTrack* pick = nullptr;
    // A track that has ended keeps its last value until the next of its channel starts. With
    // tracks over 0..0.2 and 0.5..0.7, time 0.3 still samples the first.
    for (const AnimTrack& t : clip.tracks)
      if (static_cast<unsigned>(t.channel) == ch && (!pick || t.start <= time)) pick = &t;
    if (!pick) continue;
    const Vec2 v = pick->sample(time);
    Node& n = node();
    // Position and rotation are offsets from the rest pose and scale multiplies it, so one clip
    // suits nodes placed differently. Alpha replaces the value outright. Position and scale leave
    // z at rest.
    switch (pick->channel) {
      case AnimChannel::Position: n.set_local_position(rest_.position + Vec3{v.x, v.y, 0}); break;
      case AnimChannel::Scale: n.set_local_scale({rest_.scale.x * v.x, rest_.scale.y * v.y, rest_.scale.z}); break;
      case AnimChannel::Rotation: n.set_local_rotation(rest_.rotation + v.x); break;
      case AnimChannel::Alpha: set_alpha(v.x); break;
    }
    // Remembers which channels have left the rest pose, for restore() when another clip starts or
    // the animator is switched off.
    touched_ |= 1u << ch;
  }
}

// Runs the moments after from, up to and including to; include_from adds those at from itself.
// Returns false when a handler changed what is playing, and the caller must then return without
// touching clip or the playback state.
bool Animator::run_moments(const AnimClip& clip, double from, double to, bool include_from) {
  const auto generation = generation_;
  for (size_t i = 0; i < clip.moments.size(); ++i) {
    const AnimMoment& m = clip.moments[i];
    if (m.time > to + kEpsilon) break;
    // Neighbouring steps share a boundary, and leaving out from keeps a moment there from running
    // twice: one at 0.2 runs in the step 0.1 to 0.2 and is skipped in 0.2 to 0.3. The epsilon
    // absorbs rounding in the summed times.
    if (include_from ? m.time < from - kEpsilon : m.time <= from + kEpsilon) continue;
    if (m.is_event) {
      if (m.event_index >= static_cast<int>(on_event.size()))
        world().log().warn(fmt::format("Animator on {}: clip \"{}\" calls on_event[{}], which is not set", node().path(), clip.name, m.event_index));
      else on_event[m.event_index].invoke(world());
    } else if (Node* target = m.path.empty() ? &node() : node().find(m.path)) {
      target->set_active(m.active);
    } else {
      world().log().warn(fmt::format("Animator on {}: clip \"{}\": no node \"{}\"", node().path(), clip.name, m.path));
    }
    // A handler may have switched this animator off or started a clip (and so changed the
    // clip list): clip must not be read again then.
    if (generation != generation_) return false;
  }
  return true;
}

void Animator::restore(unsigned channels) {
  Node& n = node();
  if (channels & bit(AnimChannel::Position)) n.set_local_position(rest_.position);
  if (channels & bit(AnimChannel::Scale)) n.set_local_scale(rest_.scale);
  if (channels & bit(AnimChannel::Rotation)) n.set_local_rotation(rest_.rotation);
  if (channels & bit(AnimChannel::Alpha)) set_alpha(rest_.alpha);
  touched_ &= ~channels;
}

// A PointerHitGroup takes precedence over a Graphic. set_alpha has to choose in the same order, or
// the rest alpha would be read from one component and written to the other.
float Animator::alpha() const {
  if (auto* g = get_component<PointerHitGroup>()) return g->alpha;
  if (auto* g = get_component<Graphic>()) return g->color.a;
  return 1;
}

void Animator::set_alpha(float a) {
  if (auto* g = get_component<PointerHitGroup>()) g->alpha = a;
  else if (auto* g = get_component<Graphic>()) g->color.a = a;
}

// ---- lifecycle ------------------------------------------------------------------------------

void Animator::on_enable() {
  const Node& n = node();
  // Taken before any clip plays, as poses are built on it. on_disable puts the moved channels
  // back, so switching off in mid-clip and on again does not take an animated pose for the rest
  // pose.
  rest_ = {n.local_position(), n.local_scale(), n.local_rotation(), alpha()};
  touched_ = 0;
  if (!default_clip.empty()) play(default_clip);
}

void Animator::on_start() {
  // Made in code: its clips may have been set after it was switched on.
  compile();
  // current_ is still set if on_enable's clip has already finished, so that clip is not played
  // twice. Looking the name up first avoids play()'s warning when there is no such clip.
  if (current_ < 0 && find_clip(default_clip) >= 0) play(default_clip);
}

void Animator::on_update() {
  if (playing_) advance(world().delta_time());
}

void Animator::on_disable() {
  // Tells a run_moments still on the call stack, whose handler switched this animator off, to stop
  // there.
  ++generation_;
  playing_ = false;
  current_ = -1;
  time_ = 0;
  restore(touched_);
}

void Animator::reflect(TypeBuilder<Animator>& t) {
  t.field("default_clip", &Animator::default_clip)
      .field("clips", &Animator::clips)
      .field("triggers", &Animator::triggers)
      .field("on_event", &Animator::on_event)
      .method("set_trigger", &Animator::set_trigger)
      .method("play", &Animator::play);
}

}  // namespace eng
