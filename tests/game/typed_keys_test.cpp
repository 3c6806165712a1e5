// Typed keys: each stored key reads as its own fallback when absent and still names the plain
// key for the store's calls.
#include <gtest/gtest.h>

#include "engine/services/memory_store.h"
#include "game/shell/keys.h"

namespace keys = salon::keys;

TEST(TypedKeys, ReadTheFallbackWhenAbsentAndTheStoredValueOtherwise) {
  eng::MemoryStore store;
  constexpr keys::IntKey limit{"PlayLimitProbe", 30};
  EXPECT_EQ(keys::read(store, limit), 30);
  keys::write(store, limit, 0);
  EXPECT_EQ(keys::read(store, limit), 0) << "a stored 0 is a value, not an absence";
  EXPECT_EQ(keys::read(store, keys::SpinChance), 0);
  keys::write(store, keys::SpinChance, 2);
  EXPECT_EQ(store.get_int("SpinChance"), 2);
  keys::write(store, keys::ImageName, "Salon");
  EXPECT_EQ(keys::read(store, keys::ImageName), "Salon");
  EXPECT_EQ(std::string_view(keys::CoinCounter), "CoinCounter");
}
