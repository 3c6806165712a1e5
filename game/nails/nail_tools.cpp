// Nail colours, stickers and their edit controls, two-finger handling, and the undo.
#include "game/nails/nail_tools.h"

#include "game/nails/nail_look.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/camera.h"
#include "game/shell/cues.h"
#include "game/audio/sound_manager.h"
#include "game/nails/nail_art.h"
#include "game/nails/nail_look.h"
#include "game/nails/sticker_handles.h"
#include "game/screen/screen_helpers.h"
#include "game/shell/scene_refs.h"

namespace salon {

namespace {
constexpr float kPulseScale = 0.9f;
constexpr float kPulseSeconds = 0.3f;
constexpr float kColourOutSeconds = 0.1f;
constexpr float kColourInSeconds = 0.5f;

// Scene references may be unset, so an empty one is passed over.
void set_interactable(const eng::Ref<eng::Button>& b, bool on) {
  if (b) b->interactable = on;
}
}  // namespace

void highlight_button(eng::Image* button, const eng::Sprite& select_sp) {
  if (!button) return;
  button->set_sprite(select_sp);
  if (eng::Node* icon = button->node().child(0)) {
    // The old pulse has to stop and the scale go back to 1 first. A pulse caught at 0.95 would
    // otherwise become the new starting point, and the icon would swing between 0.95 and 0.9.
    button->world().tweens().kill_tweens_of(*icon);
    icon->set_local_scale({1, 1, 0});
    // Loops without end; it is stopped by the kill in unhighlight_button or by the next highlight.
    button->world().tweens().scale(*icon, {kPulseScale, kPulseScale, 0}, kPulseSeconds).set_loops(-1, eng::LoopType::Yoyo);
  }
}

void unhighlight_button(eng::Image* button, const eng::Sprite& def_sp) {
  if (!button) return;
  button->set_sprite(def_sp);
  if (eng::Node* icon = button->node().child(0)) {
    button->world().tweens().kill_tweens_of(*icon);
    // Killing the pulse leaves the icon at whatever size it had reached, so full size is set
    // again.
    icon->set_local_scale({1, 1, 0});
  }
}

NailUndo* nail_undo(eng::World& world) {
  auto all = world.find_all<NailUndo>();
  return all.empty() ? nullptr : all.front();
}

// ---- colours ---------------------------------------------------------------------------------

void ChangeNailColors::SelectItem(int i) {
  // A choice made on an earlier finger is not this finger's: the list may have been hidden
  // behind another tab when the finger was fitted, and then it never heard of the fitting.
  if (NailArt* art = nail_art(world()); art && current != -1 && chosen_finger_ != art->countFinger) {
    // Forgetting the old choice lets the same colour be picked again on the new finger; with
    // current still equal to i, the early return below would ignore the tap.
    unhighlight_button(at(Buttons, previous), def_sp);
    current = previous = -1;
  }
  if (isImageActive && DefImage) DefImage->node().set_active(true);
  // Tapping the chosen colour again changes nothing and records no undo step, though the image has
  // already been made active above.
  if (i == current) return;
  if (previous != -1) {
    unhighlight_button(at(Buttons, previous), def_sp);
    // Stops a colour change still under way, so that it does not compete with the one about to
    // start.
    if (isPlayAnim && DefImage) world().tweens().kill_tweens_of(*DefImage);
  }
  if (isImageActive) {
    set_interactable(Done, true);
    // The tool counts once, at the first colour after current was cleared; changing from one
    // colour to another leaves workingTool alone.
    if (current == -1)
      if (NailArt* art = nail_art(world())) ++art->workingTool;
    // The step has to be taken before current and the image change, since it stores the picture,
    // alpha and choice that Undo will bring back.
    if (NailUndo* undo = nail_undo(world()); undo && DefImage)
      undo->record_colour(*this, DefImage->sprite, DefImage->color.a, current);
    current = previous = i;
    if (NailArt* art = nail_art(world())) chosen_finger_ = art->countFinger;
    // Stopping here makes the play in ChangeImage start the particles afresh, even if the last
    // burst is still running.
    PlayPart(false);
    ChangeImage(i);
  }
  // When isImageActive starts out false, the first call applies no colour and only arms the
  // picker; later calls do the work.
  isImageActive = true;
}

void ChangeNailColors::PlayPart(bool val) {
  for (auto& p : Part)
    if (p) val ? p->play() : p->stop();
}

void ChangeNailColors::ChangeImage(int curr) {
  play_cue(*this, cue::Click, true);
  world().log().info("Enter");
  highlight_button(at(Buttons, curr), Select_sp);
  PlayPart(true);
  // An index with no picture still gets the sound, highlight and particles, but the nail keeps its
  // colour.
  if (!DefImage || curr < 0 || curr >= static_cast<int>(Changing_sp.size())) return;
  const eng::Sprite sp = Changing_sp[static_cast<size_t>(curr)];
  if (!isPlayAnim) {
    DefImage->set_sprite(sp);
    return;
  }
  // The callback runs after the fade out, so it holds its own copy of the sprite and a Ref that it
  // tests, in case the image is gone by then. The whole change takes 0.1 s out and 0.5 s in.
  eng::Ref<eng::Image> img = DefImage;
  world().tweens().fade(*DefImage, 0, kColourOutSeconds).on_complete([img, sp] {
    if (!img) return;
    img->set_sprite(sp);
    img->world().tweens().fade(*img, 1, kColourInSeconds);
  });
}

// Used by Undo in place of SelectItem, so that going back neither records a new step nor counts
// the tool again. An i of -1 leaves no button highlighted.
void ChangeNailColors::restore_choice(int i) {
  if (previous != -1) unhighlight_button(at(Buttons, previous), def_sp);
  current = previous = i;
  if (i != -1) highlight_button(at(Buttons, i), Select_sp);
}

void ChangeNailColors::on_disable() {
  NailArt* art = nail_art(world());
  // The choice is dropped only while the art's Done flag is set, so merely hiding the list keeps
  // its highlight.
  if (!art || !art->Done || previous == -1) return;
  unhighlight_button(at(Buttons, previous), def_sp);
  current = previous = -1;
}

void ChangeNailColors::reflect(eng::TypeBuilder<ChangeNailColors>& t) {
  t.field("Changing_sp", &ChangeNailColors::Changing_sp)
      .field("DefImage", &ChangeNailColors::DefImage).required()
      .field("Buttons", &ChangeNailColors::Buttons)
      .field("def_sp", &ChangeNailColors::def_sp)
      .field("Select_sp", &ChangeNailColors::Select_sp)
      .field("Part", &ChangeNailColors::Part)
      .field("Done", &ChangeNailColors::Done).required()
      .field("isImageActive", &ChangeNailColors::isImageActive)
      .field("isPlayAnim", &ChangeNailColors::isPlayAnim)
      .field("current", &ChangeNailColors::current)
      .field("previous", &ChangeNailColors::previous)
      .method("SelectItem", &ChangeNailColors::SelectItem)
      .method("PlayPart", &ChangeNailColors::PlayPart)
      .method("ChangeImage", &ChangeNailColors::ChangeImage);
}

// ---- stickers --------------------------------------------------------------------------------

void InstantiateObject::SelectItem(int i) {
  if (previous != -1) unhighlight_button(at(Buttons, previous), def_sp);
  if (current == -1)
    if (NailArt* art = nail_art(world())) ++art->workingTool;
  // Unlike the colours, there is no early return for the same item: tapping it again replaces the
  // unplaced sticker with a new one.
  current = previous = i;
  InstantiateObj(i);
}

void InstantiateObject::InstantiateObj(int curr) {
  play_cue(*this, cue::Click, true);
  // The last sticker goes if it was never ticked, so at most one is waiting to be placed.
  DestroyPevious();
  highlight_button(at(Buttons, curr), Select_sp);
  // Done stays locked while a sticker is being placed; Tick, Cancel and Undo each unlock it.
  set_interactable(Done, false);
  if (!Drag || !StickerStone || !DragInstantiatePoint || !ImageInstantiatePoint) return;

  eng::Node* controls = world().instantiate(Drag->node(), DragInstantiatePoint.get());
  controls->set_local_position({0, 0, 0});
  controls->set_local_scale({1, 1, 0});
  controls->set_active(true);
  eng::Node* sticker = world().instantiate(StickerStone->node(), ImageInstantiatePoint.get());
  sticker->set_local_position({0, 0, 0});
  sticker->set_local_scale({1, 1, 0});
  sticker->set_active(true);
  if (auto* img = sticker->get_component<eng::Image>()) {
    if (curr >= 0 && curr < static_cast<int>(Item_Sp.size())) img->set_sprite(Item_Sp[static_cast<size_t>(curr)]);
    // Comes after the sprite is set, because the native size is that of the picture.
    img->set_native_size();
  }
  // Sticker and controls are separate nodes under separate parents, so each is given a reference
  // to the other. InstantiateDrag::on_start passes DragImage on to the scale and rotate handles,
  // so it has to be set before that runs.
  if (auto* d = sticker->get_component<Delparticles>()) d->EditOptions = eng::Ref<eng::Node>(controls);
  if (auto* hold = sticker->get_component<ButtonLongPressListener>()) hold->Slider = Timer;
  if (auto* drag = controls->get_component<InstantiateDrag>()) {
    drag->Done = Done;
    drag->DragObj = eng::Ref<eng::Node>(controls);
    drag->DragImage = eng::Ref<eng::Node>(sticker);
    drag->DonePoint = DonePoint;
  }
  if (NailUndo* undo = nail_undo(world())) undo->record_sticker(*sticker, *controls);
}

// Removes stickers and controls that were never ticked. Ticked ones carry isAttach on both sides
// and stay, which also covers a sticker that has not moved to DonePoint.
void InstantiateObject::DestroyPevious() {
  if (ImageInstantiatePoint)
    for (const auto& child : ImageInstantiatePoint->children()) {
      auto* d = child->get_component<Delparticles>();
      if (!d || !d->isAttach) world().destroy(child.get());
    }
  if (DragInstantiatePoint)
    for (size_t i = 1; i < DragInstantiatePoint->child_count(); ++i) {
      eng::Node* c = DragInstantiatePoint->child(i);
      auto* drag = c->get_component<InstantiateDrag>();
      if (!drag || !drag->isAttach) world().destroy(c);
    }
}

void InstantiateObject::on_disable() {
  if (current == -1) return;
  unhighlight_button(at(Buttons, current), def_sp);
  current = previous = -1;
}

void InstantiateObject::reflect(eng::TypeBuilder<InstantiateObject>& t) {
  t.field("ImageInstantiatePoint", &InstantiateObject::ImageInstantiatePoint).required()
      .field("DragInstantiatePoint", &InstantiateObject::DragInstantiatePoint).required()
      .field("DonePoint", &InstantiateObject::DonePoint).required()
      .field("Drag", &InstantiateObject::Drag).required()
      .field("StickerStone", &InstantiateObject::StickerStone).required()
      .field("Item_Sp", &InstantiateObject::Item_Sp)
      .field("Timer", &InstantiateObject::Timer).required()
      .field("Buttons", &InstantiateObject::Buttons)
      .field("def_sp", &InstantiateObject::def_sp)
      .field("Select_sp", &InstantiateObject::Select_sp)
      .field("Done", &InstantiateObject::Done).required()
      .field("current", &InstantiateObject::current)
      .field("previous", &InstantiateObject::previous)
      .method("SelectItem", &InstantiateObject::SelectItem)
      .method("InstantiateObj", &InstantiateObject::InstantiateObj)
      .method("DestroyPevious", &InstantiateObject::DestroyPevious);
}

// ---- edit controls ---------------------------------------------------------------------------

void InstantiateDrag::on_start() {
  if (Scale) Scale->Sticker = DragImage;
  if (rotate) rotate->Sticker = DragImage;
}

void InstantiateDrag::on_begin_drag(const eng::PointerEvent& e) {
  // Two fingers belong to StickerGestures; moving here as well would drag the sticker about while
  // it is being scaled and turned.
  if (auto* g = get_component<StickerGestures>(); g && g->pinching()) return;
  eng::Camera* cam = world().main_camera();
  if (!cam || !DragObj || !DragImage) return;
  eng::Vec2 p = e.position;
  const float top = kPressHeight * static_cast<float>(world().screen_size().y);
  // A press above the kPressHeight share of the screen height is treated as one at that height,
  // which leaves room for the lift that follows.
  if (p.y >= top) p.y = top;
  const eng::Vec3 w = cam->screen_to_world({p.x, p.y, kDepth});
  DragObj->set_position({w.x, w.y, 0});
  DragImage->set_position({w.x, w.y, 0});
  const eng::Vec3 to{DragObj->position().x, DragObj->position().y + kAboveFinger, 0};
  // Both nodes jump to the finger and then rise by kAboveFinger over 0.1 s, side by side, so the
  // sticker shows above the fingertip and the controls stay on it.
  world().tweens().move(*DragObj, to, 0.1f);
  world().tweens().move(*DragImage, to, 0.1f);
}

void InstantiateDrag::on_drag(const eng::PointerEvent& e) {
  if (auto* g = get_component<StickerGestures>(); g && g->pinching()) return;
  eng::Camera* cam = world().main_camera();
  if (!cam || !DragObj || !DragImage) return;
  // A drag move takes over from the tweens of the drag start.
  world().tweens().kill_tweens_of(*DragObj);
  world().tweens().kill_tweens_of(*DragImage);
  const eng::Vec3 w = cam->screen_to_world({e.position.x, e.position.y, kDepth});
  // Uses the same lift as the drag start but at once, so the pair stays above the finger without
  // waiting for a tween.
  DragObj->set_position({w.x, w.y + kAboveFinger, 0});
  DragImage->set_position({w.x, w.y + kAboveFinger, 0});
}

void InstantiateDrag::Tick() {
  if (DragImage && DonePoint) DragImage->set_parent(DonePoint.get(), true);
  // Both flags are needed: DestroyPevious looks at this one for the controls and at the one in
  // Delparticles for the sticker.
  isAttach = true;
  if (DragImage)
    if (auto* d = DragImage->get_component<Delparticles>()) d->isAttach = true;
  play_cue(*this, cue::Click, true);
  // The controls are hidden, not destroyed; the sticker still refers to them through EditOptions,
  // and Undo removes the two together.
  node().set_active(false);
  set_interactable(Done, true);
}

void InstantiateDrag::Cancel() {
  play_cue(*this, cue::Click, true);
  // The undo step for this sticker stays in the history, where Undo passes over it.
  if (DragImage) world().destroy(DragImage.get());
  world().destroy(&node());
  set_interactable(Done, true);
}

void InstantiateDrag::reflect(eng::TypeBuilder<InstantiateDrag>& t) {
  t.field("DragObj", &InstantiateDrag::DragObj)
      .field("DragImage", &InstantiateDrag::DragImage)
      .field("DonePoint", &InstantiateDrag::DonePoint)
      .field("Scale", &InstantiateDrag::Scale).required()
      .field("rotate", &InstantiateDrag::rotate).required()
      .field("Done", &InstantiateDrag::Done)
      .field("isAttach", &InstantiateDrag::isAttach)
      .method("Tick", &InstantiateDrag::Tick)
      .method("Cancel", &InstantiateDrag::Cancel);
}

// ---- two fingers -----------------------------------------------------------------------------

void StickerGestures::begin() {
  if (pointers_.size() < 2) return;
  // Distance, angle, scale and turn are taken once, when the second finger lands. Later moves are
  // worked out from these and not from the move before, so rounding does not build up.
  const eng::Vec2 d = pointers_[1].pos - pointers_[0].pos;
  start_distance_ = std::hypot(d.x, d.y);
  start_angle_ = std::atan2(d.y, d.x) * ObjectRotate::kDegreesPerRadian;
  start_scale_ = node().local_scale().x;
  start_rotation_ = node().rotation();
}

void StickerGestures::on_pointer_down(const eng::PointerEvent& e) {
  // A finger that goes down again without a recorded release replaces its old entry; counted
  // twice, it would pass for a pinch.
  std::erase_if(pointers_, [&](const Finger& f) { return f.id == e.pointer_id; });
  pointers_.push_back({e.pointer_id, e.position});
  if (pointers_.size() == 2) begin();
}

void StickerGestures::on_drag(const eng::PointerEvent& e) {
  for (auto& f : pointers_)
    if (f.id == e.pointer_id) f.pos = e.position;
  // Two fingers at the very same point give a start distance of 0, which would be a division by
  // zero below.
  if (!pinching() || start_distance_ <= 0) return;
  const eng::Vec2 d = pointers_[1].pos - pointers_[0].pos;
  const float dist = std::hypot(d.x, d.y);
  const float angle = std::atan2(d.y, d.x) * ObjectRotate::kDegreesPerRadian;
  // Scale follows the ratio of distances: from scale 1, fingers 100 apart moving to 150 give 1.5,
  // then held within min_scale and max_scale.
  const float s = std::clamp(start_scale_ * dist / start_distance_, min_scale, max_scale);
  // The jump of atan2 at 180 degrees does no harm: going from 179 to -179 gives -358, the same
  // orientation as a turn of 2.
  const float r = start_rotation_ + angle - start_angle_;
  node().set_local_scale({s, s, 0});
  node().set_rotation(r);
  if (auto* drag = get_component<InstantiateDrag>(); drag && drag->DragImage) {
    // The sticker gets the same scale and turn as its controls, so the frame goes on fitting it.
    drag->DragImage->set_local_scale({s, s, 0});
    drag->DragImage->set_rotation(r);
  }
}

void StickerGestures::on_pointer_up(const eng::PointerEvent& e) {
  std::erase_if(pointers_, [&](const Finger& f) { return f.id == e.pointer_id; });
}

void StickerGestures::reflect(eng::TypeBuilder<StickerGestures>& t) {
  t.field("min_scale", &StickerGestures::min_scale).field("max_scale", &StickerGestures::max_scale);
}

// ---- undo ------------------------------------------------------------------------------------

void NailUndo::record_colour(ChangeNailColors& picker, eng::Sprite before, float alpha_before, int choice_before) {
  // The choice is stored with the look so that the highlighted button and the nail go back
  // together; -1 stands for no colour chosen.
  Step s;
  s.colour = true;
  s.picker = eng::Ref<ChangeNailColors>(&picker);
  s.sprite = std::move(before);
  s.alpha = alpha_before;
  s.choice = choice_before;
  history_.push_back(std::move(s));
}

void NailUndo::record_sticker(eng::Node& sticker, eng::Node& controls) {
  Step s;
  s.sticker = eng::Ref<eng::Node>(&sticker);
  // The controls are kept too, because destroying the sticker alone would leave them behind.
  s.controls = eng::Ref<eng::Node>(&controls);
  history_.push_back(std::move(s));
}

void NailUndo::Undo() {
  // Steps whose sticker is already gone (cancelled, replaced) are skipped.
  while (!history_.empty()) {
    Step s = std::move(history_.back());
    history_.pop_back();
    if (s.colour) {
      ChangeNailColors* picker = s.picker.get();
      if (!picker || !picker->DefImage) continue;
      eng::Image& img = *picker->DefImage;
      // A fade still running would go on changing the alpha that is restored just below.
      world().tweens().kill_tweens_of(img);
      img.set_sprite(s.sprite);
      img.color.a = s.alpha;
      picker->restore_choice(s.choice);
      play_cue(*this, cue::Click, true);
      return;
    }
    // A step can outlive its sticker, and one already marked for destruction counts as gone, so a
    // single press goes on to the next step that still has an effect.
    if (!s.sticker || s.sticker->destroy_pending()) continue;
    world().destroy(s.sticker.get());
    if (s.controls) world().destroy(s.controls.get());
    // The sticker taken back may not have been ticked yet, in which case Done is still locked from
    // InstantiateObj and nothing else would unlock it.
    if (NailArt* art = nail_art(world()); art && art->DoneButton)
      if (auto* b = art->DoneButton->get_component<eng::Button>()) b->interactable = true;
    play_cue(*this, cue::Click, true);
    return;
  }
}

void NailUndo::on_update() {
  // A new finger starts with nothing to take back.
  if (NailArt* art = nail_art(world()); art && art->countFinger != finger_seen_) {
    finger_seen_ = art->countFinger;
    history_.clear();
  }
  steps_ = steps();
  if (button) button->interactable = !history_.empty();
}

void NailUndo::reflect(eng::TypeBuilder<NailUndo>& t) {
  t.field("button", &NailUndo::button).state("steps", &NailUndo::steps_).method("Undo", &NailUndo::Undo);
}

void register_nail_types(eng::Registry& registry) {
  registry.add<NailArt>();
  registry.add<ChangeNailColors>();
  registry.add<InstantiateObject>();
  registry.add<InstantiateDrag>();
  registry.add<IncreaseSize>();
  registry.add<ObjectRotate>();
  registry.add<MyDragScript>();
  registry.add<StickerGestures>();
  registry.add<NailUndo>();
  registry.add<NailLook>();
}

}  // namespace salon
