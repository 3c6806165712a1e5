// Small building blocks for the sound synthesizer: a seeded noise source, oscillators,
// envelopes, simple filters, mixing helpers and a 16-bit mono WAV writer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace synth {

inline constexpr int k_rate = 44100;
inline constexpr double k_two_pi = 2.0 * std::numbers::pi;

using Buffer = std::vector<float>;

inline std::size_t samples_for(double seconds) {
  return static_cast<std::size_t>(std::lround(seconds * k_rate));
}

// Our own generator so every build writes the same bytes (std distributions differ
// between standard libraries).
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  uint32_t next_u32() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Uniform in [-1, 1).
  float white() { return static_cast<float>(next_u32() / 2147483648.0 - 1.0); }
  // Uniform in [0, 1).
  double unit() { return next_u32() / 4294967296.0; }

 private:
  uint32_t state_;
};

inline double midi_hz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Attack then exponential decay; `decay` is the time to fall to about -60 dB.
inline double pluck_env(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-6.9 * (t - attack) / decay);
}

// Short raised-cosine ramps at both ends so a sound never starts or stops with a click.
inline double edge_fade(std::size_t i, std::size_t n, std::size_t ramp) {
  ramp = std::min(ramp, n / 2);
  if (ramp == 0) return 1.0;
  auto shape = [ramp](std::size_t k) { return 0.5 - 0.5 * std::cos(std::numbers::pi * k / ramp); };
  if (i < ramp) return shape(i);
  if (i + ramp >= n) return shape(n - 1 - i);
  return 1.0;
}

// Biquad in direct form I (coefficients after the usual audio cookbook formulas).
class Biquad {
 public:
  static Biquad lowpass(double hz, double q = 0.707) { return make(hz, q, Kind::low); }
  static Biquad highpass(double hz, double q = 0.707) { return make(hz, q, Kind::high); }
  static Biquad bandpass(double hz, double q = 1.0) { return make(hz, q, Kind::band); }

  float process(float x) {
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
  }
  // Moves the centre/corner without resetting the state (for sweeps).
  void retune(double hz, double q) { *this = with_state(make(hz, q, kind_)); }

 private:
  enum class Kind { low, high, band };
  static Biquad make(double hz, double q, Kind kind) {
    Biquad f;
    f.kind_ = kind;
    double w = k_two_pi * hz / k_rate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
    double a0 = 1 + alpha;
    switch (kind) {
      case Kind::low:
        f.b0_ = (1 - cw) / 2; f.b1_ = 1 - cw; f.b2_ = (1 - cw) / 2;
        break;
      case Kind::high:
        f.b0_ = (1 + cw) / 2; f.b1_ = -(1 + cw); f.b2_ = (1 + cw) / 2;
        break;
      case Kind::band:
        f.b0_ = alpha; f.b1_ = 0; f.b2_ = -alpha;
        break;
    }
    f.a1_ = -2 * cw;
    f.a2_ = 1 - alpha;
    f.b0_ /= a0; f.b1_ /= a0; f.b2_ /= a0; f.a1_ /= a0; f.a2_ /= a0;
    return f;
  }
  Biquad with_state(Biquad f) const {
    f.x1_ = x1_; f.x2_ = x2_; f.y1_ = y1_; f.y2_ = y2_;
    return f;
  }
  Kind kind_ = Kind::low;
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Adds `src` into `dst` starting at sample `at`, wrapping around when `wrap` is set
// (used for loops, so a note ringing past the end carries on at the start).
inline void mix_into(Buffer& dst, const Buffer& src, std::size_t at, float gain = 1.0f, bool wrap = false) {
  for (std::size_t i = 0; i < src.size(); ++i) {
    std::size_t j = at + i;
    if (j >= dst.size()) {
      if (!wrap) break;
      j %= dst.size();
    }
    dst[j] += gain * src[i];
  }
}

inline void normalize(Buffer& b, float peak) {
  float m = 0;
  for (float s : b) m = std::max(m, std::fabs(s));
  if (m <= 0) return;
  for (float& s : b) s *= peak / m;
}

// Turns a take of `loop + fade` samples into a seamless loop of `loop` samples: the head
// is cross-faded (equal power) with the overhang, so the last sample leads straight into
// the first one.
inline Buffer fold_loop(const Buffer& take, std::size_t loop, std::size_t fade) {
  Buffer out(take.begin(), take.begin() + static_cast<std::ptrdiff_t>(loop));
  for (std::size_t i = 0; i < fade && loop + i < take.size(); ++i) {
    double w = static_cast<double>(i) / fade;
    out[i] = static_cast<float>(take[i] * std::sin(w * std::numbers::pi / 2) +
                                take[loop + i] * std::cos(w * std::numbers::pi / 2));
  }
  return out;
}

inline bool write_wav(const std::string& path, const Buffer& b) {
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  auto put32 = [&f](uint32_t v) { for (int i = 0; i < 4; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xff)); };
  auto put16 = [&f](uint16_t v) { f.put(static_cast<char>(v & 0xff)); f.put(static_cast<char>(v >> 8)); };
  uint32_t data_bytes = static_cast<uint32_t>(b.size() * 2);
  f.write("RIFF", 4);
  put32(36 + data_bytes);
  f.write("WAVEfmt ", 8);
  put32(16);
  put16(1);           // PCM
  put16(1);           // mono
  put32(k_rate);
  put32(k_rate * 2);  // bytes per second
  put16(2);           // block align
  put16(16);          // bits per sample
  f.write("data", 4);
  put32(data_bytes);
  for (float s : b) {
    double v = std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0;
    put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
  }
  return static_cast<bool>(f);
}

}  // namespace synth
