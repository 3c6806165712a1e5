// The nail art controller: finger order, the hand and tool swap, fitting, the closing sequence.
#include "game/nails/nail_art.h"

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "game/shell/cues.h"
#include "game/audio/sound_manager.h"
#include "game/nails/nail_look.h"
#include "game/photo/take_screenshot.h"
#include "game/screen/screen_helpers.h"
#include "game/shell/keys.h"
#include "game/shell/scene_refs.h"

namespace salon {

// The instance is set in on_awake, so other components should ask for it no earlier than their own
// on_start.
NailArt* nail_art(eng::World& world) { return world.single<NailArt>(); }

namespace {
void restart(const eng::Ref<eng::NamedTweens>& t, std::string_view id) {
  if (t) t->restart(id);
}
void activate(const eng::Ref<eng::NamedTweens>& t) {
  if (t) t->node().set_active(true);
}
}  // namespace

void NailArt::on_awake() { world().set_single(*this); }

// The first finger button is held back for kInitDelay after the fade-in starts; init then shows it
// through disableBtns.
void NailArt::on_start() {
  restart(Fade, "FadeIn");
  invoke([this] { init(); }, kInitDelay);
}

void NailArt::init() { disableBtns(); }

// Moves on to the next finger: the count goes up, the button just used is hidden and the next one
// shown. At count 0 only button 0 is shown, at 1 button 0 gives way to button 1, and at 5 the
// fifth button is hidden and End starts.
void NailArt::disableBtns() {
  ++countFinger;
  const int n = countFinger;
  if (n >= 1) {
    if (eng::Button* b = at(FingersBtns, n - 1)) b->node().set_active(false);
    if (n > 4) {
      ending_ = true;
      start_routine(End());
      return;
    }
  }
  if (eng::Button* b = at(FingersBtns, n)) b->node().set_active(true);
}

// Finger_index is kept for later: wait uses it to pick the slot that receives the nail, and
// keep_nail to pick the store key.
void NailArt::selectFinger(int i) {
  Finger_index = i;
  restart(Hand, "Out");
  activate(Finger);
  restart(Finger, "In");
  Change_Items(false);
  play_cue(*this, cue::Click, true);
}

// False brings in the tools for a single finger, true goes back to the hand. Items coming in are
// activated before their tween restarts, as they may have been switched off.
void NailArt::Change_Items(bool isHand) {
  if (!isHand) {
    for (auto& item : Finger_Items) {
      activate(item);
      restart(item, "In");
    }
    for (auto& item : Hand_items) restart(item, "Out");
    return;
  }
  for (auto& item : Finger_Items) restart(item, "Out");
  // Runs before disableBtns has raised the count, so this is still the button of the finger just
  // finished; wait moves on from it.
  if (eng::Button* b = at(FingersBtns, countFinger)) b->node().set_active(true);
  // Counts 0 to 3 have another finger to come. At 4 the last one is done and End follows, so the
  // hand items are switched off instead of sliding in.
  if (countFinger <= 3) {
    for (auto& item : Hand_items) {
      activate(item);
      restart(item, "In");
    }
  } else {
    for (auto& item : Hand_items)
      if (item) item->node().set_active(false);
  }
}

void NailArt::on_update() { show(DoneButton, workingTool >= 1); }

void NailArt::PlaySound() { play_cue(*this, cue::Click, true); }

// Starts the way back to the hand at once, while the nail itself is copied a second later in wait,
// when the finger has had time to move out.
void NailArt::FitWorkingNail() {
  play_cue(*this, cue::Click, true);
  activate(Finger);
  restart(Finger, "Out");
  if (DoneButton)
    if (auto* b = DoneButton->get_component<eng::Button>()) b->interactable = false;
  Done = true;
  Change_Items(true);
  start_routine(wait());
}

// The steps depend on their order: empty the slot, save the look, copy the nail, and only then
// clear the work area. The next finger is offered half a second after the hand starts to come in.
eng::Routine NailArt::wait() {
  co_await eng::Seconds(1);
  eng::Node* slot = at(Fingers, Finger_index);
  if (slot)
    for (const auto& child : slot->children()) world().destroy(child.get());
  // Starts at 1 because the first child is to stay.
  if (InstantiateObj)
    for (size_t i = 1; i < InstantiateObj->child_count(); ++i) world().destroy(InstantiateObj->child(i));
  // Must come before the nail turns transparent and the children of ImagePoint are destroyed,
  // since the record is made from both.
  if (WorkingNail) keep_nail();
  if (slot && WorkingNail) {
    eng::Node* copy = world().instantiate(WorkingNail->node(), slot);
    copy->set_local_position({0, 0, 0});
    copy->set_local_rotation(0);
    copy->set_local_scale({1, 1, 0});
    std::vector<Delparticles*> stickers;
    copy->get_components_in_children(stickers);
    for (Delparticles* d : stickers) d->DelPart();
    // Made transparent only after the copy was taken, or the fitted nail would be invisible as
    // well.
    WorkingNail->set_color({1, 1, 1, 0});
    if (copy->child_count() > 0) world().destroy(copy->child(copy->child_count() - 1));
    // Raised after keep_nail, which relies on 0 to recognise the first nail of the visit.
    ++fitted_;
  } else if (WorkingNail) {
    WorkingNail->set_color({1, 1, 1, 0});
  }
  if (ImagePoint)
    for (const auto& child : ImagePoint->children()) world().destroy(child.get());
  activate(Hand);
  restart(Hand, "In");
  // A tool value of 0 makes on_update hide the Done button until a tool is chosen again.
  workingTool = 0;
  co_await eng::Seconds(0.5);
  disableBtns();
}

// Saves nothing without a store or for a finger index outside 0 to kNailFingers - 1. The old set
// is removed in the same change that writes the new nail, so the earlier nails are not lost
// without a replacement.
void NailArt::keep_nail() {
  eng::ProgressStore* store = services().store;
  if (!store || Finger_index < 0 || Finger_index >= keys::kNailFingers) return;
  const std::string text = write_nail_record(record_of(*WorkingNail, ImagePoint.get()));
  eng::StoreTransaction change(*store);
  // The first nail of a visit starts a new set: the nails of an earlier visit go.
  if (fitted_ == 0)
    for (int i = 0; i < keys::kNailFingers; ++i) store->remove(keys::nail_look(i));
  store->set_string(keys::nail_look(Finger_index), text);
  change.commit();
}

// Counted from the last nail, the camera comes on at 3 seconds, the picture is taken at 11.3 and
// shown at 12.3, Fadepart appears at 15.3 and the fade-out starts at 18.3. The camera must be on
// before the shot, so keep that order when changing the waits.
eng::Routine NailArt::End() {
  co_await eng::Seconds(3);
  if (Camera) Camera->set_enabled(true);
  co_await eng::Seconds(8.3);
  if (capture) capture->TakeAShot();
  co_await eng::Seconds(1);
  show(Pic, true);
  co_await eng::Seconds(3);
  show(Fadepart, true);
  co_await eng::Seconds(3);
  restart(Fade, "FadeOut");
}

// The quoted names are what scenes and scripts use, so they have to stay the same even if a member
// is renamed.
void NailArt::reflect(eng::TypeBuilder<NailArt>& t) {
  t.instance("instance")
      .field("DoneButton", &NailArt::DoneButton).required()
      .field("capture", &NailArt::capture).required()
      .field("Pic", &NailArt::Pic)
      .field("Camera", &NailArt::Camera)
      .field("Fade", &NailArt::Fade).required()
      .field("Fadepart", &NailArt::Fadepart)
      .field("Hand", &NailArt::Hand).required()
      .field("Finger", &NailArt::Finger).required()
      .field("Fingers", &NailArt::Fingers)
      .field("FingersBtns", &NailArt::FingersBtns)
      .field("WorkingNail", &NailArt::WorkingNail).required()
      .field("InstantiateObj", &NailArt::InstantiateObj).required()
      .field("ImagePoint", &NailArt::ImagePoint).required()
      .field("Finger_index", &NailArt::Finger_index)
      .field("Finger_Items", &NailArt::Finger_Items)
      .field("Hand_items", &NailArt::Hand_items)
      .field("workingTool", &NailArt::workingTool)
      .field("Done", &NailArt::Done)
      .field("countFinger", &NailArt::countFinger)
      .state("ending", &NailArt::ending_)
      .state("fitted", &NailArt::fitted_)
      .method("selectFinger", &NailArt::selectFinger)
      .method("FitWorkingNail", &NailArt::FitWorkingNail)
      .method("PlaySound", &NailArt::PlaySound)
      .method("init", &NailArt::init)
      .method("disableBtns", &NailArt::disableBtns)
      .method("Change_Items", &NailArt::Change_Items);
}

}  // namespace salon
