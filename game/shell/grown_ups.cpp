// The grown-ups' settings, the play-time count, the corner and the break screen.
#include "game/shell/grown_ups.h"

#include <date/date.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/ui/text.h"
#include "game/shell/game_manager.h"
#include "game/shell/parental_gate.h"
#include "game/shell/scene_refs.h"

namespace salon {

namespace grownups {

namespace {

// A setting's value, or its fallback with one log line when what is stored is not a number
// (a text) or out of range. The stored value is not touched.
int setting(const eng::Component& asker, keys::IntKey key, bool (*valid)(int)) {
  eng::ProgressStore& store = *asker.services().store;
  if (!store.has(key.name)) return key.fallback;
  // A text found under an integer key means the key holds the wrong type, so it is reported before
  // the number is looked at.
  const std::string text = store.get_string(key.name);
  const int v = store.get_int(key.name);
  std::string why;
  if (!text.empty()) why = fmt::format("holds the text \"{}\"", text);
  else if (!valid(v)) why = fmt::format("holds {}, out of range", v);
  if (why.empty()) return v;
  const std::string line =
      fmt::format("Grown-ups' setting \"{}\" {}; using {} until it is set again", key.name, why, key.fallback);
  eng::Log& log = asker.world().log();
  // Settings are asked for again and again, by the break screen every second for one, so a line
  // already logged is not repeated. The value is part of the line, so a different bad value is
  // logged anew.
  if (!log.contains(line)) log.warn(line);
  return key.fallback;
}

bool valid_switch(int v) { return v == 0 || v == 1; }
// Only listed limits count: a stored 20 is refused, and play_limit then gives its fallback 0, no
// limit.
bool valid_limit(int v) { return std::find(std::begin(kLimits), std::end(kLimits), v) != std::end(kLimits); }
// A day has 86400 seconds, so a larger count cannot be one day's play.
bool valid_seconds(int v) { return v >= 0 && v <= 24 * 3600; }

// Year first and zero-padded to ten characters, so comparing two of these texts as strings also
// orders the dates. The day comparisons in played_today, played_days and flush rely on that.
std::string date_text(eng::SysSeconds local) {
  return date::format("%F", std::chrono::floor<date::days>(local));
}

}  // namespace

bool adverts_on(const eng::Component& asker) { return setting(asker, keys::AdsOn, valid_switch) != 0; }

int play_limit(const eng::Component& asker) { return setting(asker, keys::PlayLimit, valid_limit); }

std::string local_date(const eng::Component& asker) { return date_text(asker.services().clock->local_now()); }

int played_today(const eng::Component& asker) {
  const std::string day = keys::read(*asker.services().store, keys::PlayedDay);
  const std::string today = local_date(asker);
  int seconds = 0;
  // No day stored yet counts as today; a stored day later than today is a clock set back, and
  // that day's count still holds. Only an earlier day is over.
  if (day.empty() || day >= today) seconds = setting(asker, keys::PlayedToday, valid_seconds);
  // Adds the whole seconds PlayTime still holds, so the limit does not lag behind the flushes: 100
  // stored and 3.7 pending give 103.
  if (const auto* pt = asker.world().single<PlayTime>()) seconds += static_cast<int>(pt->pending);
  return seconds;
}

// The photo scene counts as play time here although it is not among the scenes a progress reset
// clears.
bool is_play_scene(std::string_view scene) {
  return scene == scene::SpaScene || scene == scene::MenSpaScene || scene == scene::MakeUpScene ||
         scene == scene::DressingScene || scene == scene::MenDressingScene || scene == scene::NailArtScene ||
         scene == "PhotoScene";
}

bool break_due(const eng::Component& asker) {
  const int limit = play_limit(asker);
  // The limit is in minutes and the count in seconds, so 15 is reached at 900. The test for 0 must
  // come first, or "no limit" would be due at once.
  return limit > 0 && played_today(asker) >= limit * 60;
}

std::vector<std::pair<std::string, int>> played_days(const eng::Component& asker) {
  std::vector<std::pair<std::string, int>> days;
  eng::ProgressStore& store = *asker.services().store;
  const std::string day = keys::read(store, keys::PlayedDay);
  const std::string today = local_date(asker);
  days.emplace_back(today, played_today(asker));
  // When the date has changed but flush has not run since, the stored count still belongs to the
  // earlier day and is not in the week text yet, so it is added from here.
  if (!day.empty() && day < today) days.emplace_back(day, setting(asker, keys::PlayedToday, valid_seconds));
  std::istringstream week(keys::read(store, keys::PlayedWeek));
  for (std::string entry; std::getline(week, entry, ';');) {
    const auto eq = entry.find('=');
    // The date takes ten characters, so the equals sign must be at index 10, as in
    // "yyyy-MM-dd=900". Anything else is skipped.
    if (eq == std::string::npos || eq != 10) continue;
    int secs = 0;
    // stoi throws on text without a leading number and on overflow; only that entry is lost, not
    // the rest of the week.
    try {
      secs = std::stoi(entry.substr(eq + 1));
    } catch (...) {
      continue;
    }
    days.emplace_back(entry.substr(0, eq), std::max(0, secs));
  }
  std::sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // unique drops only neighbouring equals, so it needs the sort before it to leave one entry per
  // date.
  days.erase(std::unique(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
             days.end());
  if (days.size() > 8) days.resize(8);  // today and the seven days before
  return days;
}

}  // namespace grownups

// ---- PlayTime -------------------------------------------------------------------------------

void PlayTime::on_awake() { world().claim_single(*this); }

// Compares scenes before testing focus, so a change of scene is stored even while the game is
// unfocused or the new scene is not a play scene.
void PlayTime::on_update() {
  const std::string& now = world().active_scene_name();
  if (now != scene_) {
    flush();  // a scene change stores what the scene counted
    scene_ = now;
  }
  if (!world().focused() || !grownups::is_play_scene(now)) return;
  // The cap keeps a stall from counting as play: a frame of 3 seconds adds only 0.25.
  pending += std::min(static_cast<float>(world().delta_time()), grownups::kLongestCountedFrame);
  if (pending >= flushSeconds) flush();
}

void PlayTime::flush() {
  // Whole seconds only; the part second waits for the next flush.
  const float whole = std::floor(pending);
  // Less than a second leaves the store untouched. With 5.3 pending, 5 are stored and 0.3 stays.
  if (whole < 1) return;
  pending = std::max(0.0f, pending - whole);
  eng::ProgressStore& store = *services().store;
  const std::string today = grownups::local_date(*this);
  std::string day = keys::read(store, keys::PlayedDay);
  int seconds = keys::read(store, keys::PlayedToday);
  // Applies the same tests as the reading side, a text or a number outside one day, but restarts
  // from 0 without a log line.
  if (seconds < 0 || seconds > 24 * 3600 || !store.get_string(keys::PlayedToday.name).empty()) seconds = 0;
  // The day, its count and the week belong together, so they are written in one transaction; a
  // count under the wrong date would be charged to another day.
  eng::StoreTransaction tx(store);
  if (!day.empty() && today > day) {
    // A new local day: yesterday's count joins the week, which keeps its last seven days.
    std::vector<std::pair<std::string, int>> week;
    std::istringstream in(keys::read(store, keys::PlayedWeek));
    // Longer than 11 means ten characters of date, the equals sign and at least one character of
    // number, which starts at index 11.
    for (std::string entry; std::getline(in, entry, ';');)
      if (entry.size() > 11 && entry[10] == '=') week.emplace_back(entry.substr(0, 10), std::atoi(entry.c_str() + 11));
    week.emplace_back(day, seconds);
    std::sort(week.begin(), week.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Newest first after the sort, so cutting at seven drops the oldest day.
    if (week.size() > 7) week.resize(7);
    std::string text;
    for (const auto& [d, s] : week) text += (text.empty() ? "" : ";") + d + "=" + std::to_string(s);
    keys::write(store, keys::PlayedWeek, text);
    seconds = 0;
    day = today;
  }
  // On the first flush ever no day is stored, so counting starts on today's date.
  if (day.empty()) day = today;
  keys::write(store, keys::PlayedDay, day);
  keys::write(store, keys::PlayedToday, seconds + static_cast<int>(whole));
  if (!tx.commit()) world().log().warn("PlayTime: the play time could not be stored");
}

void PlayTime::reflect(eng::TypeBuilder<PlayTime>& t) {
  t.instance("instance").field("flushSeconds", &PlayTime::flushSeconds).state("pending", &PlayTime::pending);
}

namespace {
void set_text(const eng::Ref<eng::Node>& n, std::string s) {
  // An unset reference or a node without a Text is passed over quietly.
  if (eng::Node* node = n.get())
    if (auto* t = node->get_component<eng::Text>()) t->set_text(std::move(s));
}
}  // namespace

// ---- AdvertsOffText -------------------------------------------------------------------------

void AdvertsOffText::on_enable() {
  if (offText.empty() || grownups::adverts_on(*this)) return;
  if (auto* t = node().get_component<eng::Text>()) t->set_text(offText);
}

void AdvertsOffText::reflect(eng::TypeBuilder<AdvertsOffText>& t) { t.field("offText", &AdvertsOffText::offText); }

// ---- BreakTime ------------------------------------------------------------------------------

void BreakTime::on_start() {
  set_text(Message, "Time for a break");
  OpenGate();
}

void BreakTime::OpenGate() {
  ParentalGate* gate = world().single<ParentalGate>();
  // Safe to call repeatedly: an open gate is left as it is, and the gate itself refuses to open
  // while locked.
  if (!gate || gate->isOpen) return;
  // The gate keeps the callback, which could outlast this component, so it holds a Ref that is
  // checked when the callback runs. leaving_ then allows one scene load only.
  eng::Ref<BreakTime> self(this);
  gate->open([self] {
    if (BreakTime* b = self.get(); b && !b->leaving_) {
      b->leaving_ = true;
      b->world().log().info("Break screen: a grown-up let the game go on");
      b->world().load_scene(scene::MainMenu);
    }
  });
}

void BreakTime::on_update() {
  if (leaving_) return;
  ParentalGate* gate = world().single<ParentalGate>();
  // After a wrong answer the gate comes back when its lock ends.
  const bool locked = gate && gate->locked();
  // True only in the frame where the lock ends, so the gate is reopened once. Closing it without
  // an answer sets no lock, so after that only the padlock brings it back.
  if (was_locked_ && !locked) OpenGate();
  was_locked_ = locked;
  if (world().time() < next_check_) return;
  // The check reads the store and the clock, so it runs once per second of world time instead of
  // each frame.
  next_check_ = world().time() + 1;
  if (!grownups::break_due(*this)) {
    // A new local day (or a grown-up lifted the limit elsewhere): play may go on.
    leaving_ = true;
    // Close drops the gate's callbacks, so the answer can no longer trigger its own way to the
    // menu.
    if (gate && gate->isOpen) gate->Close();
    world().log().info("Break screen: the break is over");
    world().load_scene(scene::MainMenu);
  }
}

void BreakTime::reflect(eng::TypeBuilder<BreakTime>& t) {
  t.field("Message", &BreakTime::Message).method("OpenGate", &BreakTime::OpenGate);
}

}  // namespace salon
