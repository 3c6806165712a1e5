// The grown-ups' settings, the play-time count, the corner and the break screen.
#include "game/shell/grown_ups.h"

#include "engine/ui/canvas.h"

#include <date/date.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/audio/cues.h"
#include "game/audio/sound_manager.h"
#include "game/audio/sound_settings.h"
#include "game/shell/game_manager.h"
#include "game/shell/selection_scene.h"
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
  const std::string text = store.get_string(key.name);
  const int v = store.get_int(key.name);
  std::string why;
  if (!text.empty()) why = fmt::format("holds the text \"{}\"", text);
  else if (!valid(v)) why = fmt::format("holds {}, out of range", v);
  if (why.empty()) return v;
  const std::string line =
      fmt::format("Grown-ups' setting \"{}\" {}; using {} until it is set again", key.name, why, key.fallback);
  eng::Log& log = asker.world().log();
  if (!log.contains(line)) log.warn(line);
  return key.fallback;
}

bool valid_switch(int v) { return v == 0 || v == 1; }
bool valid_limit(int v) { return std::find(std::begin(kLimits), std::end(kLimits), v) != std::end(kLimits); }
bool valid_seconds(int v) { return v >= 0 && v <= 24 * 3600; }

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
  if (const auto* pt = asker.world().single<PlayTime>()) seconds += static_cast<int>(pt->pending);
  return seconds;
}

bool is_play_scene(std::string_view scene) {
  return scene == scene::SpaScene || scene == scene::MenSpaScene || scene == scene::MakeUpScene ||
         scene == scene::DressingScene || scene == scene::MenDressingScene || scene == scene::NailArtScene ||
         scene == "PhotoScene";
}

bool break_due(const eng::Component& asker) {
  const int limit = play_limit(asker);
  return limit > 0 && played_today(asker) >= limit * 60;
}

std::vector<std::pair<std::string, int>> played_days(const eng::Component& asker) {
  std::vector<std::pair<std::string, int>> days;
  eng::ProgressStore& store = *asker.services().store;
  const std::string day = keys::read(store, keys::PlayedDay);
  const std::string today = local_date(asker);
  days.emplace_back(today, played_today(asker));
  if (!day.empty() && day < today) days.emplace_back(day, setting(asker, keys::PlayedToday, valid_seconds));
  std::istringstream week(keys::read(store, keys::PlayedWeek));
  for (std::string entry; std::getline(week, entry, ';');) {
    const auto eq = entry.find('=');
    if (eq == std::string::npos || eq != 10) continue;
    int secs = 0;
    try {
      secs = std::stoi(entry.substr(eq + 1));
    } catch (...) {
      continue;
    }
    days.emplace_back(entry.substr(0, eq), std::max(0, secs));
  }
  std::sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  days.erase(std::unique(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
             days.end());
  if (days.size() > 8) days.resize(8);  // today and the seven days before
  return days;
}

}  // namespace grownups

// ---- PlayTime -------------------------------------------------------------------------------

void PlayTime::on_awake() { world().claim_single(*this); }

void PlayTime::on_update() {
  const std::string& now = world().active_scene_name();
  if (now != scene_) {
    flush();  // a scene change stores what the scene counted
    scene_ = now;
  }
  if (!world().focused() || !grownups::is_play_scene(now)) return;
  pending += std::min(static_cast<float>(world().delta_time()), grownups::kLongestCountedFrame);
  if (pending >= flushSeconds) flush();
}

void PlayTime::flush() {
  // Whole seconds only; the part second waits for the next flush.
  const float whole = std::floor(pending);
  if (whole < 1) return;
  pending = std::max(0.0f, pending - whole);
  eng::ProgressStore& store = *services().store;
  const std::string today = grownups::local_date(*this);
  std::string day = keys::read(store, keys::PlayedDay);
  int seconds = keys::read(store, keys::PlayedToday);
  if (seconds < 0 || seconds > 24 * 3600 || !store.get_string(keys::PlayedToday.name).empty()) seconds = 0;
  eng::StoreTransaction tx(store);
  if (!day.empty() && today > day) {
    // A new local day: yesterday's count joins the week, which keeps its last seven days.
    std::vector<std::pair<std::string, int>> week;
    std::istringstream in(keys::read(store, keys::PlayedWeek));
    for (std::string entry; std::getline(in, entry, ';');)
      if (entry.size() > 11 && entry[10] == '=') week.emplace_back(entry.substr(0, 10), std::atoi(entry.c_str() + 11));
    week.emplace_back(day, seconds);
    std::sort(week.begin(), week.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (week.size() > 7) week.resize(7);
    std::string text;
    for (const auto& [d, s] : week) text += (text.empty() ? "" : ";") + d + "=" + std::to_string(s);
    keys::write(store, keys::PlayedWeek, text);
    seconds = 0;
    day = today;
  }
  if (day.empty()) day = today;
  keys::write(store, keys::PlayedDay, day);
  keys::write(store, keys::PlayedToday, seconds + static_cast<int>(whole));
  if (!tx.commit()) world().log().warn("PlayTime: the play time could not be stored");
}

void PlayTime::reflect(eng::TypeBuilder<PlayTime>& t) {
  t.instance("instance").field("flushSeconds", &PlayTime::flushSeconds).state("pending", &PlayTime::pending);
}

// ---- GrownUpsCorner -------------------------------------------------------------------------

namespace {
void set_text(const eng::Ref<eng::Node>& n, std::string s) {
  if (eng::Node* node = n.get())
    if (auto* t = node->get_component<eng::Text>()) t->set_text(std::move(s));
}
void set_sprite(const eng::Ref<eng::Node>& n, const std::vector<eng::Sprite>& sprites, bool on) {
  const size_t i = on ? 1 : 0;
  if (eng::Node* node = n.get())
    if (auto* img = node->get_component<eng::Image>(); img && i < sprites.size()) img->set_sprite(sprites[i]);
}
// Runs `then` once the gate is passed; without a gate nothing runs (logged).
void through_gate(eng::Component& asker, std::function<void()> then) {
  ParentalGate* gate = asker.world().single<ParentalGate>();
  if (!gate) {
    asker.world().log().warn("Grown-ups' corner: no parental gate in this game; staying closed");
    return;
  }
  gate->open(std::move(then));
}
std::string minutes(int seconds) {
  const int m = seconds / 60;
  return m == 1 ? "1 minute" : fmt::format("{} minutes", m);
}
}  // namespace

std::string GrownUpsCorner::keeps_statement(std::string_view version) {
  return fmt::format(
      "What this game keeps: the progress in the game (coins, unlocked items, played scenes and "
      "choices), the settings (sound, music, adverts, play limit), the minutes played on each of "
      "the last seven days, and the pictures taken in the game. It keeps them on this device only, "
      "in the game's data folder and in its album in the picture gallery. There are no accounts, "
      "and nothing is sent anywhere. Version {}.",
      version);
}

void GrownUpsCorner::OpenCorner() {
  play_cue(*this, cue::Click, false);
  eng::Ref<GrownUpsCorner> self(this);
  through_gate(*this, [self] {
    if (GrownUpsCorner* c = self.get()) {
      if (eng::Canvas* cv = eng::canvas_of(c->node()); cv && !c->raised_) {
        c->closed_sort_order_ = cv->sort_order;
        cv->sort_order = std::max(cv->sort_order, kOpenSortOrder);
        c->raised_ = true;
      }
      c->node().set_active(true);
      c->Refresh();
    }
  });
}

void GrownUpsCorner::CloseCorner() {
  play_cue(*this, cue::Click, false);
  show(DeleteConfirm, false);
  node().set_active(false);
  if (eng::Canvas* cv = eng::canvas_of(node()); cv && raised_) cv->sort_order = closed_sort_order_;
  raised_ = false;
}

void GrownUpsCorner::AdsOnOff() {
  play_cue(*this, cue::Click, false);
  const bool on = !grownups::adverts_on(*this);
  keys::write(*services().store, keys::AdsOn, on ? 1 : 0);
  world().log().info(fmt::format("Adverts and videos {}", on ? "on" : "off"));
  Refresh();
}

void GrownUpsCorner::SetPlayLimit(int minutes) {
  play_cue(*this, cue::Click, false);
  if (std::find(std::begin(grownups::kLimits), std::end(grownups::kLimits), minutes) == std::end(grownups::kLimits)) {
    world().log().warn(fmt::format("Grown-ups' corner: {} is not a play limit", minutes));
    return;
  }
  keys::write(*services().store, keys::PlayLimit, minutes);
  world().log().info(minutes ? fmt::format("Play limit {} minutes a day", minutes) : std::string("Play limit off"));
  Refresh();
}

void GrownUpsCorner::SoundOnOff() {
  auto menus = world().find_all<SounOnOff>();
  if (!menus.empty()) {
    menus.front()->SoundOnOff();
  } else {
    eng::ProgressStore& store = *services().store;
    const bool on = keys::read(store, keys::Sound) == keys::kSwitchOn;
    keys::write(store, keys::Sound, on ? keys::kSwitchOff : keys::kSwitchOn);
  }
  Refresh();
}

void GrownUpsCorner::MusicOnOff() {
  auto menus = world().find_all<SounOnOff>();
  if (!menus.empty()) {
    menus.front()->MusicOnOff();
  } else {
    eng::ProgressStore& store = *services().store;
    const bool on = keys::read(store, keys::Music) == keys::kSwitchOn;
    keys::write(store, keys::Music, on ? keys::kSwitchOff : keys::kSwitchOn);
    if (SoundManager* sm = world().single<SoundManager>()) sm->BGSound();
  }
  Refresh();
}

void GrownUpsCorner::NewDay() {
  play_cue(*this, cue::Click, false);
  eng::Ref<GrownUpsCorner> self(this);
  through_gate(*this, [self] {
    if (GrownUpsCorner* c = self.get()) {
      // The same new day as the path's last station: the visits start again, and the path on
      // the menu shows it at once.
      std::vector<GotoScene*> flows = c->world().find_all<GotoScene>();
      if (!flows.empty()) flows.front()->ResetPlayerPref();
      else c->world().log().warn("Grown-ups' corner: no scene flow to start the visits again");
      for (SelectionScene* path : c->world().find_all<SelectionScene>()) path->Refresh();
      c->onNewDay.invoke(c->world());
      c->world().log().info("Grown-ups' corner: a new day");
      c->Refresh();
    }
  });
}

void GrownUpsCorner::AskDeletePictures() {
  play_cue(*this, cue::Click, false);
  eng::Ref<GrownUpsCorner> self(this);
  through_gate(*this, [self] {
    if (GrownUpsCorner* c = self.get()) {
      set_text(c->DeleteResult, "");
      show(c->DeleteConfirm, true);
    }
  });
}

void GrownUpsCorner::DeletePictures() {
  play_cue(*this, cue::Click, false);
  show(DeleteConfirm, false);
  const int removed = services().gallery->delete_album(albumName);
  if (removed < 0) {
    set_text(DeleteResult, "The pictures could not be deleted.");
    world().log().warn(fmt::format("Grown-ups' corner: the pictures of \"{}\" could not be deleted", albumName));
  } else {
    set_text(DeleteResult, removed == 1 ? "1 picture deleted." : fmt::format("{} pictures deleted.", removed));
    world().log().info(fmt::format("Grown-ups' corner: {} pictures deleted", removed));
  }
}

void GrownUpsCorner::CancelDelete() {
  play_cue(*this, cue::Click, false);
  show(DeleteConfirm, false);
}

void GrownUpsCorner::Refresh() {
  eng::ProgressStore& store = *services().store;
  set_sprite(AdsSwitch, AdsSprites, grownups::adverts_on(*this));
  const int limit = grownups::play_limit(*this);
  for (size_t i = 0; i < LimitButtons.size() && i < LimitValues.size(); ++i)
    set_sprite(LimitButtons[i], LimitSprites, LimitValues[i] == limit);
  set_sprite(SoundSwitch, SoundSprites, keys::read(store, keys::Sound) == keys::kSwitchOn);
  set_sprite(MusicSwitch, MusicSprites, keys::read(store, keys::Music) == keys::kSwitchOn);

  const auto days = grownups::played_days(*this);
  set_text(TodayText, "Played today: " + minutes(days.empty() ? 0 : days.front().second) +
                          (limit ? fmt::format(" of {}", limit) : std::string()));
  std::string week;
  for (size_t i = 1; i < days.size(); ++i) week += (week.empty() ? "" : "\n") + days[i].first + "   " + minutes(days[i].second);
  set_text(WeekText, week.empty() ? std::string("No play on the days before.") : week);

  // The wheel's chances, read from the wheel of this screen through its registered fields.
  std::string chances;
  for (eng::Component* c : world().find_all<eng::Component>()) {
    if (c->type_name() != "PickerWheel") continue;
    const eng::TypeInfo* info = world().registry().find("PickerWheel");
    const eng::FieldInfo* f = info ? info->find_field("wheelPieces") : nullptr;
    if (!f) break;
    const eng::Value v = f->get(*c);
    const auto* list = std::get_if<eng::ValueList>(&v.v);
    if (!list) break;
    double total = 0;
    for (const eng::Value& p : *list)
      if (const auto* rec = std::get_if<eng::ValueRecord>(&p.v))
        if (const eng::Value* ch = rec->find("Chance"))
          if (const auto* x = std::get_if<float>(&ch->v)) total += std::max(0.0f, *x);
    for (const eng::Value& p : *list) {
      const auto* rec = std::get_if<eng::ValueRecord>(&p.v);
      if (!rec || total <= 0) continue;
      const eng::Value* label = rec->find("Label");
      const eng::Value* amount = rec->find("Amount");
      const eng::Value* ch = rec->find("Chance");
      const float chance = ch ? std::max(0.0f, std::get_if<float>(&ch->v) ? *std::get_if<float>(&ch->v) : 0.0f) : 0;
      chances += fmt::format("{}{} {}: {:.0f} %", chances.empty() ? "" : "\n", amount ? amount->to_string() : "",
                             label ? label->to_string() : "", 100.0 * chance / total);
    }
    break;
  }
  set_text(ChancesText, chances.empty() ? std::string("The prize wheel is not on this screen.")
                                        : "Prize wheel chances:\n" + chances);
  set_text(KeepsText, keeps_statement(world().config().version));
}

void GrownUpsCorner::reflect(eng::TypeBuilder<GrownUpsCorner>& t) {
  t.field("AdsSwitch", &GrownUpsCorner::AdsSwitch)
      .field("AdsSprites", &GrownUpsCorner::AdsSprites)
      .field("LimitButtons", &GrownUpsCorner::LimitButtons)
      .field("LimitValues", &GrownUpsCorner::LimitValues)
      .field("LimitSprites", &GrownUpsCorner::LimitSprites)
      .field("SoundSwitch", &GrownUpsCorner::SoundSwitch)
      .field("SoundSprites", &GrownUpsCorner::SoundSprites)
      .field("MusicSwitch", &GrownUpsCorner::MusicSwitch)
      .field("MusicSprites", &GrownUpsCorner::MusicSprites)
      .field("TodayText", &GrownUpsCorner::TodayText)
      .field("WeekText", &GrownUpsCorner::WeekText)
      .field("ChancesText", &GrownUpsCorner::ChancesText)
      .field("KeepsText", &GrownUpsCorner::KeepsText)
      .field("DeleteConfirm", &GrownUpsCorner::DeleteConfirm)
      .field("DeleteResult", &GrownUpsCorner::DeleteResult)
      .field("albumName", &GrownUpsCorner::albumName)
      .field("onNewDay", &GrownUpsCorner::onNewDay)
      .method("OpenCorner", &GrownUpsCorner::OpenCorner)
      .method("CloseCorner", &GrownUpsCorner::CloseCorner)
      .method("AdsOnOff", &GrownUpsCorner::AdsOnOff)
      .method("SetPlayLimit", &GrownUpsCorner::SetPlayLimit)
      .method("SoundOnOff", &GrownUpsCorner::SoundOnOff)
      .method("MusicOnOff", &GrownUpsCorner::MusicOnOff)
      .method("NewDay", &GrownUpsCorner::NewDay)
      .method("AskDeletePictures", &GrownUpsCorner::AskDeletePictures)
      .method("DeletePictures", &GrownUpsCorner::DeletePictures)
      .method("CancelDelete", &GrownUpsCorner::CancelDelete);
}

// ---- BreakTime ------------------------------------------------------------------------------

void BreakTime::on_start() {
  set_text(Message, "Time for a break");
  OpenGate();
}

void BreakTime::OpenGate() {
  ParentalGate* gate = world().single<ParentalGate>();
  if (!gate || gate->isOpen) return;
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
  if (was_locked_ && !locked) OpenGate();
  was_locked_ = locked;
  if (world().time() < next_check_) return;
  next_check_ = world().time() + 1;
  if (!grownups::break_due(*this)) {
    // A new local day (or a grown-up lifted the limit elsewhere): play may go on.
    leaving_ = true;
    if (gate && gate->isOpen) gate->Close();
    world().log().info("Break screen: the break is over");
    world().load_scene(scene::MainMenu);
  }
}

void BreakTime::reflect(eng::TypeBuilder<BreakTime>& t) {
  t.field("Message", &BreakTime::Message).method("OpenGate", &BreakTime::OpenGate);
}

}  // namespace salon
