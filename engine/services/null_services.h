// Stand-ins for services a world was not given, so that game code reads every service without
// a null check: silent audio, no advertisements, no network, no gallery, permissions refused,
// a memory store, a clock fixed at its start, the fixed culture and a seeded random source.
// The renderer is the one service left null: a world without one draws nothing.
#pragma once
#include <memory>

#include "engine/services/fixed_culture.h"
#include "engine/services/memory_store.h"
#include "engine/services/services.h"
#include "engine/services/std_random.h"
#include "engine/services/system_clock.h"

namespace eng {

struct Services;

// Plays nothing; every voice has already ended.
class NullAudio final : public AudioService {
 public:
  ClipId load_clip(std::string_view) override { return 0; }
  std::string clip_name(ClipId) override { return {}; }
  float clip_length(ClipId) override { return 0; }
  VoiceId play(ClipId, bool, float, bool) override { return 0; }
  void stop(VoiceId) override {}
  bool is_playing(VoiceId) override { return false; }
  void set_muted(VoiceId, bool) override {}
};

// No advertisement is ever ready; requests are counted and shown nowhere.
class NullAds final : public AdService {
 public:
  void show_interstitial() override { ++interstitials_; }
  bool interstitial_ready() override { return false; }
  bool rewarded_ready() override { return false; }
  void show_rewarded(std::function<void()>) override { ++rewarded_; }
  int interstitials_requested() override { return interstitials_; }
  int rewarded_requested() override { return rewarded_; }

 private:
  int interstitials_ = 0, rewarded_ = 0;
};

class NullReachability final : public Reachability {
 public:
  bool reachable() override { return false; }
};

// Saves nothing, offers nothing to pick, loads nothing.
class NullGallery final : public Gallery {
 public:
  std::string save_png(std::string_view, std::string_view, const Picture&) override { return {}; }
  void pick_picture(std::function<void(std::string)> done) override {
    if (done) done({});
  }
  std::optional<Picture> load_picture(std::string_view, int) override { return std::nullopt; }
};

class NullPermissions final : public Permissions {
 public:
  bool granted(std::string_view) override { return false; }
  void request(std::string_view, std::function<void(bool)> done) override {
    if (done) done(false);
  }
};

// Owns one of each stand-in and fills the empty slots of a Services.
class NullServices {
 public:
  NullServices();
  void fill(Services& s);

 private:
  MemoryStore store_;
  ManualClock clock_;
  FixedCulture culture_;
  StdRandom random_;
  NullAudio audio_;
  NullAds ads_;
  NullReachability net_;
  NullGallery gallery_;
  NullPermissions permissions_;
};

}  // namespace eng
