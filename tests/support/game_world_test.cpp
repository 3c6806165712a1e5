// The game fixture itself: it must build a world over the built assets.
#include <gtest/gtest.h>

#include "tests/support/game_world.h"

TEST(GameWorldFixture, StepsFramesAndReadsTheStore) {
  test::GameWorld gw;
  gw.store.set_int("Sound", 1);
  gw.run(0.5);
  EXPECT_EQ(gw.w().frame_count(), 30u);
  EXPECT_EQ(gw.store.get_int("Sound"), 1);
  EXPECT_FALSE(gw.w().scenes().names().empty()) << "the built scene index is missing";
}
