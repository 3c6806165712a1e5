// Background fitting, camera positions, the hold listener, sticker finishing and decorations.
#include "game/screen/screen_helpers.h"

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/input/input.h"
#include "engine/ui/camera.h"
#include "engine/ui/sprite_catalog.h"
#include "engine/ui/text.h"
#include "game/shell/cues.h"
#include "game/audio/sound_manager.h"
#include "game/shell/scene_refs.h"

namespace salon {

// ---- background fitting ----------------------------------------------------------------------

eng::Vec3 background_fit(eng::Vec2 size, float orthographic_size, eng::Vec2i screen) {
  // With an orthographic size of 5 the height is 20 units; on a 1080 x 1920 screen the width is 20
  // / 1920 * 1080 = 11.25, so a picture of 10 x 20 units gets the scale (1.125, 1, 0).
  const float H = orthographic_size * 4.0f;
  // A screen height of zero gives a width of 0 instead of a division by zero.
  const float W = screen.y > 0 ? H / static_cast<float>(screen.y) * static_cast<float>(screen.x) : 0.0f;
  return {size.x > 0 ? W / size.x : 0.0f, size.y > 0 ? H / size.y : 0.0f, 0};
}

namespace {
// The sprite's own bounds in world units (its pixels over pixels per unit, before any scale).
eng::Vec2 sprite_bounds(eng::Image& img) {
  // The size comes from the catalog entry for the sprite's name, not from the node, so scales
  // already set do not affect it: 1080 pixels at 100 per unit are 10.8 units.
  const eng::SpriteInfo& s = img.world().sprites().info(img.sprite.name);
  return {s.size.x / s.pixels_per_unit, s.size.y / s.pixels_per_unit};
}

// Shared by CameraFill and CameraAdjust. It runs once from on_awake, so a later change of sprite,
// camera size or screen shape is not followed.
void fit_background(eng::Component& self, eng::Image* bg) {
  if (!bg) return;
  // The fit ignores parent scales, so if BG sits below this node, any scale left here would
  // multiply the result.
  self.node().set_local_scale({1, 1, 1});
  eng::Camera* cam = self.world().main_camera();
  // Without a main camera the size falls back to 5, a view 20 units high.
  const float ortho = cam ? cam->orthographic_size : 5.0f;
  bg->node().set_local_scale(background_fit(sprite_bounds(*bg), ortho, self.world().screen_size()));
}
}  // namespace

void CameraFill::on_awake() { fit_background(*this, BG.get()); }

void CameraFill::reflect(eng::TypeBuilder<CameraFill>& t) { t.field("BG", &CameraFill::BG); }

// ---- camera positions ------------------------------------------------------------------------

void CameraAdjust::on_awake() { fit_background(*this, BG.get()); }

// From the start, SelectCamera(2) fires AnimationIn[2] and SelectCamera(7) then fires
// AnimationOut[2]. Going straight from 2 to 3 fires only AnimationIn[3], with no way out of 2 in
// between.
void CameraAdjust::SelectCamera(int i) {
  // Choosing the same position again must do nothing: after a first 7, previous is itself 7, and a
  // second one would look up AnimationOut[7].
  if (i == current) return;
  current = i;
  const std::vector<std::string>& names = i == kWholeView ? AnimationOut : AnimationIn;
  const int which = i == kWholeView ? previous : i;
  // Back out with no choice before (previous -1), or an index the lists lack: no trigger.
  if (CameraAnim && which >= 0 && which < static_cast<int>(names.size()))
    CameraAnim->set_trigger(names[static_cast<size_t>(which)]);
  // Updated last, because the way back above still needs the choice before this one.
  previous = i;
}

void CameraAdjust::reflect(eng::TypeBuilder<CameraAdjust>& t) {
  t.field("BG", &CameraAdjust::BG)
      .field("CameraAnim", &CameraAdjust::CameraAnim).required()
      .field("AnimationIn", &CameraAdjust::AnimationIn)
      .field("AnimationOut", &CameraAdjust::AnimationOut)
      .field("current", &CameraAdjust::current)
      .field("previous", &CameraAdjust::previous)
      .method("SelectCamera", &CameraAdjust::SelectCamera)
      .method("EnableBG", &CameraAdjust::EnableBG);
}

// ---- hold listener ---------------------------------------------------------------------------

void ButtonLongPressListener::on_awake() { button = eng::Ref<eng::Button>(get_component<eng::Button>()); }

// Switches the parent rather than the Slider itself, so whatever else sits under that parent
// appears and vanishes with it.
void ButtonLongPressListener::show_indicator(bool on) {
  if (Slider) show(Slider->node().parent(), on);
}

// Starts a hold: on_update counts only while isPointerDown is set, and on_pointer_up ends it. The
// indicator is placed once, here, and does not follow a moving finger.
void ButtonLongPressListener::on_pointer_down(const eng::PointerEvent& e) {
  isPointerDown = true;
  eng::Vec2 p = e.position;
  // Capping the finger's height keeps the indicator from being pushed off the top: on a screen
  // 1920 high the cap is 1344, so a press at 1800 puts it at 1344 + 200 = 1544.
  const float top = kPressHeight * static_cast<float>(world().screen_size().y);
  if (p.y > top) p.y = top;
  eng::Camera* cam = world().main_camera();
  if (Slider && Slider->node().parent() && cam) {
    // kDepth serves only the conversion from screen to world; the indicator itself is put at z 0.
    const eng::Vec3 w = cam->screen_to_world({p.x, p.y + kAboveFinger, kDepth});
    Slider->node().parent()->set_position({w.x, w.y, 0});
  }
  show_indicator(true);
}

void ButtonLongPressListener::on_update() {
  // isLongPressed stays set until release, which is what limits a press to one activation however
  // long it lasts.
  if (!isPointerDown || isLongPressed) return;
  elapsedTime += static_cast<float>(world().delta_time());
  if (Slider) Slider->set_fill_amount(elapsedTime);  // seconds held; the fill stops at 1
  if (elapsedTime < holdDuration) return;
  isLongPressed = true;
  elapsedTime = 0;
  // The press is already spent at this point. If the button is missing or not interactable, or the
  // event has no listeners, nothing fires and the indicator stays until release.
  if (button && button->interactable && !onLongPress.empty()) {
    onLongPress.invoke(world());
    show_indicator(false);
  }
}

// Clears the whole hold, so a press released early leaves no time behind for the next one.
void ButtonLongPressListener::on_pointer_up(const eng::PointerEvent&) {
  show_indicator(false);
  isPointerDown = false;
  isLongPressed = false;
  elapsedTime = 0;
}

void ButtonLongPressListener::reflect(eng::TypeBuilder<ButtonLongPressListener>& t) {
  t.field("holdDuration", &ButtonLongPressListener::holdDuration)
      .field("onLongPress", &ButtonLongPressListener::onLongPress)
      .field("Slider", &ButtonLongPressListener::Slider)
      .field("isPointerDown", &ButtonLongPressListener::isPointerDown)
      .field("isLongPressed", &ButtonLongPressListener::isLongPressed)
      .field("elapsedTime", &ButtonLongPressListener::elapsedTime)
      .field("button", &ButtonLongPressListener::button);
}

// ---- sticker finishing -----------------------------------------------------------------------

void Delparticles::EnableOptions() {
  // The controls move to the end first and the sticker after them, so if both share a parent the
  // sticker ends up last.
  if (EditOptions) {
    EditOptions->set_active(true);
    EditOptions->set_as_last_sibling();
  }
  node().set_as_last_sibling();
}

// The part is made active before its effect is played. This can be reached from a hold or a
// button, since the method is registered by name.
void Delparticles::DelPart() {
  if (part) {
    part->set_active(true);
    if (auto* fx = part->get_component<eng::ParticleEffect>()) fx->play();
  }
  // A sticker that is not in view cannot wait: it is finished at once, never left editable.
  if (!is_active_and_enabled()) {
    DestroyIt();
    return;
  }
  // DestroyIt also destroys part, so the delay is what leaves the sparkle time to be seen.
  invoke([this] { DestroyIt(); }, kFinishDelay);
}

// Removes the effect node, the hold listener, the button and lastly this component, which the
// lookups before it still use. The sticker's own node stays, now without those controls.
void Delparticles::DestroyIt() {
  if (part) world().destroy(part.get());
  if (auto* hold = get_component<ButtonLongPressListener>()) world().destroy(hold);
  if (auto* b = get_component<eng::Button>()) world().destroy(b);
  world().destroy(this);
}

void Delparticles::reflect(eng::TypeBuilder<Delparticles>& t) {
  t.field("part", &Delparticles::part)
      .field("EditOptions", &Delparticles::EditOptions)
      .field("isAttach", &Delparticles::isAttach)
      .method("EnableOptions", &Delparticles::EnableOptions)
      .method("DelPart", &Delparticles::DelPart)
      .method("DestroyIt", &Delparticles::DestroyIt);
}

// ---- decorations -----------------------------------------------------------------------------

void ChangeBG::BGChange() {
  if (Bgs_sp.empty()) return;  // nothing to show
  // Advancing before showing is why the first press gives the second entry: with three sprites the
  // index runs 0, 1, 2, 0.
  ++indexno;
  // Also brings an out-of-range or negative index set by a scene back to the first entry.
  if (indexno >= static_cast<int>(Bgs_sp.size()) || indexno < 0) indexno = 0;
  if (!Bg) return;
  // Kept as a copy because set_sprite replaces it. The names are compared afterwards so that a
  // list with one entry, or the same sprite twice in a row, does not release the texture still on
  // screen.
  const eng::Sprite before = Bg->sprite;
  Bg->set_sprite(Bgs_sp[static_cast<size_t>(indexno)]);
  // The background switched away from is a whole screen of texture that shows again only
  // after the others: it goes now and loads again when its turn comes.
  if (before.name != Bg->sprite.name && !before.name.empty()) world().sprites().release(before.name);
}

void ChangeBG::reflect(eng::TypeBuilder<ChangeBG>& t) {
  t.field("Bgs_sp", &ChangeBG::Bgs_sp)
      .field("Bg", &ChangeBG::Bg)
      .field("indexno", &ChangeBG::indexno)
      .method("BGChange", &ChangeBG::BGChange);
}

// One lap covers 8 units, so the count goes up about every 8 seconds.
void CatMove::on_update() {
  eng::Node& n = node();
  eng::Vec3 p = n.position();
  p.y += static_cast<float>(world().delta_time());
  n.set_position({p.x, p.y, 0});
  if (p.y <= kTop) return;
  if (eng::Node* label = n.child(0)) {
    if (auto* text = label->get_component<eng::Text>()) {
      int count = 0;
      try {
        // std::stoi reads leading digits, so "12 cats" counts as 12. It throws when there is no
        // number or it does not fit an int; count then stays 0 and the label becomes "1".
        count = std::stoi(text->text);
      } catch (...) {
        world().log().warn("CatMove: the counter \"" + text->text + "\" is not a number; counting from 0");
      }
      text->set_text(std::to_string(count + 1));
    }
  }
  // Without a random service the image turns white.
  if (auto* img = get_component<eng::Image>()) img->set_color(services().random ? services().random->color() : eng::Color{1, 1, 1, 1});
  // Restarts exactly at kBottom, dropping any distance the last frame went past kTop.
  n.set_position({p.x, kBottom, 0});
}

void Rotate::on_update() {
  // Scaling by the frame time keeps the turn independent of frame rate: 90 degrees a second over a
  // 0.02 s frame is 1.8 degrees.
  const float step = speed * static_cast<float>(world().delta_time());
  node().set_local_rotation(node().local_rotation() + (Rotation == salon::Rotation::ClockWise ? -step : step));
}

void Rotate::reflect(eng::TypeBuilder<Rotate>& t) { t.field("Rotation", &Rotate::Rotation).field("speed", &Rotate::speed); }

void PlayAllAnim::PlayAnim() {
  for (auto& a : Anim)
    if (a) a->play_all();
}

void PlayAllAnim::reflect(eng::TypeBuilder<PlayAllAnim>& t) {
  t.field("Anim", &PlayAllAnim::Anim).method("PlayAnim", &PlayAllAnim::PlayAnim);
}

// Passing false for CompPlay lets both cues sound together; with true, StepDone would be held back
// by the sparkle just started.
void PlayParticles::on_enable() {
  for (auto& p : part) play(p.get());
  play_cue(*this, cue::Sparkle, false);
  if (isSound) play_cue(*this, cue::StepDone, false);
}

void PlayParticles::on_disable() {
  // Stopping goes to the SoundManager directly, not through play_cue, and is skipped when the
  // world has none.
  if (SoundManager* sm = world().single<SoundManager>()) sm->StopSingleSound();
}

void PlayParticles::reflect(eng::TypeBuilder<PlayParticles>& t) {
  t.field("part", &PlayParticles::part).field("isSound", &PlayParticles::isSound);
}

// Deactivates the whole node, so its children go with it.
void Board::DisableObj() { node().set_active(false); }

void Board::reflect(eng::TypeBuilder<Board>& t) { t.method("DisableObj", &Board::DisableObj); }

// A component class added to this group needs its own line here before scenes can name it.
void register_screen_types(eng::Registry& registry) {
  registry.add<CameraFill>();
  registry.add<CameraAdjust>();
  registry.add<ButtonLongPressListener>();
  registry.add<Delparticles>();
  registry.add<ChangeBG>();
  registry.add<CatMove>();
  registry.add<Rotate>();
  registry.add<PlayAllAnim>();
  registry.add<PlayParticles>();
  registry.add<Board>();
  registry.add<SideBar>();
}

}  // namespace salon
