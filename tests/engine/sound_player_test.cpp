// SoundPlayer: one-shots overlapping each other and the main voice, play replacing the main
// voice, stop silencing everything, is_playing following clip ends in game time, mute on
// running and later voices, switching off and destroying, nodes kept across loads, and no
// audio service at all.
#include "engine/ui/sound_player.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/ui_world.h"

namespace {

using eng::Clip;
using eng::SoundPlayer;

// Plays nothing; a voice lasts its clip's length in game time (loops until stopped).
class RecordingAudio final : public eng::AudioService {
 public:
  // One entry is added for each play() and none is ever removed, so an id keeps pointing at its
  // voice and a test can still inspect it after it has ended or been stopped.
  struct Voice {
    std::string clip;
    bool loop = false;
    float volume = 1;
    bool muted = false;
    // Seconds of game time. It goes on falling below zero, and for looping and stopped voices too;
    // is_playing decides whether it matters.
    double left = 0;
    bool stopped = false;
  };
  // In seconds. A name that is not listed here cannot be loaded.
  std::map<std::string, float> lengths{{"click", 0.2f}, {"coin", 0.5f}, {"music", 4.0f}};
  std::vector<Voice> voices;  // VoiceId = index + 1

  // The id is the count after adding, so the first clip gets 1 and 0 is left to mean "did not
  // load". Loading a name twice gives two ids with the same name and length.
  eng::ClipId load_clip(std::string_view name) override {
    if (!lengths.count(std::string(name))) return 0;
    names_.emplace_back(name);
    return static_cast<eng::ClipId>(names_.size());
  }
  // Undoes the + 1 of load_clip; at() throws for id 0, so playing a clip that failed to load
  // cannot pass unnoticed.
  std::string clip_name(eng::ClipId clip) override { return names_.at(clip - 1); }
  float clip_length(eng::ClipId clip) override { return lengths.at(clip_name(clip)); }
  // The values follow the order of Voice's fields, with stopped left at false; reordering the
  // struct would mix them up.
  eng::VoiceId play(eng::ClipId clip, bool loop, float volume, bool muted) override {
    voices.push_back({clip_name(clip), loop, volume, muted, clip_length(clip)});
    return static_cast<eng::VoiceId>(voices.size());
  }
  void stop(eng::VoiceId v) override { voices.at(v - 1).stopped = true; }
  // A loop ends only by stop(), any other voice also once its time is used up. Muting plays no
  // part.
  bool is_playing(eng::VoiceId v) override {
    const Voice& x = voices.at(v - 1);
    return !x.stopped && (x.loop || x.left > 0);
  }
  void set_muted(eng::VoiceId v, bool muted) override { voices.at(v - 1).muted = muted; }
  void advance(double dt) override {
    for (auto& v : voices) v.left -= dt;
  }
  // Clips of the voices still sounding, oldest first.
  std::vector<std::string> sounding() {
    std::vector<std::string> out;
    for (size_t i = 0; i < voices.size(); ++i)
      if (is_playing(static_cast<eng::VoiceId>(i + 1))) out.push_back(voices[i].clip);
    return out;
  }

 private:
  std::vector<std::string> names_;
};

using List = std::vector<std::string>;

// Only the address is kept, so the audio must outlive whatever uses these services.
eng::Services with_audio(RecordingAudio& audio) {
  eng::Services s;
  s.audio = &audio;
  return s;
}

class SoundPlayerTest : public ::testing::Test {
 protected:
  SoundPlayerTest() : ew(with_audio(audio)) {
    ew.build(R"([{"name": "Sfx", "components": [{"type": "SoundPlayer", "clip": "music", "loop": true, "volume": 0.5}]}])");
    player = ew.find("Sfx")->get_component<SoundPlayer>();
  }
  // Declared before ew because members are built in this order and destroyed in reverse: the audio
  // exists when the world receives its address and is still there when the world goes.
  RecordingAudio audio;
  test::UiWorld ew;
  SoundPlayer* player = nullptr;
};

TEST_F(SoundPlayerTest, OneShotsOverlapAndPlayUntilTheirClipsEnd) {
  player->play_one_shot(Clip{"coin"});
  ew.step(6);  // 0.1 s
  player->play_one_shot(Clip{"click"});
  player->play_one_shot(Clip{"click"});
  EXPECT_EQ(audio.sounding(), (List{"coin", "click", "click"}));
  EXPECT_TRUE(player->is_playing());
  // 13 steps of 1/60 s rather than 12, which would end exactly on the click's 0.2 s and leave the
  // result to rounding.
  ew.step(13);  // 0.1 + 0.22 s: the clicks have ended, the coin plays on
  EXPECT_EQ(audio.sounding(), (List{"coin"}));
  EXPECT_TRUE(player->is_playing());
  // 31 steps in all, about 0.517 s; 30 would land exactly on the coin's length.
  ew.step(12);  // past 0.5 s
  EXPECT_FALSE(player->is_playing());
  // The player itself is set to loop, yet a one-shot does not; it does take the player's volume of
  // 0.5.
  EXPECT_FALSE(audio.voices[0].loop);
  EXPECT_EQ(audio.voices[0].volume, 0.5f);
}

TEST_F(SoundPlayerTest, PlayReplacesTheMainVoiceAndLeavesTheOneShots) {
  player->play();
  player->play_one_shot(Clip{"coin"});
  player->clip = Clip{"click"};
  player->loop = false;
  player->play();
  EXPECT_EQ(audio.sounding(), (List{"coin", "click"}));
  EXPECT_EQ(player->clip_name(), "click");
  // The music's voice keeps the loop flag it was started with, though the player's own was changed
  // since.
  EXPECT_TRUE(audio.voices[0].loop);
  player->play();  // from the start again
  EXPECT_EQ(audio.sounding(), (List{"coin", "click"}));
  // The list of sounding clips looks the same after a restart, so the count tells: music, coin and
  // two clicks, the first click stopped.
  EXPECT_EQ(audio.voices.size(), 4u);
}

TEST_F(SoundPlayerTest, StopSilencesTheMainVoiceAndEveryOneShot) {
  player->play();
  player->play_one_shot(Clip{"coin"});
  player->play_one_shot(Clip{"click"});
  player->stop();
  // The music loops and no time has passed, so only stop() can have silenced these three.
  EXPECT_TRUE(audio.sounding().empty());
  EXPECT_FALSE(player->is_playing());
  player->play_one_shot(Clip{"click"});  // still usable afterwards
  EXPECT_TRUE(player->is_playing());
}

TEST_F(SoundPlayerTest, MuteReachesRunningVoicesAtOnceAndLaterOnes) {
  player->play();
  player->play_one_shot(Clip{"coin"});
  player->set_mute(true);
  EXPECT_TRUE(audio.voices[0].muted);
  EXPECT_TRUE(audio.voices[1].muted);
  player->play_one_shot(Clip{"click"});
  EXPECT_TRUE(audio.voices[2].muted);
  EXPECT_TRUE(player->is_playing());  // muted voices still play
  player->set_mute(false);
  EXPECT_FALSE(audio.voices[0].muted);
  // This voice began while the player was muted, and unmuting has to reach it as well.
  EXPECT_FALSE(audio.voices[2].muted);
}

TEST_F(SoundPlayerTest, SwitchingOffOrDestroyingStopsItsVoices) {
  player->play();
  player->set_enabled(false);
  EXPECT_TRUE(audio.sounding().empty());
  player->play();  // ignored while off
  EXPECT_TRUE(audio.sounding().empty());
  player->set_enabled(true);
  player->play_one_shot(Clip{"coin"});
  ew.w().destroy(ew.find("Sfx"));
  // One step is far shorter than the coin's 0.5 s, so the silence comes from destroying the node
  // and not from the clip's end.
  ew.step();
  EXPECT_TRUE(audio.sounding().empty());
}

TEST(SoundPlayerScene, PlayOnEnableStartsTheClipEachTimeItIsShown) {
  RecordingAudio audio;
  test::UiWorld ew(with_audio(audio));
  eng::Node* holder = ew.build(R"([{"name": "Music", "components": [
    {"type": "SoundPlayer", "clip": "music", "loop": true, "play_on_enable": true}]}])");
  EXPECT_EQ(audio.sounding(), (List{"music"}));
  holder->set_active(false);
  EXPECT_TRUE(audio.sounding().empty());
  holder->set_active(true);
  EXPECT_EQ(audio.sounding(), (List{"music"}));
  // A second voice was started on showing the node again; the first was not resumed.
  EXPECT_EQ(audio.voices.size(), 2u);
}

TEST_F(SoundPlayerTest, ScenesCanBindOneShotsStopAndMute) {
  const eng::TypeInfo* info = ew.registry.find("SoundPlayer");
  ASSERT_NE(info, nullptr);
  // Methods are found by name, and the plain string passed here ends up as the clip to play.
  info->find_method("play_one_shot")->invoke(*player, std::string("click"));
  EXPECT_EQ(audio.sounding(), (List{"click"}));
  info->find_method("set_mute")->invoke(*player, true);
  EXPECT_TRUE(audio.voices[0].muted);
  info->find_method("stop")->invoke(*player, {});
  EXPECT_TRUE(audio.sounding().empty());
}

TEST_F(SoundPlayerTest, AClipThatDoesNotLoadPlaysNothing) {
  player->clip = Clip{"missing"};
  player->play();
  player->play_one_shot(Clip{"missing"});
  player->play_one_shot(Clip{});
  // No voice at all was asked of the service, for the unknown name or for the clip without one.
  EXPECT_TRUE(audio.voices.empty());
  EXPECT_FALSE(player->is_playing());
}

TEST(SoundPlayerKept, APlayerKeptAcrossSceneLoadsPlaysOn) {
  RecordingAudio audio;
  eng::WorldConfig config;
  config.assets_dir = SALON_SOURCE_DIR "/tests/data";
  test::UiWorld ew(with_audio(audio), config);
  ASSERT_TRUE(ew.w().load_scene_now("Sample"));
  eng::Node* manager = ew.w().create_node("SoundManager");
  ew.w().keep_across_loads(manager);
  auto& music = manager->add_component<SoundPlayer>();
  music.clip = Clip{"music"};
  music.loop = true;
  music.play();
  eng::Node* scene_node = ew.w().create_node("Local");
  // A one-shot of the 4 s clip, so that it cannot have run out by itself in the single step below.
  scene_node->add_component<SoundPlayer>().play_one_shot(Clip{"music"});
  ew.w().load_scene("Other");
  ew.step();
  EXPECT_EQ(audio.sounding(), (List{"music"}));
  EXPECT_TRUE(music.is_playing());
  EXPECT_TRUE(audio.voices[1].stopped);  // the scene's own player was stopped with its node
}

TEST(SoundPlayerQuiet, WithoutAnAudioServiceEverythingIsANoOp) {
  test::UiWorld ew;
  auto& p = ew.w().create_node("P")->add_component<SoundPlayer>();
  p.clip = Clip{"music"};
  p.play();
  p.play_one_shot(Clip{"coin"});
  p.set_mute(true);
  EXPECT_FALSE(p.is_playing());
  p.stop();
  ew.step(3);
  // The setting is kept on the player even though there is no voice to apply it to.
  EXPECT_TRUE(p.mute);
}

}  // namespace
