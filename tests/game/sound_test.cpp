// The sound manager and the settings panel on the real menu scene: cue requests and CompPlay,
// the sound switch silencing cues and tool loops, the music mute following its stored key
// across scenes, and the panel's gear lock.
#include <gtest/gtest.h>

#include "engine/services/memory_store.h"
#include "engine/tween/named_tweens.h"
#include "engine/ui/image.h"
#include "game/audio/sound_manager.h"
#include "game/audio/sound_settings.h"
#include "game/shell/game_manager.h"
#include "tests/support/game_world.h"

namespace {

using salon::SoundManager;
using salon::SounOnOff;

int count_plays(const test::GameWorld& gw, std::string_view clip) {
  int n = 0;
  for (auto& p : gw.audio.plays()) n += p.clip == clip;
  return n;
}

struct Menu {
  test::GameWorld gw;
  SoundManager* sm = nullptr;
  SounOnOff* panel = nullptr;

  explicit Menu(std::function<void(eng::MemoryStore&)> before = {}) {
    // Today's streak reward is claimed, so its panel does not open over the menu.
    gw.store.set_string("lastClaimTime", gw.culture.format_general(gw.clock.utc_now()));
    if (before) before(gw.store);
    EXPECT_TRUE(gw.load("MainMenu"));
    gw.step();
    sm = gw.w().single<SoundManager>();
    panel = gw.get<SounOnOff>("/Canvas/Settings");
  }
  eng::Node& node(std::string_view path) {
    eng::Node* n = gw.node(path);
    EXPECT_NE(n, nullptr) << path;
    return *n;
  }
  std::string sprite(std::string_view path) { return gw.get<eng::Image>(path)->sprite.name; }
  // Taps the gear and waits for the buttons to slide in and the gear to rest.
  void open_panel() {
    gw.tap(node("/Canvas/Settings/Gear"));
    gw.run(0.5);
  }
};

// ---- single cues ----------------------------------------------------------------------------

struct CompPlayCase {
  bool first, second;
  size_t heard;
};

class CompPlay : public ::testing::TestWithParam<CompPlayCase> {};

// A cue with CompPlay is dropped while another single cue still plays; without, it overlaps.
TEST_P(CompPlay, DropsACueOnlyWhileAnotherStillPlays) {
  const auto [first, second, heard] = GetParam();
  Menu m;
  m.sm->PlaySingleSound(0, first);
  m.gw.step();
  m.sm->PlaySingleSound(0, second);
  EXPECT_EQ(m.sm->cues_played().size(), heard);
  EXPECT_EQ(count_plays(m.gw, "click"), static_cast<int>(heard));

  ASSERT_TRUE(m.gw.run_until([&] { return !m.sm->audio_src_Other->is_playing(); }, 3));
  m.sm->PlaySingleSound(0, true);
  EXPECT_EQ(m.sm->cues_played().size(), heard + 1) << "once silent, a CompPlay cue sounds";
}

INSTANTIATE_TEST_SUITE_P(Cases, CompPlay,
                         ::testing::Values(CompPlayCase{false, true, 1}, CompPlayCase{true, true, 1},
                                           CompPlayCase{true, false, 2}, CompPlayCase{false, false, 2}),
                         [](const auto& info) {
                           return std::string(info.param.first ? "Comp" : "Plain") + "Then" +
                                  (info.param.second ? "Comp" : "Plain");
                         });

// The cue history for scripts is the latest cues, so hours of play keep flat memory.
TEST(SingleCues, TheHistoryKeepsTheLatestCuesAndCountsThemAll) {
  Menu m;
  const size_t total = SoundManager::kCueHistory + 500;
  for (size_t i = 0; i < total; ++i) m.sm->PlaySingleSound(i + 1 == total ? 2 : 1, false);
  EXPECT_EQ(m.sm->cues_played().size(), SoundManager::kCueHistory);
  EXPECT_EQ(m.sm->cues_total(), total);
  EXPECT_EQ(m.sm->cues_played().back(), 2);
  EXPECT_LE(m.gw.audio.plays().size(), eng::SilentAudio::kPlayHistory);
}

TEST(SingleCues, EachCueNumberPlaysItsClip) {
  Menu m;
  const std::vector<std::string> clips = {"click", "coin", "tick", "wipe", "popup", "step_done", "shutter", "sparkle", "wrong", "jingle"};
  for (int i = 0; i < static_cast<int>(clips.size()); ++i) {
    m.sm->PlaySingleSound(i, false);
    EXPECT_EQ(m.gw.audio.plays().back().clip, clips[i]) << "cue " << i;
  }
  m.sm->PlaySingleSound(10, false);  // past the table: a log line, nothing played
  EXPECT_EQ(m.sm->cues_played().size(), clips.size());
}

TEST(SingleCues, StopSilencesEveryCueStillPlaying) {
  Menu m;
  m.sm->PlaySingleSound(7, false);
  m.sm->PlaySingleSound(5, false);
  ASSERT_TRUE(m.sm->audio_src_Other->is_playing());
  m.sm->StopSingleSound();
  EXPECT_FALSE(m.sm->audio_src_Other->is_playing());
  EXPECT_EQ(m.gw.audio.playing_voices().size(), 1u) << "only the music is left";
}

// ---- tool loops -----------------------------------------------------------------------------

TEST(ToolSound, ALaterLoopReplacesTheRunningOne) {
  Menu m;
  EXPECT_EQ(m.sm->tool_cue(), -1);
  m.sm->PlayToolSound(0, true);
  EXPECT_EQ(m.sm->tool_cue(), 0);
  EXPECT_EQ(m.gw.audio.plays().back().clip, "tool_scrub");
  m.sm->PlayToolSound(1, true);
  EXPECT_EQ(m.sm->tool_cue(), 1);
  EXPECT_EQ(m.gw.audio.playing_voices().size(), 2u) << "music and the shower, the scrub loop stopped";
  m.sm->PlayToolSound(0, false);
  EXPECT_EQ(m.sm->tool_cue(), -1);
}

// With sound off nothing starts, and a stop is ignored too: a loop started before keeps on.
TEST(ToolSound, SoundOffIgnoresStartsAndStops) {
  Menu m;
  m.sm->PlayToolSound(1, true);
  m.gw.store.set_int("Sound", 1);
  m.sm->PlayToolSound(1, false);
  EXPECT_EQ(m.sm->tool_cue(), 1);
  m.sm->PlayToolSound(0, true);
  EXPECT_EQ(m.sm->tool_cue(), 1);
  for (bool comp : {false, true}) m.sm->PlaySingleSound(0, comp);
  EXPECT_TRUE(m.sm->cues_played().empty());
  EXPECT_FALSE(m.sm->music_muted()) << "music has its own switch";
  m.gw.store.set_int("Sound", 0);
  m.sm->PlayToolSound(0, false);
  EXPECT_EQ(m.sm->tool_cue(), -1);
}

// ---- the settings panel ---------------------------------------------------------------------

// Off writes "Sound" = 1 at once with one last click; on writes 0 and plays nothing.
TEST(SoundSwitch, OffClicksOnceAndSilencesOnComesBackQuietly) {
  Menu m;
  m.open_panel();
  const size_t before = m.sm->cues_played().size();  // the gear's click
  eng::Node& button = m.node("/Canvas/Settings/SoundBtn");

  m.gw.tap(button);
  EXPECT_EQ(m.gw.store.get_int("Sound"), 1);
  EXPECT_EQ(m.sm->cues_played().size(), before + 1);
  EXPECT_FALSE(m.panel->s_val);
  EXPECT_EQ(m.sprite("/Canvas/Settings/SoundBtn"), "icon_sound_off");
  m.gw.w().single<salon::GameManager>()->PlayBtn();
  EXPECT_EQ(m.sm->cues_played().size(), before + 1) << "sound is off";

  m.gw.tap(button);
  EXPECT_EQ(m.gw.store.get_int("Sound"), 0);
  EXPECT_EQ(m.sm->cues_played().size(), before + 1) << "switching on plays nothing";
  EXPECT_EQ(m.sprite("/Canvas/Settings/SoundBtn"), "icon_sound_on");
}

// A store that keeps reads but refuses writes while `full` is set, like a full disk.
class FullDiskStore final : public eng::ProgressStore {
 public:
  bool full = false;
  int32_t get_int(std::string_view key) override { return inner_.get_int(key); }
  void set_int(std::string_view key, int32_t value) override {
    if (!full) inner_.set_int(key, value);
  }
  std::string get_string(std::string_view key) override { return inner_.get_string(key); }
  void set_string(std::string_view key, std::string_view value) override {
    if (!full) inner_.set_string(key, value);
  }
  void remove(std::string_view key) override {
    if (!full) inner_.remove(key);
  }
  bool has(std::string_view key) override { return inner_.has(key); }
  std::vector<std::string> keys() override { return inner_.keys(); }

 private:
  eng::MemoryStore inner_;
};

// A switch whose write is refused stays as stored, on screen and in the panel, and says so.
TEST(SoundSwitch, AWriteTheStoreRefusesLeavesTheSwitchAsStored) {
  struct Case {
    const char* button;
    const char* key;
    const char* on_sprite;
  };
  for (const Case& c : {Case{"SoundBtn", "Sound", "icon_sound_on"}, Case{"MusicBtn", "Music", "icon_music_on"}}) {
    SCOPED_TRACE(c.button);
    test::GameWorld gw;
    FullDiskStore store;
    // Today's streak reward is claimed, so its panel does not open over the menu.
    store.set_string("lastClaimTime", gw.culture.format_general(gw.clock.utc_now()));
    gw.w().services().store = &store;
    ASSERT_TRUE(gw.load("MainMenu"));
    gw.step();
    gw.tap(*gw.node("/Canvas/Settings/Gear"));
    gw.run(0.5);
    store.full = true;
    gw.tap(*gw.node(std::string("/Canvas/Settings/") + c.button));
    auto* panel = gw.get<SounOnOff>("/Canvas/Settings");
    EXPECT_EQ(store.get_int(c.key), 0) << "still on in the store";
    EXPECT_TRUE(std::string_view(c.key) == "Sound" ? panel->s_val : panel->m_val);
    EXPECT_EQ(gw.get<eng::Image>(std::string("/Canvas/Settings/") + c.button)->sprite.name, c.on_sprite);
    EXPECT_TRUE(gw.w().log().contains(std::string("the ") + c.key + " switch could not be saved"));
    store.full = false;  // room again: the next tap switches
    gw.tap(*gw.node(std::string("/Canvas/Settings/") + c.button));
    EXPECT_EQ(store.get_int(c.key), 1);
  }
}

TEST(SoundSwitch, TheStoredSwitchIsReadWhenThePanelStarts) {
  Menu m([](eng::MemoryStore& s) { s.set_int("Sound", 1); });
  EXPECT_FALSE(m.panel->s_val);
  EXPECT_TRUE(m.panel->m_val);
  EXPECT_EQ(m.sprite("/Canvas/Settings/SoundBtn"), "icon_sound_off");
  EXPECT_EQ(m.gw.store.get_int("Sound"), 1);
  EXPECT_TRUE(m.sm->cues_played().empty());
}

// The music mute follows "Music": from the start, at the switch, and across scene changes.
TEST(MusicSwitch, MuteFollowsTheKeyAcrossScenes) {
  Menu m([](eng::MemoryStore& s) { s.set_int("Music", 1); });
  EXPECT_TRUE(m.sm->music_muted());
  EXPECT_EQ(m.sprite("/Canvas/Settings/MusicBtn"), "icon_music_off");

  m.open_panel();
  m.gw.tap(m.node("/Canvas/Settings/MusicBtn"));
  EXPECT_EQ(m.gw.store.get_int("Music"), 0);
  EXPECT_FALSE(m.sm->music_muted());
  EXPECT_EQ(m.gw.audio.plays().back().clip, "click") << "the music switch clicks while sound is on";

  m.gw.tap(m.node("/Canvas/Settings/MusicBtn"));
  EXPECT_EQ(m.gw.store.get_int("Music"), 1);
  EXPECT_TRUE(m.sm->music_muted());

  m.gw.get<salon::GotoScene>("/Canvas")->LoadScene("MainMenu");
  ASSERT_TRUE(m.gw.run_until([&] { return m.gw.scene() == "Loading"; }, 1));
  EXPECT_TRUE(m.sm->music_muted());
  ASSERT_TRUE(m.gw.run_until([&] { return m.gw.scene() == "MainMenu"; }, 4));
  m.gw.step();
  EXPECT_EQ(m.gw.w().single<SoundManager>(), m.sm);
  EXPECT_TRUE(m.sm->music_muted());
  EXPECT_FALSE(m.gw.get<SounOnOff>("/Canvas/Settings")->m_val);
  EXPECT_EQ(count_plays(m.gw, "music"), 1) << "the music plays on across scenes";
}

// The gear rests for 0.3 s after each use; the buttons slide in once, then out.
TEST(SettingsGear, ASecondTapWithinTheRestIsIgnored) {
  Menu m;
  eng::Node& gear = m.node("/Canvas/Settings/Gear");
  auto* sound_btn = m.gw.get<eng::NamedTweens>("/Canvas/Settings/SoundBtn");
  m.gw.tap(gear);
  EXPECT_TRUE(m.panel->setting);
  EXPECT_FALSE(m.panel->isDone);
  EXPECT_TRUE(sound_btn->is_playing("In"));
  m.gw.tap(gear);
  EXPECT_TRUE(m.panel->setting) << "ignored while the gear rests";
  EXPECT_EQ(m.sm->cues_played().size(), 1u);

  m.gw.run(0.3);
  EXPECT_TRUE(m.panel->isDone);
  m.gw.run(0.2);
  EXPECT_NEAR(m.node("/Canvas/Settings/SoundBtn").local_scale().x, 1.0f, 1e-3) << "slid in";
  m.gw.tap(gear);
  EXPECT_FALSE(m.panel->setting);
  EXPECT_TRUE(sound_btn->is_playing("Out"));
  m.gw.run(0.4);
  EXPECT_NEAR(m.node("/Canvas/Settings/SoundBtn").local_scale().x, 0.0f, 1e-3) << "slid out";
}

TEST(SettingsPanel, ExitButtonOpensTheExitPopupWithAnAdInTheMenu) {
  Menu m;
  m.open_panel();
  m.gw.tap(m.node("/Canvas/Settings/ExitBtn"));
  EXPECT_TRUE(m.gw.w().single<salon::GameManager>()->Popups[3]->active_self());
  EXPECT_EQ(m.gw.ads.interstitials_requested(), 1);
  EXPECT_FALSE(m.gw.w().quit_requested()) << "the panel asks first";
}

}  // namespace
