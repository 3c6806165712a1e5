// Checks the built asset folder (${CMAKE_BINARY_DIR}/assets): the synthesized sounds, the
// rasterized art and its alignment contracts, the fonts, and the copied scene files.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Root of the built tree that the tests read; k_sources below is the root of the tree it was made
// from. Both come from macros that the build must define as string literals. Nothing here builds
// the assets, so a file that has not been built yet shows up as a failed check, not as a skipped
// test.
const fs::path k_built = fs::path(SALON_BINARY_DIR) / "assets";
const fs::path k_sources = fs::path(SALON_SOURCE_DIR) / "assets";

// Binary mode keeps each byte as stored. A file that cannot be opened gives an empty string and no
// error, so callers find a missing file by checking the size or the content.
std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// ---- sounds -------------------------------------------------------------------------------

struct Wav {
  // The fields stay zero until read_wav meets a "fmt " chunk.
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  std::vector<int16_t> samples;
};

// The cast to uint8_t removes the sign that a plain char may carry. The top byte is widened to
// uint32_t before its shift, because a byte of 128 or more would not fit a signed int after moving
// up 24 bits. The bytes 44 AC 00 00 (hex) give 0xAC44, which is 44100. The caller makes sure that
// at + 3 is inside the string.
uint32_t le32(const std::string& s, std::size_t at) {
  return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8 | uint8_t(s[at + 2]) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}
uint16_t le16(const std::string& s, std::size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

// Walks the RIFF chunks; nullopt when the file is not a complete WAVE with fmt and data.
std::optional<Wav> read_wav(const fs::path& p) {
  std::string s = read_file(p);
  // The size test comes first, so that the tag comparisons and the length read at offset 4 stay
  // inside the string.
  if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return std::nullopt;
  // The RIFF length counts what follows its own first 8 bytes. A 2044-byte file must therefore
  // store 2036, and a file that is cut short or has bytes appended is refused.
  if (le32(s, 4) != s.size() - 8) return std::nullopt;
  Wav w;
  bool have_fmt = false, have_data = false;
  for (std::size_t at = 12; at + 8 <= s.size();) {
    std::string id = s.substr(at, 4);
    uint32_t size = le32(s, at + 4);
    // A chunk that claims more bytes than the file has is refused before its body is read, so the
    // reads below need no checks of their own.
    if (at + 8 + size > s.size()) return std::nullopt;
    // Offsets count from the chunk's start, so the body begins at 8. The jump from 12 to 22 passes
    // over the byte rate and the block size. A "fmt " chunk under 16 bytes is skipped, which ends
    // in nullopt because have_fmt stays false.
    if (id == "fmt " && size >= 16) {
      w.format = le16(s, at + 8);
      w.channels = le16(s, at + 10);
      w.rate = le32(s, at + 12);
      w.bits = le16(s, at + 22);
      have_fmt = true;
    } else if (id == "data") {
      // Samples are decoded as 16-bit whatever the bits field says; the test checks that field
      // separately. An odd last byte is dropped by the division.
      w.samples.resize(size / 2);
      for (std::size_t i = 0; i < w.samples.size(); ++i) w.samples[i] = int16_t(le16(s, at + 8 + 2 * i));
      have_data = true;
    }
    // RIFF pads a chunk of odd length with one byte that its size does not count. A chunk of 5
    // bytes moves the position by 8 + 5 + 1 = 14; without the padding step the next id would be
    // read one byte too early.
    at += 8 + size + (size & 1);
  }
  if (!have_fmt || !have_data) return std::nullopt;
  return w;
}

struct SoundCase {
  const char* name;
  double min_seconds, max_seconds;
  bool loop;
};

// One row per sound, and each row runs through every TEST_P of SoundFile. The name is both the
// file's stem and the test's suffix, so it must be unique and use only letters, digits and
// underscores. The range 0.9 to 1.1 seconds allows 39690 to 48510 samples.
const SoundCase k_sounds[] = {
    {"click", 0.02, 0.5, false},      {"coin", 0.1, 1.5, false},      {"tick", 0.02, 0.5, false},
    {"wipe", 0.1, 1.5, false},        {"popup", 0.05, 1.0, false},    {"step_done", 0.3, 3.0, false},
    {"shutter", 0.05, 1.0, false},    {"sparkle", 0.2, 2.5, false},   {"tool_scrub", 0.9, 1.1, true},
    {"tool_shower", 0.9, 1.1, true},  {"music", 16.0, 30.0, true},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SoundCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class SoundFile : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundFile, IsMono16BitPcmAt44100OfTheRightLength) {
  const SoundCase& c = GetParam();
  auto wav = read_wav(k_built / "sounds" / (std::string(c.name) + ".wav"));
  ASSERT_TRUE(wav) << c.name << ".wav is missing or not a complete RIFF/WAVE file";
  EXPECT_EQ(wav->format, 1);
  EXPECT_EQ(wav->channels, 1);
  EXPECT_EQ(wav->rate, 44100u);
  EXPECT_EQ(wav->bits, 16);
  // With one channel the number of samples is also the number of frames, so dividing by the rate
  // gives seconds.
  double seconds = wav->samples.size() / 44100.0;
  EXPECT_GE(seconds, c.min_seconds);
  EXPECT_LE(seconds, c.max_seconds);
}

TEST_P(SoundFile, IsAudibleAndNotClipped) {
  const SoundCase& c = GetParam();
  auto wav = read_wav(k_built / "sounds" / (std::string(c.name) + ".wav"));
  ASSERT_TRUE(wav && !wav->samples.empty());
  int peak = 0;
  double energy = 0;
  for (int16_t s : wav->samples) {
    // Widening to int first matters for -32768, whose absolute value does not fit in int16_t. It
    // becomes 32768 and fails the full-scale check below, as 32767 does.
    peak = std::max(peak, std::abs(int(s)));
    energy += double(s) * s;
  }
  double rms = std::sqrt(energy / wav->samples.size());
  EXPECT_GT(peak, 6000) << c.name << " is nearly silent";
  // The peak alone would accept a single spike. One sample of 8000 in a second of silence passes
  // the peak check but has an RMS of only about 38.
  EXPECT_GT(rms, 300) << c.name << " is nearly silent";
  EXPECT_LT(peak, 32767) << c.name << " hits full scale";
}

// A loop must not click at the wrap: the step from the last sample to the first is no bigger
// than the steps inside the sound. A one-shot must start and end at rest.
TEST_P(SoundFile, JoinsWithoutAClick) {
  const SoundCase& c = GetParam();
  auto wav = read_wav(k_built / "sounds" / (std::string(c.name) + ".wav"));
  // More than 100 samples give at least 100 steps, so the 99th percentile below has a meaningful
  // place in the list.
  ASSERT_TRUE(wav && wav->samples.size() > 100);
  const auto& s = wav->samples;
  int first = s.front(), last = s.back();
  if (c.loop) {
    std::vector<int> steps;
    for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    // nth_element puts the 99th percentile in its place without sorting everything: 44100 samples
    // give 44099 steps and index 43658. Using it instead of the largest step keeps a few sharp
    // steps inside the sound from excusing a jump at the wrap.
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    int typical = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(last - first), typical) << c.name << " jumps at the loop point";
  } else {
    EXPECT_LE(std::abs(first), 200) << c.name << " starts with a click";
    EXPECT_LE(std::abs(last), 200) << c.name << " ends with a click";
  }
}

INSTANTIATE_TEST_SUITE_P(Built, SoundFile, testing::ValuesIn(k_sounds),
                         [](const testing::TestParamInfo<SoundCase>& i) { return std::string(i.param.name); });

// The synthesizer is seeded: running it again gives the very bytes the build wrote.
TEST(Synthesizer, WritesTheSameBytesEveryRun) {
  fs::path tool = fs::path(SALON_BINARY_DIR) / "salon_synth";
  ASSERT_TRUE(fs::exists(tool));
  fs::path out = fs::temp_directory_path() / "salon_synth_repeat";
  fs::create_directories(out);
  for (const char* cue : {"sparkle", "tool_shower", "tool_scrub"}) {
    fs::path again = out / (std::string(cue) + ".wav");
    // Both paths are quoted so that folders with spaces reach the tool as single arguments.
    std::string cmd = "\"" + tool.string() + "\" " + cue + " \"" + again.string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(read_file(again), read_file(k_built / "sounds" / (std::string(cue) + ".wav"))) << cue;
  }
  fs::remove_all(out);
}

TEST(Synthesizer, RefusesAnUnknownCue) {
  fs::path tool = fs::path(SALON_BINARY_DIR) / "salon_synth";
  fs::path out = fs::temp_directory_path() / "salon_synth_unknown.wav";
  // The shell redirect hides the error message this run is expected to print.
  std::string cmd = "\"" + tool.string() + "\" no_such_cue \"" + out.string() + "\" 2>/dev/null";
  EXPECT_NE(std::system(cmd.c_str()), 0);
  EXPECT_FALSE(fs::exists(out));
}

// ---- art ----------------------------------------------------------------------------------

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // Rows are stored top to bottom with four bytes per pixel, alpha last. In a picture 760 wide,
  // (5, 1) reads byte (760 + 5) * 4 + 3 = 3063. There is no range check, so x and y must lie
  // inside the picture.
  uint8_t alpha(int x, int y) const { return rgba[(std::size_t(y) * width + x) * 4 + 3]; }
};

std::optional<Picture> read_png(const fs::path& p) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, p.string().c_str())) return std::nullopt;
  // Asking for RGBA makes libpng convert whatever the file holds to 8-bit RGBA. It must be set
  // before PNG_IMAGE_SIZE, which works out the buffer size from the format.
  img.format = PNG_FORMAT_RGBA;
  Picture pic;
  pic.width = int(img.width);
  pic.height = int(img.height);
  pic.rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, pic.rgba.data(), 0, nullptr)) {
    png_image_free(&img);
    return std::nullopt;
  }
  return pic;
}

std::optional<Picture> sprite(const std::string& name) { return read_png(k_built / "art" / (name + ".png")); }

// Width and height from the root <svg> element.
std::optional<std::pair<int, int>> svg_size(const fs::path& p) {
  std::string text = read_file(p);
  std::smatch root, w, h;
  if (!std::regex_search(text, root, std::regex("<svg[^>]*>"))) return std::nullopt;
  std::string tag = root.str();
  // The leading whitespace in the pattern keeps stroke-width from matching. Only plain digits
  // between the quotes count, so "760px" or "12.5" gives nullopt.
  if (!std::regex_search(tag, w, std::regex("\\swidth=\"(\\d+)\"")) ||
      !std::regex_search(tag, h, std::regex("\\sheight=\"(\\d+)\"")))
    return std::nullopt;
  return std::pair{std::stoi(w[1]), std::stoi(h[1])};
}

TEST(Art, EverySvgBecomesAPngOfItsOwnSize) {
  // Counts the drawings seen, so that an empty source folder fails at the end instead of passing
  // without a check.
  int count = 0;
  for (const auto& entry : fs::directory_iterator(k_sources / "art")) {
    if (entry.path().extension() != ".svg") continue;
    ++count;
    std::string name = entry.path().stem().string();
    auto size = svg_size(entry.path());
    ASSERT_TRUE(size) << name << ".svg has no pixel width/height on its root element";
    auto pic = sprite(name);
    ASSERT_TRUE(pic) << name << ".png is missing or unreadable";
    EXPECT_EQ(pic->width, size->first) << name;
    EXPECT_EQ(pic->height, size->second) << name;
    bool drawn = false;
    for (int y = 0; y < pic->height && !drawn; ++y)
      for (int x = 0; x < pic->width && !drawn; ++x) drawn = pic->alpha(x, y) > 0;
    EXPECT_TRUE(drawn) << name << ".png came out empty";
  }
  EXPECT_GT(count, 0);
}

// The scenes draw these by name.
TEST(Art, HasEverySpriteTheScenesUse) {
  const char* names[] = {
      "bg_splash", "bg_menu", "bg_loading", "title_logo", "bar_frame", "bar_segment", "btn_pill", "btn_round",
      "btn_play_spa", "btn_play_menspa", "icon_settings", "icon_sound_on", "icon_sound_off", "icon_music_on",
      "icon_music_off", "icon_exit", "icon_close", "icon_next", "icon_home", "icon_no_wifi", "icon_coins",
      "panel_popup", "btn_yes", "btn_no", "ad_badge", "white", "circle_soft", "sparkle", "tick", "board",
      "notice_ad", "spa_bg", "girl_base", "girl_dirt", "girl_pimples", "layer_foam", "layer_scrub", "layer_mask",
      "layer_shine", "man_base", "man_dirt", "man_pimples", "water_drop", "tray_bar", "tool_cleanser",
      "tool_shower", "tool_tissue", "tool_scrub", "tool_mask", "tool_shinner", "indicator", "slider_back",
      "slider_fill", "sidebar_panel", "fruit_cucumber", "fruit_lemon", "fruit_orange", "fruit_strawberry",
      "icon_cucumber", "icon_lemon", "icon_orange", "icon_strawberry", "nose_strip_white", "nose_strip_pink",
      "nose_strip_blue", "icon_nose", "nose_dirt", "btn_start", "tab_fruit", "tab_nose"};
  for (const char* n : names) EXPECT_TRUE(fs::exists(k_built / "art" / (std::string(n) + ".png"))) << n;
}

TEST(Art, BackgroundsAreFullyOpaque) {
  for (const char* name : {"bg_splash", "bg_menu", "bg_loading", "spa_bg", "white"}) {
    auto pic = sprite(name);
    ASSERT_TRUE(pic) << name;
    // Counting every hole, not stopping at the first, lets the failure message show how much of
    // the picture is affected.
    int holes = 0;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) holes += pic->alpha(x, y) < 255;
    EXPECT_EQ(holes, 0) << name << " has see-through pixels";
  }
}

// Everything on the face canvas (760x900) stacks on girl_base / man_base: each overlay keeps
// inside its oval, so the layers line up on either character.
struct Oval {
  double cx, cy, rx, ry;
  bool contains(int x, int y, double margin) const {
    // Measures from the pixel's centre, hence the 0.5. The margin lengthens both half-axes to
    // allow for soft edges. For k_treatment with margin 2, (593, 470) lies 213.5 from the centre
    // against 214 and is inside, while (594, 470) lies 214.5 away and is outside.
    double dx = (x + 0.5 - cx) / (rx + margin), dy = (y + 0.5 - cy) / (ry + margin);
    return dx * dx + dy * dy <= 1.0;
  }
};
constexpr Oval k_treatment{380, 470, 212, 238};  // foam, scrub, mask, shine
constexpr Oval k_skin{380, 450, 235, 262};       // dirt and pimples

TEST(Art, FaceOverlaysStayOnTheFace) {
  struct Case {
    const char* name;
    Oval oval;
  };
  const Case cases[] = {
      {"layer_foam", k_treatment}, {"layer_scrub", k_treatment}, {"layer_mask", k_treatment},
      {"layer_shine", k_treatment}, {"girl_dirt", k_skin},       {"girl_pimples", k_skin},
      {"man_dirt", k_skin},         {"man_pimples", k_skin},
  };
  for (const Case& c : cases) {
    auto pic = sprite(c.name);
    ASSERT_TRUE(pic) << c.name;
    // The ovals are given in pixels of this canvas, so the size must match before any position is
    // compared.
    ASSERT_EQ(pic->width, 760);
    ASSERT_EQ(pic->height, 900);
    int strays = 0;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) strays += pic->alpha(x, y) > 0 && !c.oval.contains(x, y, 2.0);
    EXPECT_EQ(strays, 0) << c.name << " paints outside its face oval";
  }
}

// Spot checks of where things must (and must not) be drawn.
TEST(Art, KeyPointsAreCoveredOrLeftFree) {
  struct Probe {
    const char* name;
    int x, y;
    bool covered;
    const char* why;
  };
  // Positions are in each sprite's own pixels and must lie inside it. Any alpha above 0 counts as
  // covered. The eye points sit 125 pixels either side of the face centre at x = 380, and the
  // slice points 125 either side of the gap at x = 260.
  const Probe probes[] = {
      {"layer_foam", 380, 300, true, "foam covers the forehead"},
      {"layer_scrub", 380, 300, true, "scrub covers the forehead"},
      {"layer_mask", 380, 300, true, "mask covers the forehead"},
      {"layer_shine", 380, 300, true, "shine covers the forehead"},
      {"layer_mask", 255, 450, false, "mask leaves the left eye free"},
      {"layer_mask", 505, 450, false, "mask leaves the right eye free"},
      {"girl_base", 380, 450, true, "girl's face centre"},
      {"man_base", 380, 450, true, "man's face centre"},
      {"girl_base", 5, 5, false, "girl canvas corner"},
      {"man_base", 5, 5, false, "man canvas corner"},
      {"fruit_cucumber", 135, 100, true, "left slice"},
      {"fruit_cucumber", 385, 100, true, "right slice"},
      {"fruit_cucumber", 260, 100, false, "gap between the slices"},
      {"fruit_lemon", 135, 100, true, "left slice"},
      {"fruit_lemon", 385, 100, true, "right slice"},
      {"fruit_orange", 135, 100, true, "left slice"},
      {"fruit_orange", 385, 100, true, "right slice"},
      {"fruit_strawberry", 135, 100, true, "left slice"},
      {"fruit_strawberry", 385, 100, true, "right slice"},
      {"circle_soft", 32, 32, true, "dot centre"},
      {"circle_soft", 1, 1, false, "dot corner"},
      {"sparkle", 32, 32, true, "star centre"},
      {"sparkle", 4, 4, false, "star corner"},
  };
  for (const Probe& p : probes) {
    auto pic = sprite(p.name);
    ASSERT_TRUE(pic) << p.name;
    bool covered = pic->alpha(p.x, p.y) > 0;
    EXPECT_EQ(covered, p.covered) << p.name << " at (" << p.x << "," << p.y << "): " << p.why;
  }
}

// ---- fonts and scene files ----------------------------------------------------------------

TEST(Fonts, DejaVuRegularAndBoldAreTrueTypeFiles) {
  for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
    std::string data = read_file(k_built / "fonts" / name);
    ASSERT_GT(data.size(), 100000u) << name << " is missing or truncated";
    // The length of 4 is passed because the text starts with a zero byte; without it the string
    // would end there and be empty.
    EXPECT_EQ(data.substr(0, 4), std::string("\x00\x01\x00\x00", 4)) << name;
  }
}

TEST(SceneFiles, BuildCopiesMatchTheSources) {
  for (const char* kind : {"scenes", "prefabs"}) {
    ASSERT_TRUE(fs::is_directory(k_built / kind)) << kind;
    for (const auto& entry : fs::directory_iterator(k_sources / kind)) {
      if (entry.path().extension() != ".json") continue;
      // The walk goes from source to copy. A missing copy reads as an empty string and so differs
      // from any source that has content.
      fs::path copy = k_built / kind / entry.path().filename();
      EXPECT_EQ(read_file(copy), read_file(entry.path())) << copy << " is missing or stale (rebuild salon_assets)";
    }
  }
}

}  // namespace
