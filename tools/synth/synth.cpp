// The salon's sound synthesizer: writes every UI cue, the two tool loops and the music
// loop as 16-bit mono 44.1 kHz WAV files. Run at build time by cmake/assets.cmake:
//   salon_synth <cue> <out.wav>     write one cue
//   salon_synth --list              print the cue names
// Everything is seeded, so the same sources always give the same bytes.
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "dsp.h"

namespace synth {
namespace {

// ---- instruments ---------------------------------------------------------------------------

// A soft mallet: fundamental, a little octave and a quickly fading bright partial.
Buffer mallet(double hz, double decay, double bright = 0.2) {
  Buffer b(samples_for(decay * 1.2));
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / k_rate;
    double body = std::sin(k_two_pi * hz * t) + 0.15 * std::sin(k_two_pi * 2 * hz * t);
    double ping = bright * std::sin(k_two_pi * 4 * hz * t) * std::exp(-t / 0.03);
    b[i] = static_cast<float>((body + ping) * pluck_env(t, 0.003, decay) * edge_fade(i, b.size(), 64));
  }
  return b;
}

// A glassy chime for sparkles and success jingles.
Buffer chime(double hz, double decay) {
  Buffer b(samples_for(decay * 1.2));
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / k_rate;
    double s = std::sin(k_two_pi * hz * t) + 0.35 * std::sin(k_two_pi * 2.76 * hz * t) * std::exp(-t / 0.15) +
               0.12 * std::sin(k_two_pi * 5.4 * hz * t) * std::exp(-t / 0.05);
    b[i] = static_cast<float>(s * pluck_env(t, 0.002, decay) * edge_fade(i, b.size(), 64));
  }
  return b;
}

// A plucked string (Karplus-Strong), a small ukulele for the chords.
Buffer pluck(double hz, double seconds, uint32_t seed) {
  Noise noise(seed);
  std::size_t period = static_cast<std::size_t>(std::lround(k_rate / hz));
  Buffer ring(period);
  Biquad soften = Biquad::lowpass(3000);
  for (float& s : ring) s = soften.process(noise.white());
  Buffer b(samples_for(seconds));
  float last = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    std::size_t k = i % period;
    float cur = ring[k];
    ring[k] = 0.996f * 0.5f * (cur + last);
    last = cur;
    b[i] = static_cast<float>(cur * edge_fade(i, b.size(), 256));
  }
  return b;
}

// A round bass note: sine with a touch of second harmonic.
Buffer bass_note(double hz, double seconds) {
  Buffer b(samples_for(seconds));
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / k_rate;
    double s = std::sin(k_two_pi * hz * t) + 0.25 * std::sin(k_two_pi * 2 * hz * t);
    b[i] = static_cast<float>(s * pluck_env(t, 0.006, 0.9) * edge_fade(i, b.size(), 400));
  }
  return b;
}

// A soft kick: a falling sine.
Buffer kick() {
  Buffer b(samples_for(0.3));
  double phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / k_rate;
    phase += k_two_pi * (48 + 70 * std::exp(-t / 0.035)) / k_rate;
    b[i] = static_cast<float>(std::sin(phase) * pluck_env(t, 0.002, 0.25) * edge_fade(i, b.size(), 64));
  }
  return b;
}

// Filtered noise with a fast decay: shakers, claps, clicks.
Buffer noise_hit(double seconds, double decay, Biquad filter, uint32_t seed) {
  Noise noise(seed);
  Buffer b(samples_for(seconds));
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / k_rate;
    b[i] = static_cast<float>(filter.process(noise.white()) * pluck_env(t, 0.001, decay) * edge_fade(i, b.size(), 32));
  }
  return b;
}

// A sine whose pitch glides exponentially from `from` to `to` Hz.
Buffer glide(double from, double to, double seconds, double decay) {
  Buffer b(samples_for(seconds));
  double phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / k_rate;
    phase += k_two_pi * from * std::pow(to / from, t / seconds) / k_rate;
    b[i] = static_cast<float>(std::sin(phase) * pluck_env(t, 0.004, decay) * edge_fade(i, b.size(), 64));
  }
  return b;
}

// ---- UI cues ------------------------------------------------------------------------------

Buffer cue_click() {
  Buffer out(samples_for(0.08));
  mix_into(out, glide(1600, 700, 0.08, 0.05), 0, 0.8f);
  mix_into(out, noise_hit(0.01, 0.004, Biquad::highpass(4000), 11), 0, 0.3f);
  normalize(out, 0.7f);
  return out;
}

Buffer cue_coin() {
  Buffer out(samples_for(0.6));
  mix_into(out, mallet(midi_hz(83), 0.12, 0.4), 0);                     // B5
  mix_into(out, mallet(midi_hz(88), 0.45, 0.4), samples_for(0.08));     // E6
  mix_into(out, chime(midi_hz(100), 0.3), samples_for(0.08), 0.15f);    // a glint on top
  normalize(out, 0.75f);
  return out;
}

Buffer cue_tick() {
  Buffer out(samples_for(0.18));
  mix_into(out, mallet(midi_hz(91), 0.12, 0.5), 0);  // G6
  mix_into(out, noise_hit(0.01, 0.003, Biquad::bandpass(5000, 2), 12), 0, 0.3f);
  normalize(out, 0.65f);
  return out;
}

Buffer cue_wipe() {
  Noise noise(21);
  Buffer out(samples_for(0.45));
  Biquad band = Biquad::bandpass(600, 1.2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double u = static_cast<double>(i) / out.size();
    if (i % 32 == 0) band.retune(600 + 2600 * u, 1.2);
    out[i] = static_cast<float>(band.process(noise.white()) * std::pow(std::sin(std::numbers::pi * u), 1.5));
  }
  normalize(out, 0.55f);
  return out;
}

Buffer cue_popup() {
  Buffer out(samples_for(0.3));
  mix_into(out, glide(330, 990, 0.16, 0.14), 0);
  mix_into(out, glide(500, 1300, 0.12, 0.1), samples_for(0.09), 0.6f);
  normalize(out, 0.65f);
  return out;
}

Buffer cue_step_done() {
  Buffer out(samples_for(1.4));
  const int arpeggio[] = {72, 76, 79, 84};  // C E G C
  for (int k = 0; k < 4; ++k) {
    double decay = k == 3 ? 0.9 : 0.35;
    mix_into(out, chime(midi_hz(arpeggio[k]), decay), samples_for(0.09 * k), 0.8f);
    mix_into(out, mallet(midi_hz(arpeggio[k] - 12), decay, 0.1), samples_for(0.09 * k), 0.4f);
  }
  normalize(out, 0.75f);
  return out;
}

Buffer cue_shutter() {
  Buffer out(samples_for(0.28));
  mix_into(out, noise_hit(0.05, 0.018, Biquad::bandpass(3200, 1.5), 31), 0);
  mix_into(out, noise_hit(0.06, 0.025, Biquad::bandpass(2000, 1.5), 32), samples_for(0.1), 0.9f);
  mix_into(out, glide(180, 90, 0.05, 0.04), samples_for(0.1), 0.4f);
  normalize(out, 0.7f);
  return out;
}

Buffer cue_sparkle() {
  Noise noise(41);
  Buffer out(samples_for(1.1));
  const int bright[] = {84, 86, 88, 91, 93, 96, 98, 100};  // C major pentatonic, high
  for (int k = 0; k < 8; ++k) {
    int note = bright[std::min(7, k + static_cast<int>(noise.unit() * 2))];
    mix_into(out, chime(midi_hz(note), 0.35), samples_for(0.055 * k + 0.01 * noise.unit()), 0.6f);
  }
  Biquad air = Biquad::highpass(7000);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / k_rate;
    out[i] += static_cast<float>(0.05 * air.process(noise.white()) * std::sin(std::numbers::pi * std::min(1.0, t / 0.6)));
  }
  normalize(out, 0.6f);
  return out;
}

// A soft "not this one": two low, round notes falling a third, quiet and short, so a wrong
// tool answers without scolding.
Buffer cue_wrong() {
  Buffer out(samples_for(0.42));
  mix_into(out, mallet(midi_hz(64), 0.16, 0.05), 0, 0.8f);
  mix_into(out, mallet(midi_hz(60), 0.22, 0.05), samples_for(0.13), 0.8f);
  normalize(out, 0.35f);
  return out;
}

// The happy finish: a bouncing major arpeggio up two octaves, a last chord that rings, and a
// sprinkle of high chimes.
Buffer cue_jingle() {
  Buffer out(samples_for(2.2));
  const int run[] = {67, 72, 76, 79, 84, 88};  // G C E G C E
  for (int k = 0; k < 6; ++k) {
    mix_into(out, chime(midi_hz(run[k]), 0.3), samples_for(0.1 * k), 0.7f);
    mix_into(out, mallet(midi_hz(run[k] - 12), 0.25, 0.08), samples_for(0.1 * k), 0.35f);
  }
  const int chord[] = {72, 76, 79, 84};
  for (int n : chord) {
    mix_into(out, chime(midi_hz(n), 1.1), samples_for(0.66), 0.45f);
    mix_into(out, mallet(midi_hz(n - 24), 0.9, 0.1), samples_for(0.66), 0.25f);
  }
  const int sprinkle[] = {96, 100, 103, 108};
  for (int k = 0; k < 4; ++k) mix_into(out, chime(midi_hz(sprinkle[k]), 0.25), samples_for(0.8 + 0.07 * k), 0.3f);
  normalize(out, 0.75f);
  return out;
}

// ---- tool loops (one second, seamless) ---------------------------------------------------

constexpr double k_tool_loop_seconds = 1.0;
constexpr double k_tool_fade_seconds = 0.12;

// Back-and-forth brushing: four strokes a second, the brighter half on the push.
Buffer cue_tool_scrub() {
  Noise noise(51);
  std::size_t loop = samples_for(k_tool_loop_seconds), fade = samples_for(k_tool_fade_seconds);
  Buffer take(loop + fade);
  Biquad bristle = Biquad::bandpass(2600, 0.9);
  Biquad body = Biquad::lowpass(700);
  for (std::size_t i = 0; i < take.size(); ++i) {
    double t = static_cast<double>(i) / k_rate;
    double stroke = std::sin(std::numbers::pi * 4 * t);
    if (i % 32 == 0) bristle.retune(2200 + 900 * stroke * stroke, 0.9);
    double env = 0.3 + 0.7 * stroke * stroke;
    take[i] = static_cast<float>(env * (bristle.process(noise.white()) + 0.5 * body.process(noise.white())));
  }
  Buffer out = fold_loop(take, loop, fade);
  normalize(out, 0.5f);
  return out;
}

// A steady spray with a slow swell and scattered droplet pings.
Buffer cue_tool_shower() {
  Noise noise(61);
  std::size_t loop = samples_for(k_tool_loop_seconds), fade = samples_for(k_tool_fade_seconds);
  Buffer take(loop + fade);
  Biquad low_cut = Biquad::highpass(700);
  Biquad high_cut = Biquad::lowpass(8000);
  for (std::size_t i = 0; i < take.size(); ++i) {
    double t = static_cast<double>(i) / k_rate;
    double swell = 0.85 + 0.15 * std::sin(k_two_pi * 2 * t);
    take[i] = static_cast<float>(swell * high_cut.process(low_cut.process(noise.white())));
  }
  for (int k = 0; k < 14; ++k) {
    double hz = 1800 + 2200 * noise.unit();
    mix_into(take, glide(hz, hz * 1.3, 0.03, 0.02), static_cast<std::size_t>(noise.unit() * loop), 0.12f);
  }
  Buffer out = fold_loop(take, loop, fade);
  normalize(out, 0.45f);
  return out;
}

// ---- music: 12 bars at 120 bpm (24 s), written on a circular buffer so it loops ------------

struct Note {
  int pitch;    // MIDI note, 0 for a rest
  int eighths;  // length
};

constexpr int k_bars = 12;
constexpr std::size_t k_eighth = k_rate / 4;  // 120 bpm: a beat is half a second
constexpr std::size_t k_bar = 8 * k_eighth;

const std::vector<std::vector<Note>> k_melody = {
    {{76, 2}, {79, 2}, {76, 1}, {74, 1}, {72, 2}},
    {{69, 2}, {72, 2}, {76, 3}, {74, 1}},
    {{72, 2}, {69, 1}, {72, 1}, {77, 2}, {76, 1}, {74, 1}},
    {{74, 3}, {71, 1}, {67, 2}, {0, 2}},
    {{76, 2}, {79, 2}, {84, 2}, {79, 1}, {76, 1}},
    {{81, 2}, {79, 1}, {76, 1}, {72, 2}, {76, 2}},
    {{77, 2}, {81, 1}, {77, 1}, {76, 1}, {74, 1}, {72, 2}},
    {{74, 2}, {76, 1}, {74, 1}, {71, 2}, {67, 2}},
    {{69, 1}, {72, 1}, {77, 2}, {81, 2}, {79, 1}, {77, 1}},
    {{79, 2}, {74, 1}, {79, 1}, {83, 2}, {81, 1}, {79, 1}},
    {{76, 2}, {79, 2}, {81, 2}, {84, 2}},
    {{86, 2}, {84, 1}, {81, 1}, {83, 2}, {79, 2}},
};

struct Chord {
  int root;   // bass root, MIDI
  bool minor;
};

// Two chords a bar: C | Am | F | G twice, then F | G | Em Am | Dm G back to the top.
const std::vector<Chord> k_chords = {
    {48, false}, {48, false}, {45, true}, {45, true}, {41, false}, {41, false}, {43, false}, {43, false},
    {48, false}, {48, false}, {45, true}, {45, true}, {41, false}, {41, false}, {43, false}, {43, false},
    {41, false}, {41, false}, {43, false}, {43, false}, {40, true},  {45, true},  {38, true},  {43, false},
};

Buffer music_melody(std::size_t length) {
  Buffer track(length);
  for (int bar = 0; bar < k_bars; ++bar) {
    std::size_t at = bar * k_bar;
    for (const Note& n : k_melody[bar]) {
      if (n.pitch) mix_into(track, mallet(midi_hz(n.pitch), 0.35 + 0.12 * n.eighths, 0.25), at, 0.5f, true);
      at += n.eighths * k_eighth;
    }
  }
  // A soft dotted-eighth echo, read around the loop so it carries over the wrap.
  Buffer echoed = track;
  for (std::size_t i = 0; i < length; ++i) {
    echoed[i] += 0.28f * track[(i + length - 3 * k_eighth / 2) % length] + 0.1f * track[(i + length - 3 * k_eighth) % length];
  }
  return echoed;
}

Buffer music_band(std::size_t length) {
  Buffer track(length);
  uint32_t seed = 100;
  for (std::size_t half = 0; half < k_chords.size(); ++half) {
    const Chord& c = k_chords[half];
    std::size_t at = half * 4 * k_eighth;
    // Bass: root on the beat, a bounce up the octave on the last eighth.
    mix_into(track, bass_note(midi_hz(c.root), 0.7), at, 0.55f, true);
    mix_into(track, bass_note(midi_hz(c.root + 12), 0.2), at + 3 * k_eighth, 0.3f, true);
    // Ukulele strum on the off beat, strings a few milliseconds apart.
    int third = c.minor ? 3 : 4;
    const int strum[] = {c.root + 24, c.root + 24 + third, c.root + 24 + 7};
    for (int s = 0; s < 3; ++s) {
      mix_into(track, pluck(midi_hz(strum[s]), 0.6, seed++), at + 2 * k_eighth + s * samples_for(0.012), 0.16f, true);
    }
  }
  return track;
}

Buffer music_drums(std::size_t length) {
  Buffer track(length);
  Buffer kick_hit = kick();
  Buffer clap = noise_hit(0.12, 0.07, Biquad::bandpass(1500, 1.0), 201);
  Buffer shaker = noise_hit(0.06, 0.03, Biquad::highpass(6500), 202);
  for (std::size_t e = 0; e < length / k_eighth; ++e) {
    std::size_t at = e * k_eighth;
    if (e % 4 == 0) mix_into(track, kick_hit, at, 0.3f, true);
    if (e % 4 == 2) mix_into(track, clap, at, 0.1f, true);
    mix_into(track, shaker, at, e % 2 ? 0.1f : 0.05f, true);
  }
  return track;
}

Buffer cue_music() {
  std::size_t length = k_bars * k_bar;
  Buffer out(length);
  mix_into(out, music_melody(length), 0);
  mix_into(out, music_band(length), 0);
  mix_into(out, music_drums(length), 0);
  for (float& s : out) s = std::tanh(1.2f * s);  // gentle glue; memoryless so the loop stays seamless
  normalize(out, 0.7f);
  return out;
}

const std::map<std::string, std::function<Buffer()>>& cues() {
  static const std::map<std::string, std::function<Buffer()>> table = {
      {"click", cue_click},         {"coin", cue_coin},       {"tick", cue_tick},
      {"wipe", cue_wipe},           {"popup", cue_popup},     {"step_done", cue_step_done},
      {"shutter", cue_shutter},     {"sparkle", cue_sparkle},     {"wrong", cue_wrong},
      {"jingle", cue_jingle}, {"tool_scrub", cue_tool_scrub},
      {"tool_shower", cue_tool_shower}, {"music", cue_music},
  };
  return table;
}

}  // namespace
}  // namespace synth

int main(int argc, char** argv) {
  const auto& cues = synth::cues();
  if (argc == 2 && std::string(argv[1]) == "--list") {
    for (const auto& [name, make] : cues) std::printf("%s\n", name.c_str());
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: salon_synth <cue> <out.wav> | --list\n");
    return 2;
  }
  auto it = cues.find(argv[1]);
  if (it == cues.end()) {
    std::fprintf(stderr, "salon_synth: unknown cue '%s' (try --list)\n", argv[1]);
    return 2;
  }
  if (!synth::write_wav(argv[2], it->second())) {
    std::fprintf(stderr, "salon_synth: cannot write '%s'\n", argv[2]);
    return 1;
  }
  return 0;
}
