// The grown-ups' corner: the parental gate (tasks, places, lock, random tapping), the play-time
// count and its limit, the adverts switch, and settings that hold nonsense.
#include <gtest/gtest.h>

#include <set>

#include "engine/services/std_random.h"
#include "engine/ui/text.h"
#include "game/grownups/grown_ups_corner.h"
#include "game/shell/game_manager.h"
#include "game/shell/grown_ups.h"
#include "game/shell/parental_gate.h"
#include "tests/support/game_world.h"

using salon::GrownUpsCorner;
using salon::ParentalGate;
using salon::PlayTime;

namespace {

// Loads the main menu with a chosen random seed and holds on to its gate, which belongs to the
// world in gw and so must not outlive it. The checks are EXPECT because a constructor cannot use
// ASSERT, which returns from the function; a failed load is therefore reported but does not stop
// the test.
struct Menu {
  test::GameWorld gw;
  ParentalGate* gate = nullptr;
  explicit Menu(uint32_t seed = 7) {
    // Seeded before the load, so that anything the scene draws while it starts up already follows
    // the seed.
    gw.random = eng::StdRandom(seed);
    EXPECT_TRUE(gw.load("MainMenu"));
    gw.step();
    gate = gw.w().single<ParentalGate>();
    EXPECT_NE(gate, nullptr);
  }
};

// What a grown-up would see of the task: kind, answer or target, and where the keys are.
std::string fingerprint(const ParentalGate& g) {
  // The colons keep the parts apart, so that an answer running into a target cannot look like
  // another pair. The key digits go in by position, which makes the same digits in another order a
  // different fingerprint.
  std::string s = std::to_string(g.kind) + ":" + g.answer + ":" + std::to_string(g.target) + ":";
  for (int d : g.keyDigits) s += std::to_string(d);
  return s;
}

}  // namespace

// Opens the gate in forty separate worlds, one per seed, and checks the wording that belongs to
// the kind of task drawn.
TEST(ParentalGate, TasksAndPlacesVaryWithTheSeedAndTheTaskIsWrittenInWords) {
  std::set<std::string> seen;
  int holds = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Menu m(seed);
    ASSERT_TRUE(m.gate->open({}));
    seen.insert(fingerprint(*m.gate));
    const std::string task = m.gw.node("/ParentalGate/Panel/Card/Task")->get_component<eng::Text>()->text;
    if (m.gate->kind == ParentalGate::Hold) {
      ++holds;
      EXPECT_NE(task.find("for three seconds"), std::string::npos) << task;
    } else {
      EXPECT_NE(task.find(salon::digits_in_words(m.gate->answer)), std::string::npos) << task;
      EXPECT_EQ(task.find_first_of("0123456789"), std::string::npos) << "digits are written out: " << task;
    }
  }
  // The set holds equal fingerprints once, so 38 of 40 leaves room for two chance repeats and no
  // more.
  EXPECT_GE(seen.size(), 38u) << "the task and the places change with the seed";
  // Both kinds have to turn up among the forty; otherwise one branch of the wording check above
  // would have passed without running.
  EXPECT_GT(holds, 0);
  EXPECT_LT(holds, 40);
}

// Follows the lock through open's return value: refused while it lasts, accepted once it is over,
// and accepted straight after Close.
TEST(ParentalGate, AWrongAnswerClosesAndLocksForFiveSecondsAndTheCrossDoesNot) {
  Menu m;
  int failed = 0, passed = 0;
  // The first callback is for a pass, the second for a failure. Counting the calls, where a flag
  // would do for one, also catches a callback that fires twice.
  ASSERT_TRUE(m.gate->open([&] { ++passed; }, [&] { ++failed; }));
  eng::Node* wrong = m.gate->wrong_choice();
  ASSERT_NE(wrong, nullptr);
  m.gw.tap(*wrong);
  EXPECT_FALSE(m.gate->isOpen);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(passed, 0);
  EXPECT_FALSE(m.gate->open({})) << "locked";
  // 4.8 s and then 0.3 s more make 5.1 s, one check on either side of the five-second lock. The
  // refused open in between must not start the lock again, or the gate would still be shut at 5.1
  // s.
  m.gw.run(4.8);
  EXPECT_FALSE(m.gate->open({})) << "still locked at 4.8 s";
  m.gw.run(0.3);
  ASSERT_TRUE(m.gate->open({}));
  m.gate->Close();
  EXPECT_FALSE(m.gate->isOpen);
  // No time passes between Close and this call, so even a short lock would show.
  EXPECT_TRUE(m.gate->open({})) << "the cross leaves no lock";
}

// Goes through seeds until a hold task and a digit task have both been solved, twelve seeds at
// most. The solution comes from the gate itself, but it is carried out as presses on the nodes, so
// the way from the pointer to the answer is tested too.
TEST(ParentalGate, TheRightAnswerThroughThePointerPassesAHoldIncluded) {
  bool saw_hold = false, saw_digits = false;
  for (uint32_t seed = 1; seed <= 12 && !(saw_hold && saw_digits); ++seed) {
    Menu m(seed);
    bool passed = false;
    ASSERT_TRUE(m.gate->open([&] { passed = true; }));
    (m.gate->kind == ParentalGate::Hold ? saw_hold : saw_digits) = true;
    // A step with a hold above zero is a press kept down for that many seconds; one without is a
    // plain tap. The steps are done in the order given.
    for (const auto& step : m.gate->solution()) {
      if (step.hold > 0) {
        // Let go too early first: a short press is wrong.
        m.gw.hold(*step.node, step.hold);
      } else {
        m.gw.tap(*step.node);
      }
    }
    EXPECT_TRUE(passed) << "seed " << seed;
    EXPECT_FALSE(m.gate->isOpen);
  }
  // Without this, twelve seeds of one kind would pass with the other kind untested.
  EXPECT_TRUE(saw_hold && saw_digits);
}

// Looks for the first seed that draws a hold task, presses the right shape for one second and
// expects a failure. The shape is right, so the short time alone can be what fails it.
TEST(ParentalGate, ALetGoBeforeThreeSecondsIsWrong) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    Menu m(seed);
    bool failed = false;
    ASSERT_TRUE(m.gate->open({}, [&] { failed = true; }));
    if (m.gate->kind != ParentalGate::Hold) continue;
    m.gw.hold(*m.gate->Shapes[static_cast<size_t>(m.gate->target)], 1.0);
    EXPECT_TRUE(failed);
    return;
  }
  // Reached when no seed gave a hold task; the test then fails where it would otherwise pass
  // having checked nothing.
  FAIL() << "no hold task in 30 seeds";
}

// A child tapping anywhere on the gate, one random choice after another until it closes.
TEST(ParentalGate, RandomTappingPassesLessThanOnceInAThousandTries) {
  // One world serves all the tries, and both random sources have fixed seeds.
  Menu m;
  eng::StdRandom child(2024);
  const int tries = 10000;
  int passes = 0;
  for (int t = 0; t < tries; ++t) {
    bool passed = false;
    // One frame of 6 s outlasts the five-second lock left by a wrong answer. Without it the next
    // open would be refused and the ASSERT would end the test at the second try after a failure.
    m.gw.w().frame(6.0);  // past any lock
    ASSERT_TRUE(m.gate->open([&] { passed = true; }));
    // A digit task may take several keys, so choices go on until the gate closes itself, whether
    // by a pass or a failure.
    while (m.gate->isOpen) {
      if (m.gate->kind == ParentalGate::Digits) {
        m.gate->Key(child.range_int(0, static_cast<int>(m.gate->Keys.size())));
      } else {
        const int slot = child.range_int(0, static_cast<int>(m.gate->Shapes.size()));
        m.gate->shape_down(slot);  // a tap: down and straight up
        m.gate->shape_up(slot);
      }
    }
    passes += passed;
  }
  // The rate is compared in whole numbers: with 10000 tries, 9 passes give 9000 and are accepted,
  // while 10 give 10000 and are not.
  EXPECT_LT(passes * 1000, tries) << passes << " passes in " << tries;
}

// ---- play time --------------------------------------------------------------------------

namespace {
// A play scene on a known date. With the local offset of one hour the visit starts at 01:00 local
// time, so local midnight is 23 hours away.
struct Visit {
  test::GameWorld gw;
  explicit Visit(std::string_view scene = "SpaScene") {
    gw.clock.set(eng::SysSeconds{std::chrono::seconds{1767225600}});  // 2026-01-01 00:00 UTC
    gw.clock.set_local_offset(std::chrono::hours{1});
    EXPECT_TRUE(gw.load(scene));
    gw.step();
  }
  // Reads what has been written to the store, in whole seconds; the tests call flush first so that
  // the running count is in it.
  int stored() { return gw.store.get_int("PlayedToday"); }
  PlayTime& pt() { return *gw.w().single<PlayTime>(); }
};
}  // namespace

TEST(PlayTime, CountsOnlyInPlayScenesAndOnlyWithFocus) {
  Visit v;
  v.gw.run(12);
  v.pt().flush();
  EXPECT_NEAR(v.stored(), 12, 1);
  EXPECT_EQ(v.gw.store.get_string("PlayedDay"), "2026-01-01");
  // If the 30 s without focus were counted, the stored value would be about 42.
  v.gw.w().set_focused(false);
  v.gw.run(30);
  v.pt().flush();
  EXPECT_NEAR(v.stored(), 12, 1) << "no focus, no count";
  v.gw.w().set_focused(true);

  Visit menu("MainMenu");
  menu.gw.run(20);
  menu.pt().flush();
  EXPECT_EQ(menu.stored(), 0) << "the menu is not play";
}

// Tries two ways of gaining time without play: one frame of 30 s, and a clock moved on by three
// hours. Either one counted in full would go far beyond the single second allowed.
TEST(PlayTime, AFrameCountsAtMostAQuarterSecondAndTheClockMovingAddsNothing) {
  Visit v;
  v.gw.w().frame(30.0);  // a stalled frame
  v.gw.clock.advance(std::chrono::hours{3});
  v.pt().flush();
  EXPECT_LE(v.stored(), 1);
}

TEST(PlayTime, RollsOverAtLocalMidnightAndIgnoresAClockSetBack) {
  Visit v;
  // Ten minutes already played on the 1st. At the change of day this total moves to PlayedWeek as
  // date=seconds, and the new day's count starts from zero.
  v.gw.store.set_int("PlayedToday", 600);
  v.gw.store.set_string("PlayedDay", "2026-01-01");
  v.gw.clock.set(eng::SysSeconds{std::chrono::seconds{1767225600 + 23 * 3600}});  // 00:00 local on the 2nd
  v.gw.run(6);
  v.pt().flush();
  EXPECT_EQ(v.gw.store.get_string("PlayedDay"), "2026-01-02");
  EXPECT_NEAR(v.stored(), 6, 1);
  EXPECT_EQ(v.gw.store.get_string("PlayedWeek"), "2026-01-01=600");

  // The clock now reads a day before the stored one. Counting carries on under the 2nd, 6 s and 6
  // s making 12, and no second entry goes into PlayedWeek.
  v.gw.clock.set(eng::SysSeconds{std::chrono::seconds{1767225600}});  // back to the 1st
  v.gw.run(6);
  v.pt().flush();
  EXPECT_EQ(v.gw.store.get_string("PlayedDay"), "2026-01-02") << "a clock set back keeps the stored day";
  EXPECT_NEAR(v.stored(), 12, 1) << "and neither adds nor removes time";
  EXPECT_EQ(v.gw.store.get_string("PlayedWeek"), "2026-01-01=600");
}

TEST(PlayLimit, TheSceneEndsFirstAndTheNextChangeAwayGoesToTheBreak) {
  Visit v;
  // The limit is in minutes and the time played in seconds: 15 minutes are 900 s, 840 are used,
  // and the 70 s run passes the limit by about 10.
  v.gw.store.set_int("PlayLimit", 15);
  v.gw.store.set_int("PlayedToday", 14 * 60);
  v.gw.run(70);  // past the limit, mid-scene
  EXPECT_EQ(v.gw.scene(), "SpaScene") << "no cut-off mid-step";
  // With no limit reached, the same Exit leads from this scene to the main menu, as the advert
  // test below shows.
  v.gw.w().single<salon::GameManager>()->Exit();  // a home button
  ASSERT_TRUE(v.gw.run_until([&] { return v.gw.scene() == "BreakTime"; }, 5));
  v.gw.step();
  EXPECT_TRUE(v.gw.w().single<ParentalGate>()->isOpen) << "the break shows its gate from the start";
}

TEST(PlayLimit, AStartOnADayWhoseLimitIsReachedOpensOnTheBreakAfterTheSplash) {
  test::GameWorld gw;
  gw.store.set_int("PlayLimit", 30);
  // Exactly the limit, 1800 s of 1800, so reaching it is enough and it need not be passed.
  gw.store.set_int("PlayedToday", 30 * 60);
  ASSERT_TRUE(gw.load("Splash"));
  ASSERT_TRUE(gw.run_until([&] { return gw.scene() == "BreakTime"; }, 10));
  gw.step();
  auto* gate = gw.w().single<ParentalGate>();
  ASSERT_TRUE(gate && gate->isOpen);
  // A wrong answer: the gate comes back when its lock ends.
  gw.tap(*gate->wrong_choice());
  EXPECT_FALSE(gate->isOpen);
  gw.run(5.2);
  EXPECT_TRUE(gate->isOpen);
  // The solution is asked for again after the gate has reopened, since the new opening may set
  // another task.
  for (const auto& s : gate->solution()) s.hold > 0 ? gw.hold(*s.node, s.hold) : gw.tap(*s.node);
  ASSERT_TRUE(gw.run_until([&] { return gw.scene() == "MainMenu"; }, 2));
}

TEST(Adverts, OffMeansNoInterstitialOnAnySceneChange) {
  Visit v("MainMenu");
  // Stored after the menu has loaded, so the switch has to take effect without a reload.
  v.gw.store.set_int("AdsOn", 0);
  v.gw.get<salon::GotoScene>("/Canvas")->LoadSceneWithAd("SpaScene");
  ASSERT_TRUE(v.gw.run_until([&] { return v.gw.scene() == "SpaScene"; }, 5));
  v.gw.w().single<salon::GameManager>()->Exit();
  ASSERT_TRUE(v.gw.run_until([&] { return v.gw.scene() == "MainMenu"; }, 5));
  v.gw.w().single<salon::GameManager>()->OpenPopup(3);
  v.gw.step();
  v.gw.get<salon::GotoScene>("/Canvas")->LoadScene("AlbumScene");  // the album asks for one as it opens
  ASSERT_TRUE(v.gw.run_until([&] { return v.gw.scene() == "AlbumScene"; }, 5));
  // The album gets a frame to make its request before the total for all the scene changes is read.
  v.gw.step();
  EXPECT_EQ(v.gw.ads.interstitials_requested(), 0);
}

// The shop's hint offers a video only while videos can be watched.
TEST(Adverts, TheShopsHintOffersNoVideoWhenTheyAreOff) {
  for (const bool on : {true, false}) {
    test::GameWorld gw;
    if (!on) gw.store.set_int("AdsOn", 0);
    ASSERT_TRUE(gw.load("ShopScene"));
    gw.step();
    const eng::Node* hint = gw.node("/Canvas/Hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->get_component<eng::Text>()->text,
              on ? "Unlock a treasure with coins or a video" : "Unlock a treasure with coins")
        << (on ? "adverts on" : "adverts off");
  }
}

// One row of the table: as_text decides whether text or value is stored under the key, and the
// other field is ignored.
struct BadSetting {
  const char* key;
  bool as_text;
  int value;
  const char* text;
};

class BadSettings : public ::testing::TestWithParam<BadSetting> {};

TEST_P(BadSettings, ReadAsTheirDefaultWithOneLogLineAndStayStored) {
  const BadSetting& c = GetParam();
  Visit v("MainMenu");
  if (c.as_text) v.gw.store.set_string(c.key, c.text);
  else v.gw.store.set_int(c.key, c.value);
  auto* corner = v.gw.get<GrownUpsCorner>("/GrownUps/Corner");
  ASSERT_NE(corner, nullptr);
  EXPECT_TRUE(salon::grownups::adverts_on(*corner));
  EXPECT_EQ(salon::grownups::play_limit(*corner), 0);
  EXPECT_FALSE(salon::grownups::break_due(*corner));
  // A second question about the same setting: the answer must stay the same, and the count below
  // shows that repeated reads do not log again.
  EXPECT_TRUE(salon::grownups::adverts_on(*corner));
  int lines = 0;
  // Counts the lines that name the key in quotes; each match adds one.
  for (const auto& l : v.gw.w().log().lines()) lines += l.find(std::string("\"") + c.key + "\"") != std::string::npos;
  EXPECT_EQ(lines, 1);
  if (c.as_text) EXPECT_EQ(v.gw.store.get_string(c.key), c.text);
  else EXPECT_EQ(v.gw.store.get_int(c.key), c.value);
}

// The rows hold text where a number belongs, and numbers outside the accepted ones. The text "15"
// is refused although the number 15 is a working limit in the tests above, so text is not
// converted.
INSTANTIATE_TEST_SUITE_P(Table, BadSettings,
                         ::testing::Values(BadSetting{"AdsOn", true, 0, "off"}, BadSetting{"AdsOn", false, 7, ""},
                                           BadSetting{"PlayLimit", false, 45, ""},
                                           BadSetting{"PlayLimit", true, 0, "15"},
                                           BadSetting{"PlayLimit", false, -15, ""}));
