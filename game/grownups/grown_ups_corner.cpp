// The grown-ups' corner.
#include "game/grownups/grown_ups_corner.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/audio/sound_manager.h"
#include "game/audio/sound_settings.h"
#include "game/shell/cues.h"
#include "game/shell/game_manager.h"
#include "game/shell/grown_ups.h"
#include "game/shell/keys.h"
#include "game/shell/parental_gate.h"
#include "game/shell/scene_refs.h"
#include "game/shell/selection_scene.h"

namespace salon {

// ---- GrownUpsCorner -------------------------------------------------------------------------

namespace {
// An empty reference or a node without a Text is passed over, so a scene may leave out any of the
// corner's texts.
void set_text(const eng::Ref<eng::Node>& n, std::string s) {
  if (eng::Node* node = n.get())
    if (auto* t = node->get_component<eng::Text>()) t->set_text(std::move(s));
}
// Index 0 is the off picture and 1 the on picture. A list too short for the index leaves the image
// as it is.
void set_sprite(const eng::Ref<eng::Node>& n, const std::vector<eng::Sprite>& sprites, bool on) {
  const size_t i = on ? 1 : 0;
  if (eng::Node* node = n.get())
    if (auto* img = node->get_component<eng::Image>(); img && i < sprites.size()) img->set_sprite(sprites[i]);
}
// Runs `then` once the gate is passed; without a gate nothing runs (logged).
void through_gate(eng::Component& asker, std::function<void()> then) {
  // The action is handed to the gate and may run later, after the asker has gone. Callers
  // therefore capture a Ref and test it inside the action instead of capturing this.
  ParentalGate* gate = asker.world().single<ParentalGate>();
  if (!gate) {
    asker.world().log().warn("Grown-ups' corner: no parental gate in this game; staying closed");
    return;
  }
  gate->open(std::move(then));
}
// Rounds down to whole minutes: 59 seconds read "0 minutes", and 60 to 119 read "1 minute".
std::string minutes(int seconds) {
  const int m = seconds / 60;
  return m == 1 ? "1 minute" : fmt::format("{} minutes", m);
}
}  // namespace

// The wording is fixed text and only the version is filled in. Nothing derives it from the store,
// so a change to what the game saves has to be made here by hand as well.
std::string GrownUpsCorner::keeps_statement(std::string_view version) {
  return fmt::format(
      "What this game keeps: the progress in the game (coins, unlocked items, played scenes and "
      "choices), the settings (sound, music, adverts, play limit), the minutes played on each of "
      "the last seven days, and the pictures taken in the game. It keeps them on this device only, "
      "in the game's data folder and in its album in the picture gallery. There are no accounts, "
      "and nothing is sent anywhere. Version {}.",
      version);
}

// Runs while the popup's own node is still inactive, so the call has to come from a button
// elsewhere. Activating the node leads to on_enable; the Refresh after it also covers a corner
// that was already open.
void GrownUpsCorner::OpenCorner() {
  play_cue(*this, cue::Click, false);
  eng::Ref<GrownUpsCorner> self(this);
  through_gate(*this, [self] {
    if (GrownUpsCorner* c = self.get()) {
      c->node().set_active(true);
      c->Refresh();
    }
  });
}

void GrownUpsCorner::CloseCorner() {
  play_cue(*this, cue::Click, false);
  // The confirmation is closed too. Left active, it would be showing at the next opening, and its
  // delete button would work without the gate that AskDeletePictures goes through.
  show(DeleteConfirm, false);
  node().set_active(false);
}

void GrownUpsCorner::on_enable() {
  // raised_ makes sure that the canvas's own order is saved just once per opening; a second pass
  // would save the raised order as the one to give back. The order is only ever lifted: 100
  // becomes 120, while 130 stays 130.
  if (eng::Canvas* cv = eng::canvas_of(node()); cv && !raised_) {
    closed_sort_order_ = cv->sort_order;
    cv->sort_order = std::max(cv->sort_order, kOpenSortOrder);
    raised_ = true;
  }
  Refresh();
}

void GrownUpsCorner::on_disable() {
  if (eng::Canvas* cv = eng::canvas_of(node()); cv && raised_) cv->sort_order = closed_sort_order_;
  // Reset even when no canvas is found, so that the next opening saves and raises the order
  // afresh.
  raised_ = false;
}

// Flips the setting as grownups::adverts_on reports it, then lets Refresh redraw the switch from
// what was stored.
void GrownUpsCorner::AdsOnOff() {
  play_cue(*this, cue::Click, false);
  const bool on = !grownups::adverts_on(*this);
  keys::write(*services().store, keys::AdsOn, on ? 1 : 0);
  world().log().info(fmt::format("Adverts and videos {}", on ? "on" : "off"));
  Refresh();
}

// Only values in grownups::kLimits are stored, and 0 turns the limit off. A button whose entry in
// LimitValues is not among them plays its click and logs a warning, but changes nothing.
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

// When the scene has a SounOnOff, the switch is left to it, so the change goes through one place.
// Otherwise the stored value is flipped here; anything other than kSwitchOn counts as off and
// becomes on.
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

// Works like SoundOnOff, with one step more when there is no menu switch to do it.
void GrownUpsCorner::MusicOnOff() {
  auto menus = world().find_all<SounOnOff>();
  if (!menus.empty()) {
    menus.front()->MusicOnOff();
  } else {
    eng::ProgressStore& store = *services().store;
    const bool on = keys::read(store, keys::Music) == keys::kSwitchOn;
    keys::write(store, keys::Music, on ? keys::kSwitchOff : keys::kSwitchOn);
    // Called after the write, so that the sound manager acts on the new setting and not the old
    // one.
    if (SoundManager* sm = world().single<SoundManager>()) sm->BGSound();
  }
  Refresh();
}

// The order inside the gate matters: the visits are reset first, then each path is redrawn from
// the store, and only then do the onNewDay handlers run, which find both already done.
void GrownUpsCorner::NewDay() {
  play_cue(*this, cue::Click, false);
  eng::Ref<GrownUpsCorner> self(this);
  through_gate(*this, [self] {
    if (GrownUpsCorner* c = self.get()) {
      // The same new day as the path's last station: the visits start again, and the path on
      // the menu shows it at once.
      std::vector<GotoScene*> flows = c->world().find_all<GotoScene>();
      // Only the first scene flow is asked to reset. Without one a warning is logged, and the
      // redraw and onNewDay still take place.
      if (!flows.empty()) flows.front()->ResetPlayerPref();
      else c->world().log().warn("Grown-ups' corner: no scene flow to start the visits again");
      for (SelectionScene* path : c->world().find_all<SelectionScene>()) path->Refresh();
      c->onNewDay.invoke(c->world());
      c->world().log().info("Grown-ups' corner: a new day");
      c->Refresh();
    }
  });
}

// This is the gated half of the deletion. It only opens the confirmation, and DeletePictures does
// the work without asking the gate again.
void GrownUpsCorner::AskDeletePictures() {
  play_cue(*this, cue::Click, false);
  eng::Ref<GrownUpsCorner> self(this);
  through_gate(*this, [self] {
    if (GrownUpsCorner* c = self.get()) {
      // Clears the message of an earlier deletion, which would otherwise stand beside the new
      // question.
      set_text(c->DeleteResult, "");
      show(c->DeleteConfirm, true);
    }
  });
}

// Must be reached through the confirmation that AskDeletePictures opens, as it deletes the album
// at once.
void GrownUpsCorner::DeletePictures() {
  play_cue(*this, cue::Click, false);
  show(DeleteConfirm, false);
  const int removed = services().gallery->delete_album(albumName);
  // A negative count means failure, while 0 is a success with nothing to delete and reads "0
  // pictures deleted."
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

// Redraws the whole corner from the stored settings and keeps no copy of its own. The methods that
// change a setting call it after their write, so the switches show what was really stored.
void GrownUpsCorner::Refresh() {
  eng::ProgressStore& store = *services().store;
  set_sprite(AdsSwitch, AdsSprites, grownups::adverts_on(*this));
  const int limit = grownups::play_limit(*this);
  // Buttons and values are paired by index, and the shorter list sets the end. With a limit of 30
  // and the values 0, 15, 30 and 60, the third button gets the chosen picture.
  for (size_t i = 0; i < LimitButtons.size() && i < LimitValues.size(); ++i)
    set_sprite(LimitButtons[i], LimitSprites, LimitValues[i] == limit);
  set_sprite(SoundSwitch, SoundSprites, keys::read(store, keys::Sound) == keys::kSwitchOn);
  set_sprite(MusicSwitch, MusicSprites, keys::read(store, keys::Music) == keys::kSwitchOn);

  // The first entry is taken as today and the rest as the days before. With 750 seconds played and
  // a limit of 30, the text is "Played today: 12 minutes of 30"; without a limit the last part is
  // left out.
  const auto days = grownups::played_days(*this);
  set_text(TodayText, "Played today: " + minutes(days.empty() ? 0 : days.front().second) +
                          (limit ? fmt::format(" of {}", limit) : std::string()));
  std::string week;
  for (size_t i = 1; i < days.size(); ++i) week += (week.empty() ? "" : "\n") + days[i].first + "   " + minutes(days[i].second);
  set_text(WeekText, week.empty() ? std::string("No play on the days before.") : week);

  // The wheel's chances, read from the wheel of this screen through its registered fields.
  std::string chances;
  // The wheel is looked up by its type name and read through the registry, so this file needs no
  // header of it. The names "PickerWheel" and "wheelPieces" must match the registered ones. The
  // search ends at the first wheel.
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
    // A second pass, since a share can only be worked out once the total is known. A total of 0
    // writes no line, which also keeps the division below from dividing by zero.
    for (const eng::Value& p : *list) {
      const auto* rec = std::get_if<eng::ValueRecord>(&p.v);
      if (!rec || total <= 0) continue;
      const eng::Value* label = rec->find("Label");
      const eng::Value* amount = rec->find("Amount");
      const eng::Value* ch = rec->find("Chance");
      const float chance = ch ? std::max(0.0f, std::get_if<float>(&ch->v) ? *std::get_if<float>(&ch->v) : 0.0f) : 0;
      // As the wheel's own odds card says them: "50 coins", "1 free spin".
      const std::string a = amount ? amount->to_string() : "";
      const std::string l = label ? label->to_string() : "";
      const std::string prize = l == "Coin"   ? a + " coins"
                                : l == "Spin" ? a + (a == "1" ? " free spin" : " free spins")
                                              : a + " " + l;
      chances += fmt::format("{}{}: {:.0f} %", chances.empty() ? "" : "\n", prize, 100.0 * chance / total);
    }
    break;
  }
  // The fallback text depends on the lines gathered and not on whether a wheel was found.
  set_text(ChancesText, chances.empty() ? std::string("The prize wheel is not on this screen.")
                                        : "Prize wheel chances:\n" + chances);
  set_text(KeepsText, keeps_statement(world().config().version));
}

// Scenes and scripts reach these members by the quoted names, so renaming one breaks the data that
// uses it. No field is marked required.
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

// Must run before a scene with this component is loaded, so that the registry knows the type.
void register_grownups_types(eng::Registry& registry) { registry.add<GrownUpsCorner>(); }

}  // namespace salon
