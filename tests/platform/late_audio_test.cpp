// LateAudio: the device opens on a worker; the game plays sounds from its first frame on
// without waiting; the music that began before the device was there carries on on it; and a
// machine without a device plays silently for the whole run.
#include "platform/sdl/late_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/files.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(SALON_BINARY_DIR) / "assets";

bool wait_settled(eng::LateAudio& audio) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!audio.settled()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(LateAudio, PlaysAtOnceAndTheMusicMovesToTheDeviceWhenItOpens) {
  test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  eng::LateAudio audio(kAssets);
  // Straight away, whether or not the device is there yet: ids and lengths are ready.
  const eng::ClipId click = audio.load_clip("click");
  const eng::ClipId music = audio.load_clip("music");
  ASSERT_NE(click, 0);
  ASSERT_NE(music, 0);
  EXPECT_EQ(audio.load_clip("click"), click);
  EXPECT_EQ(audio.load_clip("no_such_sound"), 0);
  EXPECT_GT(audio.clip_length(click), 0);
  const eng::VoiceId loop = audio.play(music, true, 0.5f, false);
  EXPECT_NE(loop, 0);
  EXPECT_TRUE(audio.is_playing(loop));

  ASSERT_TRUE(wait_settled(audio));
  if (!audio.on_device()) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
  EXPECT_EQ(audio.load_clip("click"), click);  // the same ids on the device
  EXPECT_TRUE(audio.is_playing(loop));          // the music carried on
  audio.set_muted(loop, true);
  EXPECT_TRUE(audio.is_playing(loop));
  const eng::VoiceId now = audio.play(click, false, 1, false);
  EXPECT_TRUE(audio.is_playing(now));
  audio.stop(loop);
  EXPECT_FALSE(audio.is_playing(loop));
}

TEST(LateAudio, WithoutADeviceTheRunStaysSilent) {
  test::ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  eng::LateAudio audio(kAssets);
  const eng::ClipId click = audio.load_clip("click");
  ASSERT_NE(click, 0);
  ASSERT_TRUE(wait_settled(audio));
  EXPECT_FALSE(audio.on_device());
  const eng::VoiceId v = audio.play(click, false, 1, false);
  EXPECT_TRUE(audio.is_playing(v));
  audio.advance(audio.clip_length(click) + 0.1);  // silent voices end by game time
  EXPECT_FALSE(audio.is_playing(v));
}

}  // namespace
