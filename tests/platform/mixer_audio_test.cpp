// MixerAudio over SDL2_mixer on SDL's dummy audio driver: voices own their
// channels, one-shots overlap beyond the first channel pool, and a missing device falls back
// to silent audio.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/headless/silent_audio.h"
#include "tests/support/files.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(SALON_BINARY_DIR) / "assets";

class MixerAudioTest : public ::testing::Test {
 protected:
  // The dummy device plays in real time without a sound card, on any machine.
  test::ScopedEnv driver_{"SDL_AUDIODRIVER", "dummy"};
  void SetUp() override {
    audio_ = eng::MixerAudio::open(kAssets);
    if (!audio_) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
  }
  std::unique_ptr<eng::MixerAudio> audio_;
};

TEST_F(MixerAudioTest, ClipsLoadOnceAndTheirLengthMatchesTheFile) {
  const eng::ClipId music = audio_->load_clip("music");
  ASSERT_NE(music, 0);
  EXPECT_EQ(audio_->load_clip("music"), music);
  EXPECT_EQ(audio_->clip_name(music), "music");
  const auto header = eng::wav_length(kAssets / "sounds" / "music.wav");
  ASSERT_TRUE(header);
  EXPECT_NEAR(audio_->clip_length(music), *header, 0.01);
  EXPECT_EQ(audio_->load_clip("no_such_sound"), 0);
  EXPECT_EQ(audio_->play(0, false, 1, false), 0);
}

TEST_F(MixerAudioTest, OverlappingVoicesGetChannelsBeyondTheFirstPool) {
  const eng::ClipId loop = audio_->load_clip("tool_scrub");
  ASSERT_NE(loop, 0);
  std::set<eng::VoiceId> voices;
  for (int i = 0; i < 40; ++i) voices.insert(audio_->play(loop, true, 1, false));
  EXPECT_EQ(voices.size(), 40u);
  EXPECT_EQ(voices.count(0), 0u);
  for (eng::VoiceId v : voices) EXPECT_TRUE(audio_->is_playing(v));
  for (eng::VoiceId v : voices) audio_->stop(v);
  for (eng::VoiceId v : voices) EXPECT_FALSE(audio_->is_playing(v));
}

TEST_F(MixerAudioTest, AFinishedVoiceNeverReachesTheSoundThatTookItsChannel) {
  const eng::ClipId loop = audio_->load_clip("tool_shower");
  const eng::VoiceId first = audio_->play(loop, true, 1, false);
  audio_->stop(first);
  const eng::VoiceId second = audio_->play(loop, true, 1, false);  // reuses the free channel
  EXPECT_FALSE(audio_->is_playing(first));
  audio_->stop(first);
  audio_->set_muted(first, true);
  EXPECT_TRUE(audio_->is_playing(second));
  audio_->set_muted(second, true);  // muted voices keep playing
  EXPECT_TRUE(audio_->is_playing(second));
  audio_->stop(second);
}

TEST(DesktopAudio, FallsBackToSilentAudioWithoutADevice) {
  test::ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  auto audio = eng::open_desktop_audio(kAssets);
  ASSERT_TRUE(audio);
  EXPECT_NE(dynamic_cast<eng::SilentAudio*>(audio.get()), nullptr);
  EXPECT_NE(audio->load_clip("click"), 0);
}

}  // namespace
