// Text from outside made safe for the log and dumps: validation, repair, names on one line.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/utf8.h"

namespace {

// One row of the table below; bad_at is compared only when valid is false, so the valid rows just
// leave it 0.
struct Utf8Case {
  const char* name;
  std::string text;
  bool valid;
  size_t bad_at;       // first bad byte, when not valid
  std::string repaired;
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, IsCheckedAndRepairedByteForByte) {
  const Utf8Case& c = GetParam();
  // No row expects 12345, so a check that refuses the text without writing the index fails below.
  size_t bad = 12345;
  EXPECT_EQ(eng::is_valid_utf8(c.text, &bad), c.valid);
  if (!c.valid) EXPECT_EQ(bad, c.bad_at);
  EXPECT_EQ(eng::valid_utf8(c.text), c.repaired);
  // Repaired text has to pass the same check, including where replacements touch plain characters.
  EXPECT_TRUE(eng::is_valid_utf8(eng::valid_utf8(c.text)));
}

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// Each refused byte becomes its own U+FFFD: the surrogate ED A0 80 after "x" gives bad_at 1 and
// three marks. The NUL row passes length 3, as a bare literal would end at "a". Row names become
// test names, so they must be unique, with only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8,
    ::testing::Values(Utf8Case{"ascii", "Coins 12", true, 0, "Coins 12"},
                      Utf8Case{"accents_and_emoji", "Caf\xC3\xA9 \xF0\x9F\x92\x85", true, 0, "Caf\xC3\xA9 \xF0\x9F\x92\x85"},
                      Utf8Case{"nul_is_a_character", std::string("a\0b", 3), true, 0, std::string("a\0b", 3)},
                      Utf8Case{"bare_ff_fe", "\xff\xfe", false, 0, R + R},
                      Utf8Case{"truncated_two_byte", "ab\xC3", false, 2, "ab" + R},
                      Utf8Case{"overlong_slash", "\xC0\xAF", false, 0, R + R},
                      Utf8Case{"surrogate", "x\xED\xA0\x80", false, 1, "x" + R + R + R},
                      Utf8Case{"past_10ffff", "\xF4\x90\x80\x80", false, 0, R + R + R + R},
                      Utf8Case{"lone_continuation", "ok\x80ok", false, 2, "ok" + R + "ok"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8, PrintableNamesCannotBreakOrForgeALogLine) {
  EXPECT_EQ(eng::printable_name("photo 1.png"), "photo 1.png");
  EXPECT_EQ(eng::printable_name("a\nERROR fake.png"), "a\\x0aERROR fake.png");
  EXPECT_EQ(eng::printable_name("tab\there\r\x1b[31m"), "tab\\x09here\\x0d\\x1b[31m");
  // The backslash is escaped too, so a name that really contains "\x0a" stays distinct from an
  // escaped newline.
  EXPECT_EQ(eng::printable_name("back\\slash"), "back\\x5cslash");
  EXPECT_EQ(eng::printable_name("\xff.png"), "\xEF\xBF\xBD.png");
}

TEST(Utf8, TheLogKeepsEveryLineAsValidUtf8) {
  eng::Log log;
  log.info("picture \xff\xfe.png");
  log.error("fine");
  // Stops the test here on a wrong count, before lines()[0] is read.
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "picture \xEF\xBF\xBD\xEF\xBF\xBD.png");
  EXPECT_TRUE(log.contains("fine"));
}

}  // namespace
