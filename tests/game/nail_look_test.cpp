// The nails of the nail studio, kept and worn: the stored text of a nail and what it takes
// back from a damaged one; the studio storing each fitted nail for its finger (the first of a
// visit starting a new set); and the finished girl wearing them, on the real nail and photo
// scenes, each nail on its finger.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/image.h"
#include "game/nails/nail_art.h"
#include "game/nails/nail_look.h"
#include "game/shell/keys.h"
#include "tests/support/nail_studio.h"

namespace {
using namespace salon;

// A nail with two unlike stickers: the second has fractions, negative values, a mirrored y scale
// and unequal sides, so that a lost sign or two swapped fields show up in the round trip.
NailRecord sample() {
  NailRecord n;
  n.colour = "nail_c03";
  n.alpha = 1;
  // The fields are sprite, position, scale, rotation and size, in the same order as in the stored
  // text.
  n.stickers.push_back({"sticker_gems_diamond", {60, 163.6f}, {1.4f, 1.4f}, 90, {140, 140}});
  n.stickers.push_back({"sticker_cute_bow", {-20.25f, -100}, {0.5f, -0.5f}, -45.5f, {120, 96}});
  return n;
}

TEST(NailRecord, WritesAndReadsBackTheSameNail) {
  const NailRecord n = sample();
  const std::string text = write_nail_record(n);
  // rfind from position 0 can match only at the very start, so this is a starts-with test. It
  // fixes the layout: a version mark, colour and alpha, then one group per sticker, with
  // semicolons between the groups and commas within them.
  EXPECT_EQ(text.rfind("nail1;nail_c03;1;sticker_gems_diamond,60,163.6,1.4,1.4,90,140,140;", 0), 0u) << text;
  std::string why;
  const std::optional<NailRecord> back = read_nail_record(text, &why);
  ASSERT_TRUE(back);
  EXPECT_EQ(why, "");
  EXPECT_EQ(back->colour, "nail_c03");
  EXPECT_EQ(back->alpha, 1);
  ASSERT_EQ(back->stickers.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back->stickers[i].sprite, n.stickers[i].sprite);
    // Compared exactly, without a tolerance, so the text must carry enough digits for a value such
    // as 163.6f to come back as the same float.
    EXPECT_EQ(back->stickers[i].position, n.stickers[i].position);
    EXPECT_EQ(back->stickers[i].scale, n.stickers[i].scale);
    EXPECT_EQ(back->stickers[i].rotation, n.stickers[i].rotation);
    EXPECT_EQ(back->stickers[i].size, n.stickers[i].size);
  }
  // No colour chosen, no sticker: a bare nail that still reads.
  const std::optional<NailRecord> bare = read_nail_record(write_nail_record({"", 0, {}}));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->colour, "");
  EXPECT_EQ(bare->alpha, 0);
}

// Semicolons and commas separate the fields, so a name containing one would shift everything after
// it. A bad colour is written as no colour and the nail stays; a sticker with a bad name is left
// out whole, which moves the bow up to index 0.
TEST(NailRecord, NamesThatWouldBreakTheTextAreNotWritten) {
  NailRecord n = sample();
  n.colour = "nail;c03";
  n.stickers[0].sprite = "../secret,1";
  const std::optional<NailRecord> back = read_nail_record(write_nail_record(n));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->colour, "");
  ASSERT_EQ(back->stickers.size(), 1u);
  EXPECT_EQ(back->stickers[0].sprite, "sticker_cute_bow");
}

// Damage is handled at two levels. A fault in the mark, colour or alpha gives no nail at all,
// while a fault in a sticker costs that sticker and the nail still reads. In the row with good,
// bad and good stickers two remain, and the reason names number 1, the place in the text counted
// from zero.
TEST(NailRecord, ADamagedTextGivesWhatCanBeTrustedAndSaysWhy) {
  struct Case {
    const char* text;
    bool reads;          // a nail comes back
    size_t stickers;     // stickers read
    const char* why;     // part of the reason given ("" for none)
  } cases[] = {
      {"", false, 0, ""},
      {"hello", false, 0, "not a nail record"},
      {"nail2;nail_c00;1", false, 0, "not a nail record"},
      {"nail1;nail_c00", false, 0, "not a nail record"},
      {"nail1;nail c00;1", false, 0, "not a picture name"},
      {"nail1;nail_c00;lots", false, 0, "alpha is not a number"},
      {"nail1;nail_c00;nan", false, 0, "alpha is not a number"},
      {"nail1;nail_c00;1;", true, 0, "sticker 0 does not read"},
      {"nail1;nail_c00;1;gem,1,2,3", true, 0, "sticker 0 does not read"},
      {"nail1;nail_c00;1;gem,1,2,1,1,0,140,x", true, 0, "sticker 0 does not read"},
      {"nail1;nail_c00;1;gem,inf,2,1,1,0,140,140", true, 0, "sticker 0 does not read"},
      {"nail1;nail_c00;1;gem,1,2,1,1,0,140,140;bad;gem,1,2,1,1,0,140,140", true, 2, "sticker 1 does not read"},
      {"nail1;nail_c00;1;gem,1,2,1,1,0,140,140,9", true, 0, "sticker 0 does not read"},
  };
  for (const Case& c : cases) {
    std::string why;
    const std::optional<NailRecord> n = read_nail_record(c.text, &why);
    EXPECT_EQ(n.has_value(), c.reads) << c.text;
    // The sticker count means something only when a nail came back, so the rows that do not read
    // skip it.
    if (n) EXPECT_EQ(n->stickers.size(), c.stickers) << c.text;
    // The first character tells whether the row expects a reason. If it does, a part of the
    // message is enough; if not, the reason must be empty.
    if (*c.why) EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
    else EXPECT_EQ(why, "") << c.text;
  }
}

// Values out of range are pulled back into bounds and the nail is kept, unlike the unreadable
// numbers of the table above, which cost a sticker or the whole nail.
TEST(NailRecord, NumbersAreKeptWithinBoundsAndStickersToTheirLimit) {
  // Alpha is 7, and the first sticker has its position at 1e30 and -1e30, scales of 1e9 and 0, a
  // rotation of 1e6, a width of 0 and a height of 1e9. The loop adds 40 ordinary stickers, 41 in
  // all, which is more than the limit.
  std::string text = "nail1;nail_c00;7;gem,1e30,-1e30,1e9,0,1e6,0,1e9";
  for (int i = 0; i < 40; ++i) text += ";gem,0,0,1,1,0,10,10";
  std::string why;
  const std::optional<NailRecord> n = read_nail_record(text, &why);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->alpha, 1);
  ASSERT_EQ(n->stickers.size(), kMaxStickers);
  const NailSticker& s = n->stickers[0];
  EXPECT_LE(std::abs(s.position.x), 5000);
  EXPECT_LE(std::abs(s.position.y), 5000);
  EXPECT_LE(s.scale.x, 50);
  EXPECT_GE(s.scale.y, 0.01f);  // a flat sticker is drawn thin, not as nothing
  EXPECT_LT(std::abs(s.rotation), 360);
  EXPECT_GE(s.size.x, 1);
  EXPECT_LE(s.size.y, 4096);
  EXPECT_NE(why.find("the rest are left off"), std::string::npos);
}

// A sticker's place is recorded relative to the nail and not to the holder it hangs under, so the
// record can be worn without rebuilding the studio's holder.
TEST(NailRecord, RecordOfTakesTheStickersPlacesOnTheNail) {
  test::GameWorld t;
  eng::Node* nail = t.w().create_node("WorkingNail");
  auto& img = nail->add_component<eng::Image>();
  img.set_sprite(eng::Sprite{"nail_c05"});
  img.set_color({1, 1, 1, 0.5f});
  eng::Node* holder = t.w().create_node("Stickers", nail);
  // The holder is moved off the nail's origin on purpose for the sums below: x is 10 + 30 = 40 and
  // y is 20 - 40 = -20. With the holder at zero, a record taken relative to it would pass as well.
  holder->set_local_position({10, 20, 0});
  eng::Node* st = t.w().create_node("Sticker", holder);
  st->set_size({140, 120});
  st->set_local_position({30, -40, 0});
  st->set_local_scale({2, 2, 1});
  st->set_local_rotation(30);
  st->add_component<eng::Image>().set_sprite(eng::Sprite{"sticker_gems_heart"});
  t.w().create_node("Empty", holder);  // no picture: not a sticker

  const NailRecord r = record_of(img, holder);
  EXPECT_EQ(r.colour, "nail_c05");
  EXPECT_FLOAT_EQ(r.alpha, 0.5f);
  ASSERT_EQ(r.stickers.size(), 1u);
  EXPECT_NEAR(r.stickers[0].position.x, 40, 1e-4);
  EXPECT_NEAR(r.stickers[0].position.y, -20, 1e-4);
  EXPECT_NEAR(r.stickers[0].scale.x, 2, 1e-4);
  EXPECT_NEAR(r.stickers[0].rotation, 30, 1e-3);
  // The size is the unscaled one, since the scale of 2 is recorded on its own; a size of 280 by
  // 240 would apply the scale twice when worn.
  EXPECT_EQ(r.stickers[0].size, (eng::Vec2{140, 120}));
}

// ---- the studio stores, the finished girl wears ----------------------------------------------

// The studio past its fade in and the how-to panel, ready for the first finger.
struct Studio : test::NailStudio {
  Studio() {
    // The finger buttons appear about two seconds into the scene, after the fade in, so a shorter
    // run would leave nothing to tap.
    run(2.2);
    tap_path("/Canvas/HowTo/Ok");
  }
  // Returns the raw stored text for a finger, so that a failing check can print it.
  std::string stored(int i) { return store.get_string(keys::nail_look(i)); }
};

// Fits two nails through the real controls and reads them back from the store, the first with a
// sticker and the second without.
TEST(NailLook, TheStudioStoresEachFittedNailAndAVisitStartsANewSet) {
  Studio t;
  // Finger 3 is not decorated in this visit, so its old nail can disappear only by being cleared,
  // not by being overwritten.
  t.store.set_string(keys::nail_look(3), "nail1;nail_c09;1");  // from an earlier visit
  t.decorate(0, true);
  t.decorate(1, false);
  // Read after the second nail has been fitted, which also shows that the clearing happens at the
  // first fitting alone; a repeat would have removed the thumb's nail.
  std::optional<NailRecord> thumb = read_nail_record(t.stored(0));
  ASSERT_TRUE(thumb) << t.stored(0);
  EXPECT_EQ(thumb->colour, "nail_c00");
  ASSERT_EQ(thumb->stickers.size(), 1u);
  EXPECT_EQ(thumb->stickers[0].sprite.rfind("sticker_gems_", 0), 0u);
  std::optional<NailRecord> index = read_nail_record(t.stored(1));
  ASSERT_TRUE(index);
  EXPECT_EQ(index->colour, "nail_c01");
  EXPECT_TRUE(index->stickers.empty());
  EXPECT_EQ(t.stored(3), "") << "the first nail of a visit clears the earlier set";
}

// Gives the five fingers different stored states before the scene loads, then checks on the girl
// in both scenes what became of them.
TEST(NailLook, TheFinishedGirlWearsTheStoredNailsOnHerFingers) {
  for (const char* scene : {"NailArtScene", "PhotoScene"}) {
    test::GameWorld t;
    NailRecord n = sample();
    t.store.set_string(keys::nail_look(0), write_nail_record(n));
    // Finger 4 reuses the sample with another colour and no stickers; finger 0 has already been
    // stored as text, so changing n does not affect it.
    n.colour = "nail_c07";
    n.stickers.clear();
    t.store.set_string(keys::nail_look(4), write_nail_record(n));
    // The alpha does not read, so finger 2 stays bare and the reason is logged.
    t.store.set_string(keys::nail_look(2), "nail1;nail_c00;bad");
    // This text reads well, but its pictures do not exist. The nail is still made and counted, its
    // sticker is left off, and the missing picture is logged.
    t.store.set_string(keys::nail_look(3), "nail1;no_such_colour;1;no_such_sticker,0,0,1,1,0,10,10");
    ASSERT_TRUE(t.load(scene));
    const std::string girl = std::string(scene) == "PhotoScene" ? "/Stage/StageCanvas/Guests/Girl" : "/Canvas/Fadepart/Girl";
    // In the nail scene the girl's part stays hidden until the closing sequence; it is switched on
    // by hand here so that the step below can dress her.
    if (std::string(scene) == "NailArtScene") t.node("/Canvas/Fadepart")->set_active(true);
    t.step();
    auto* look = t.node(girl + "/Nails")->get_component<NailLook>();
    ASSERT_NE(look, nullptr) << scene;
    // Of the five fingers, 1 has nothing stored and 2 has a damaged text, which leaves three.
    EXPECT_EQ(look->shown(), 3) << scene;  // fingers 0, 3 (without its pictures) and 4
    eng::Node* thumb = t.node(girl + "/Nails/Nail0");
    ASSERT_EQ(thumb->child_count(), 1u) << scene;
    eng::Node* nail = thumb->child(0);
    EXPECT_EQ(nail->get_component<eng::Image>()->sprite.name, "nail_c03");
    // A worn nail takes no pointer hits, so it cannot catch touches on the girl.
    EXPECT_FALSE(nail->get_component<eng::Image>()->raycast_target);
    ASSERT_EQ(nail->child_count(), 2u);
    EXPECT_EQ(nail->child(0)->get_component<eng::Image>()->sprite.name, "sticker_gems_diamond");
    // The sticker keeps the very numbers of the record: its position is in the nail's own units,
    // and any fitting to the girl's size happens further up, in the scale of its parents.
    EXPECT_EQ(nail->child(0)->local_position(), (eng::Vec3{60, 163.6f, 0}));
    EXPECT_EQ(t.node(girl + "/Nails/Nail4")->child(0)->get_component<eng::Image>()->sprite.name, "nail_c07");
    EXPECT_EQ(t.node(girl + "/Nails/Nail1")->child_count(), 0u);  // nothing stored: the bare nail
    EXPECT_EQ(t.node(girl + "/Nails/Nail2")->child_count(), 0u);
    EXPECT_TRUE(t.logged("NailLook: NailLook2: the colour's alpha is not a number"));
    EXPECT_TRUE(t.logged("no picture \"no_such_sticker\""));
    EXPECT_EQ(t.node(girl + "/Nails/Nail3")->child(0)->child_count(), 0u);

    // Each nail lies on its finger: the thumb's on the inner side of the hand, the pinky's on
    // the outer, all inside the drawn hand, and each the size of a drawn nail.
    eng::Node* hand = t.node(girl + "/Hand");
    ASSERT_NE(hand, nullptr);
    // All five places are checked, the bare ones included, because the slots exist whether or not
    // a nail is worn.
    for (int i = 0; i < keys::kNailFingers; ++i) {
      eng::Node* slot = t.node(girl + "/Nails/Nail" + std::to_string(i));
      EXPECT_TRUE(hand->rect_contains_world(slot->position().xy())) << scene << " nail " << i;
    }
    EXPECT_GT(t.node(girl + "/Nails/Nail0")->position().x, t.node(girl + "/Nails/Nail4")->position().x);
    // Widths are compared in world units, local size times total scale, because the nail and the
    // hand may be scaled differently. The nail must be between 6 and 20 percent of the hand's
    // width: for a hand 100 wide, between 6 and 20.
    const float nail_w = nail->lossy_scale().x * look->NailSize.x;
    const float hand_w = hand->lossy_scale().x * hand->rect().size.x;
    EXPECT_GT(nail_w, hand_w * 0.06f) << scene;
    EXPECT_LT(nail_w, hand_w * 0.2f) << scene;
  }
}

}  // namespace
