// SilentAudio, the audio of headless runs and the double of tests: clip lengths from WAV
// headers, voices that end by game time, and the record of what was played.
#include "platform/headless/silent_audio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

using eng::SilentAudio;

// Appends the value least significant byte first, the order WAV fields use, whatever the byte
// order of the machine: 8000 (0x1f40) becomes 40 1f 00 00.
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>(v >> 8));
}

// A PCM WAV of the given length; extra chunks (LIST, odd-sized) before the data if asked.
std::string wav(double seconds, int rate, int channels, int bits, bool extra_chunks) {
  // Bytes in one frame, a sample for each channel: 2 channels of 16 bits give 4.
  const uint32_t block = channels * bits / 8;
  // The cast drops a partial frame before the multiplication, so the data is whole frames: 1.5 s
  // at 44100 Hz is 66150 frames, 264600 bytes at 4 each.
  const uint32_t data = static_cast<uint32_t>(seconds * rate) * block;
  std::string body = "WAVE";
  body += "fmt ";
  put32(body, 16);
  put16(body, 1);
  put16(body, static_cast<uint16_t>(channels));
  put32(body, rate);
  put32(body, rate * block);
  put16(body, static_cast<uint16_t>(block));
  put16(body, static_cast<uint16_t>(bits));
  if (extra_chunks) {
    body += "LIST";
    // The size leaves out the padding byte below; a reader that skips just these 5 bytes lands on
    // the padding and misses the "data" tag.
    put32(body, 5);
    body += "abcde";
    body.push_back('\0');  // padding to an even size
  }
  body += "data";
  put32(body, data);
  body.append(data, '\0');
  std::string out = "RIFF";
  // The RIFF size counts what follows this field, from "WAVE" on, so the body has to be complete
  // first.
  put32(out, static_cast<uint32_t>(body.size()));
  return out + body;
}

class SilentAudioTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(dir_.path() / "sounds"); }
  void write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on file before a
    // test loads the clip.
    std::ofstream(dir_.path() / "sounds" / (name + ".wav"), std::ios::binary) << bytes;
  }
  test::TempDir dir_{"salon-silent"};
};

TEST_F(SilentAudioTest, ClipLengthsComeFromTheWavHeaderOrTheDefault) {
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    float length;
  };
  // The 30 bytes of "truncated" stop inside the format chunk (12 bytes of RIFF header, 8 of chunk
  // header, 10 of its 16), so there is a sample rate but no data size to work out a length from.
  const Case cases[] = {
      {"mono8", wav(0.25, 8000, 1, 8, false), 0.25f},
      {"stereo16", wav(1.5, 44100, 2, 16, true), 1.5f},
      {"garbage", "this is not a sound", SilentAudio::kDefaultLength},
      {"truncated", wav(1.0, 8000, 1, 8, false).substr(0, 30), SilentAudio::kDefaultLength},
      {"missing", "", SilentAudio::kDefaultLength},
  };
  for (const Case& c : cases)
    if (!c.bytes.empty()) write(c.name, c.bytes);
  SilentAudio audio(dir_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const eng::ClipId clip = audio.load_clip(c.name);
    // A missing or unreadable file still gets a real id; 0 is kept for the empty name checked at
    // the end.
    ASSERT_NE(clip, 0);
    EXPECT_EQ(audio.load_clip(c.name), clip);  // loaded once
    EXPECT_EQ(audio.clip_name(clip), c.name);
    EXPECT_NEAR(audio.clip_length(clip), c.length, 1e-4);
  }
  EXPECT_EQ(audio.load_clip(""), 0);
}

TEST_F(SilentAudioTest, OneShotEndsAfterItsLengthInGameTime) {
  write("tick", wav(0.25, 8000, 1, 8, false));
  SilentAudio audio(dir_.path());
  const eng::VoiceId v = audio.play(audio.load_clip("tick"), false, 1, false);
  ASSERT_NE(v, 0);
  audio.advance(0.2);
  EXPECT_TRUE(audio.is_playing(v));
  // The clock stands at 0.249 s here and at 0.251 s after the next step. The checks sit on either
  // side of 0.25 s, as rounding in the sums could tip a check at the exact end.
  audio.advance(0.049);
  EXPECT_TRUE(audio.is_playing(v));
  audio.advance(0.002);
  EXPECT_FALSE(audio.is_playing(v));
  EXPECT_TRUE(audio.playing_voices().empty());
}

TEST_F(SilentAudioTest, LoopsPlayUntilStoppedAndOneShotsOverlap) {
  SilentAudio audio;  // no files: every clip 0.5 s
  const eng::ClipId music = audio.load_clip("music"), click = audio.load_clip("click");
  const eng::VoiceId loop = audio.play(music, true, 0.5f, false);
  audio.advance(0.1);
  const eng::VoiceId a = audio.play(click, false, 1, false);
  audio.advance(0.1);
  const eng::VoiceId b = audio.play(click, false, 1, true);
  // Voices are listed in the order they started. At 0.2 s the first click still has 0.4 s to go,
  // so the second plays beside it, and being muted does not take it off the list.
  EXPECT_EQ(audio.playing_voices(), (std::vector<eng::VoiceId>{loop, a, b}));
  EXPECT_TRUE(audio.is_muted(b));
  audio.set_muted(b, false);
  EXPECT_FALSE(audio.is_muted(b));
  audio.advance(100);
  EXPECT_EQ(audio.playing_voices(), (std::vector<eng::VoiceId>{loop}));
  audio.stop(loop);
  EXPECT_FALSE(audio.is_playing(loop));
  audio.stop(loop);  // twice, or a voice long gone: nothing happens
  audio.stop(a);
  EXPECT_EQ(audio.play(0, false, 1, false), 0);
}

// A long run (a child switching sound on and off for hours) keeps flat memory: the history
// holds the latest plays, the count holds them all, and ended voices are let go.
TEST_F(SilentAudioTest, TheHistoryKeepsTheLatestPlaysAndCountsThemAll) {
  SilentAudio audio;
  const eng::ClipId coin = audio.load_clip("coin"), tick = audio.load_clip("tick");
  const size_t total = SilentAudio::kPlayHistory * 3 + 7;
  for (size_t i = 0; i < total; ++i) {
    // Only the last play uses "tick", which lets the check of the newest entry tell it from the
    // rest.
    audio.play(i + 1 == total ? tick : coin, false, 1, false);
    // A second outlasts the default clip, so each voice ends before the next starts, and play
    // number i starts at exactly i seconds.
    audio.advance(1.0);
  }
  EXPECT_EQ(audio.plays().size(), SilentAudio::kPlayHistory);
  EXPECT_EQ(audio.plays_total(), total);
  EXPECT_EQ(audio.plays().back().clip, "tick");
  // The start time equals the play's number, so this names the oldest entry kept: with a limit of
  // 100 the total would be 307 and the front would be play 207.
  EXPECT_DOUBLE_EQ(audio.plays().front().time, static_cast<double>(total - SilentAudio::kPlayHistory));
  EXPECT_TRUE(audio.playing_voices().empty());
}

TEST_F(SilentAudioTest, EveryPlayIsRecordedOldestFirst) {
  SilentAudio audio;
  const eng::ClipId coin = audio.load_clip("coin"), music = audio.load_clip("music");
  audio.play(coin, false, 1, false);
  audio.advance(1.0);
  audio.play(music, true, 0.3f, true);
  // Starts at the same game time as the music, so only the order of the calls can put it last.
  audio.play(coin, false, 1, false);
  ASSERT_EQ(audio.plays().size(), 3u);
  const auto& p = audio.plays();
  EXPECT_EQ(p[0].clip, "coin");
  EXPECT_DOUBLE_EQ(p[0].time, 0.0);
  EXPECT_EQ(p[1].clip, "music");
  EXPECT_DOUBLE_EQ(p[1].time, 1.0);
  EXPECT_TRUE(p[1].loop);
  EXPECT_TRUE(p[1].muted);
  EXPECT_FLOAT_EQ(p[1].volume, 0.3f);
  EXPECT_EQ(p[2].clip, "coin");
  // The first coin's voice ended at 0.5 s, before this one began, yet its id is not given out
  // again.
  EXPECT_NE(p[0].voice, p[2].voice);
}

}  // namespace
