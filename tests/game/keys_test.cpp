// The stored-key catalogue: keys formed at run time, and claim times kept as date-time text
// that survives a bad stored value.
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "game/shell/keys.h"
#include "tests/support/game_world.h"

namespace {

using namespace std::chrono;

TEST(FormedKeys, NeverCollideAndFollowTheirRules) {
  EXPECT_EQ(salon::keys::unlock_item(1), "Unlock_Item1");
  EXPECT_EQ(salon::keys::unlock_item(12), "Unlock_Item12");
  EXPECT_NE(salon::keys::unlock_item(1), salon::keys::unlock_item(12));
  EXPECT_EQ(salon::keys::timer_claim("Spin"), "SpinlastClaimTime");
  EXPECT_EQ(salon::keys::timer_claim(""), "lastClaimTime") << "an unnamed timer shares the streak's key";
}

struct TimeFixture : ::testing::Test {
  test::GameWorld gw;
  eng::Component* asker = &gw.w().create_node("Asker")->add_component<eng::Text>();
  const eng::SysSeconds when = sys_days{2024y / December / 18} + 8h + 32min + 5s;
};

TEST_F(TimeFixture, WritesTheCulturesTextAndReadsItBack) {
  salon::keys::write_time(*asker, "lastClaimTime", when);
  EXPECT_EQ(gw.store.get_string("lastClaimTime"), "12/18/2024 8:32:05 AM");
  EXPECT_EQ(salon::keys::read_time(*asker, "lastClaimTime"), when);
}

TEST_F(TimeFixture, WritingNoTimeDeletesTheKey) {
  salon::keys::write_time(*asker, "SpinlastClaimTime", when);
  salon::keys::write_time(*asker, "SpinlastClaimTime", std::nullopt);
  EXPECT_FALSE(gw.store.has("SpinlastClaimTime"));
  EXPECT_EQ(salon::keys::read_time(*asker, "SpinlastClaimTime"), std::nullopt);
}

// A text from another culture or a damaged value reads as no claim, with a log line; an
// absent key is simply none.
TEST_F(TimeFixture, TextThatDoesNotParseReadsAsAbsentWithALogLine) {
  EXPECT_EQ(salon::keys::read_time(*asker, "lastClaimTime"), std::nullopt);
  EXPECT_FALSE(gw.logged("does not read as a date"));
  for (const char* bad : {"18.12.2024 08:32:05", "13/40/2024 8:32:05 AM", "garbage"}) {
    gw.store.set_string("lastClaimTime", bad);
    EXPECT_EQ(salon::keys::read_time(*asker, "lastClaimTime"), std::nullopt) << bad;
    EXPECT_TRUE(gw.logged(bad)) << bad;
  }
  EXPECT_EQ(gw.store.get_string("lastClaimTime"), "garbage") << "reading loses nothing";
}

}  // namespace
