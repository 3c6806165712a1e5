// Screen helpers: the background stretch, camera positions, the hold listener, the sticker's
// finishing, and the decorations (backgrounds in turn, the rising counter, turning, tweens
// restarted, particles with their cues).
#include <gtest/gtest.h>

#include "engine/services/null_renderer.h"
#include "engine/tween/named_tweens.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/sprite_catalog.h"
#include "engine/ui/text.h"
#include "game/audio/sound_manager.h"
#include "game/screen/screen_helpers.h"
#include "tests/support/game_world.h"

namespace {
using namespace salon;

// Builds nodes from scene JSON under /Holder, as a scene file would.
eng::Node* build(test::GameWorld& g, const std::string& nodes) {
  // Starting inactive means no component is enabled while the tree is half built. They come alive
  // together further down, when the nodes that their path fields name already exist.
  eng::Node* holder = g.w().create_node("Holder");
  holder->set_active(false);
  // A build error fails the running test but does not end it, so a misspelt field shows up by its
  // own text as well as through the checks that follow.
  for (const auto& e : g.w().scenes().build_text(g.w(), "test.json", "{\"nodes\": " + nodes + "}", *holder))
    ADD_FAILURE() << e.to_string();
  // Enabling happens inside this call, so work done on enable is already visible when build
  // returns, before a frame has run.
  holder->set_active(true);
  return holder;
}

// The picture has to cover four orthographic sizes in height, and the same height times the
// screen's aspect in width. For size 5 on 1080 x 1920 that is 20 units by 20 / 1920 * 1080 =
// 11.25, so a 10 x 20 sprite needs 1.125 and 1. The axes are scaled separately, so proportions are
// not kept.
TEST(BackgroundFit, StretchesEachAxisOverFourOrthographicSizes) {
  struct Case {
    eng::Vec2 sprite;
    float ortho;
    eng::Vec2i screen;
    eng::Vec3 scale;
  } cases[] = {
      {{10, 20}, 5, {1080, 1920}, {1.125f, 1, 0}},
      {{10.8f, 19.2f}, 5, {1080, 1920}, {11.25f / 10.8f, 20 / 19.2f, 0}},
      {{10, 10}, 5, {1920, 1080}, {20.0f / 1080 * 1920 / 10, 2, 0}},
      {{0, 10}, 5, {1080, 1920}, {0, 2, 0}},  // a sprite without width: no factor, no crash
  };
  for (const Case& c : cases) {
    const eng::Vec3 s = background_fit(c.sprite, c.ortho, c.screen);
    EXPECT_FLOAT_EQ(s.x, c.scale.x);
    EXPECT_FLOAT_EQ(s.y, c.scale.y);
    EXPECT_EQ(s.z, 0);
  }
}

TEST(BackgroundFit, CameraFillStretchesItsPictureWhenCreated) {
  test::GameWorld g;
  // The camera is created before the scene because the stretch is checked straight after build,
  // with no frame in between for a later camera to be picked up.
  g.w().create_node("Camera")->add_component<eng::Camera>();
  eng::Node* h = build(g, R"([{"name": "Bg", "scale": 3, "components": [{"type": "CameraFill", "BG": "Picture"}],
      "children": [{"name": "Picture", "components": [{"type": "Image", "sprite": "spa_bg"}]}]},
    {"name": "None", "scale": 3, "components": [{"type": "CameraFill"}]}])");
  // spa_bg is 1080 x 1920 pixels, 10.8 x 19.2 units: stretched to 11.25 x 20.
  EXPECT_EQ(h->find("Bg")->local_scale().x, 1);
  // The parent's scale of 3 has been set to 1, so the picture's local factors are the whole
  // stretch and are not multiplied by it.
  EXPECT_FLOAT_EQ(h->find("Bg/Picture")->local_scale().x, 11.25f / 10.8f);
  EXPECT_FLOAT_EQ(h->find("Bg/Picture")->local_scale().y, 20 / 19.2f);
  EXPECT_EQ(h->find("None")->local_scale().x, 3);  // without BG nothing happens
}

// Picks 0 to 2 index the In list. 7 lies outside the three entries and stands for leaving: it
// plays the Out clip of the position held before. For {0, 1, 7} that gives In0, In1, then Out1, as
// 1 was the last choice.
TEST(CameraAdjust, SelectionsFireTheirTriggers) {
  struct Case {
    std::vector<int> picks;
    std::string clip;  // the clip playing afterwards ("" none)
    // Both end at the last pick, because previous has caught up with current by the time
    // SelectCamera returns.
    int current, previous;
  } cases[] = {
      {{2}, "In2", 2, 2},
      {{2, 2}, "In2", 2, 2},      // the same selection again fires nothing
      {{2, 7}, "Out2", 7, 7},     // back out the way it came in
      {{7}, "", 7, 7},            // back out with no choice before: nothing to fire, no fault
      {{0, 1, 7}, "Out1", 7, 7},
  };
  for (const Case& c : cases) {
    test::GameWorld g;
    eng::Node* h = build(g, R"([{"name": "Cam", "components": [
        {"type": "Animator", "clips": ["In0: 1; scale 1 -> 2", "In1: 1; scale 1 -> 2", "In2: 1; scale 1 -> 2",
                                       "Out0: 1; scale 2 -> 1", "Out1: 1; scale 2 -> 1", "Out2: 1; scale 2 -> 1"]},
        {"type": "CameraAdjust", "CameraAnim": "", "AnimationIn": ["In0", "In1", "In2"],
         "AnimationOut": ["Out0", "Out1", "Out2"]}]}])");
    auto* adjust = h->find("Cam")->get_component<CameraAdjust>();
    auto* anim = h->find("Cam")->get_component<eng::Animator>();
    // No frame runs between picks, so each trigger has to take effect within the call itself.
    for (int pick : c.picks) adjust->SelectCamera(pick);
    EXPECT_EQ(anim->current_clip(), c.clip);
    EXPECT_EQ(adjust->current, c.current);
    EXPECT_EQ(adjust->previous, c.previous);
  }
}

// The clip's name cannot tell a restart from a clip that simply plays on, so this test reads the
// clip's time instead.
TEST(CameraAdjust, SelectingTheSamePositionTwiceFiresOnce) {
  test::GameWorld g;
  eng::Node* h = build(g, R"([{"name": "Cam", "components": [
      {"type": "Animator", "clips": ["In0: 1; scale 1 -> 2"]},
      {"type": "CameraAdjust", "CameraAnim": "", "AnimationIn": ["In0"], "AnimationOut": ["Out0"]}]}])");
  auto* adjust = h->find("Cam")->get_component<CameraAdjust>();
  auto* anim = h->find("Cam")->get_component<eng::Animator>();
  adjust->SelectCamera(0);
  g.run(0.5);
  adjust->SelectCamera(0);  // a second trigger would restart the clip at 0
  EXPECT_NEAR(anim->clip_time(), 0.5, 0.02);
}

// A world with one sticker button and its hold indicator, which starts hidden. Presses that last
// long enough are counted in fired.
struct Hold : test::GameWorld {
  eng::Node* h = nullptr;
  ButtonLongPressListener* hold = nullptr;
  int fired = 0;
  Hold() {
    w().create_node("Camera")->add_component<eng::Camera>();
    h = build(*this, R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Sticker", "rect": {"size": [200, 200]}, "components": [{"type": "Image"}, {"type": "Button"},
            {"type": "ButtonLongPressListener", "Slider": "/Canvas/Indicator/Fill"}]},
        {"name": "Indicator", "active": false, "children": [{"name": "Fill", "components": [{"type": "Image"}]}]}]}])");
    hold = h->find("Canvas/Sticker")->get_component<ButtonLongPressListener>();
    // The listener keeps a pointer to this object, so a Hold must stay where it was built and not
    // be copied or moved.
    hold->onLongPress.add_listener([this] { ++fired; });
  }
  eng::Node* indicator() { return h->find("Canvas/Indicator"); }
};

TEST(ButtonLongPressListener, AShortPressFiresNothingAndALongOneOnce) {
  Hold t;
  const eng::Vec2 at = t.screen_of(*t.h->find("Canvas/Sticker"));
  t.press(at);
  EXPECT_TRUE(t.indicator()->active_self());
  t.run(0.3);
  // The expected value holds one frame more than run(0.3) covers, 0.3 + 1/60 = 0.317, and the
  // tolerance is a little over one frame.
  EXPECT_NEAR(t.hold->Slider->fill_amount(), 0.3f + 1 / 60.0f, 0.02f);  // the seconds held
  t.release(at);
  EXPECT_EQ(t.fired, 0);
  EXPECT_EQ(t.hold->elapsedTime, 0);
  EXPECT_FALSE(t.indicator()->active_self());

  t.press(at);
  // Two seconds is about four times the hold needed, so a listener that fired repeatedly would
  // count more than one.
  t.run(2.0);
  EXPECT_EQ(t.fired, 1);
  // The flag lasts until the finger lifts, not just for the frame that fired.
  EXPECT_TRUE(t.hold->isLongPressed);
  EXPECT_FALSE(t.indicator()->active_self());  // hidden when it fired
  EXPECT_NEAR(t.hold->Slider->fill_amount(), 0.5f, 0.02f);  // about one half when it fired
  t.release(at);
  EXPECT_FALSE(t.hold->isLongPressed);
}

TEST(ButtonLongPressListener, TheIndicatorStaysBelowSevenTenthsOfTheScreen) {
  Hold t;
  // The press below lands near the top edge, so the button must be large enough to lie under it.
  t.h->find("Canvas/Sticker")->set_size({2000, 4000});  // reachable anywhere
  t.press({540, 1900});
  // 0.7 x 1920 + 200 = 1544 px, 584 px above the centre: 3.04 world units.
  EXPECT_NEAR(t.indicator()->position().y, (1544 - 960) / 192.0f, 0.01f);
  t.release({540, 1900});
}

TEST(ButtonLongPressListener, ANonInteractableButtonFiresNothingAndKeepsTheIndicator) {
  Hold t;
  t.h->find("Canvas/Sticker")->get_component<eng::Button>()->interactable = false;
  t.press(t.screen_of(*t.h->find("Canvas/Sticker")));
  // One second is twice the usual hold, so an interactable button would have fired and hidden the
  // indicator by now.
  t.run(1);
  EXPECT_EQ(t.fired, 0);
  EXPECT_TRUE(t.indicator()->active_self());
}

// EnableOptions acts at once, while DelPart starts the particles and strips the sticker a little
// over two seconds later.
TEST(Delparticles, BringsTheControlsBackAndFinishesTheSticker) {
  test::GameWorld g;
  eng::Node* h = build(g, R"([{"name": "Nail", "children": [
      {"name": "Sticker", "components": [{"type": "Image"}, {"type": "Button"}, {"type": "ButtonLongPressListener"},
          {"type": "Delparticles", "part": "Sparkle", "EditOptions": "/Controls/Edit"}],
       "children": [{"name": "Sparkle", "components": [{"type": "ParticleEffect", "play_on_enable": false}]}]},
      {"name": "Other"}]},
    {"name": "Controls", "children": [{"name": "Edit", "active": false}, {"name": "Other"}]}])");
  eng::Node* sticker = h->find("Nail/Sticker");
  sticker->get_component<Delparticles>()->EnableOptions();
  EXPECT_TRUE(h->find("Controls/Edit")->active_self());
  // Edit and the sticker both start at index 0 of two, so index 1 shows each was moved to the end
  // of its siblings. The "Other" nodes are there to make that move visible.
  EXPECT_EQ(h->find("Controls/Edit")->sibling_index(), 1);
  EXPECT_EQ(sticker->sibling_index(), 1);

  sticker->get_component<Delparticles>()->DelPart();
  EXPECT_TRUE(h->find("Nail/Sticker/Sparkle")->get_component<eng::ParticleEffect>()->is_playing());
  g.run(2.0);
  // Components are looked up afresh for each check, since a pointer kept from before would dangle
  // once they are removed. The sticker node itself survives, so its pointer stays good.
  EXPECT_NE(sticker->get_component<Delparticles>(), nullptr);
  g.run(0.2);
  EXPECT_EQ(sticker->get_component<Delparticles>(), nullptr);
  EXPECT_EQ(sticker->get_component<eng::Button>(), nullptr);
  EXPECT_EQ(sticker->get_component<ButtonLongPressListener>(), nullptr);
  EXPECT_EQ(h->find("Nail/Sticker/Sparkle"), nullptr);
  EXPECT_NE(sticker->get_component<eng::Image>(), nullptr);  // the picture stays
}

// The index advances before the picture is shown, so the first call gives b1, not b0, and the
// third wraps to 0.
TEST(ChangeBG, ShowsTheBackgroundsInTurn) {
  test::GameWorld g;
  eng::Node* h = build(g, R"([{"name": "Bg", "components": [{"type": "Image", "sprite": "b0"},
      {"type": "ChangeBG", "Bg": "", "Bgs_sp": ["b0", "b1", "b2"]}]}, {"name": "Empty", "components": [{"type": "ChangeBG"}]}])");
  auto* change = h->find("Bg")->get_component<ChangeBG>();
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    change->BGChange();
    seen.push_back(change->indexno);
    EXPECT_EQ(h->find("Bg")->get_component<eng::Image>()->sprite.name, "b" + std::to_string(change->indexno));
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
  h->find("Empty")->get_component<ChangeBG>()->BGChange();  // no backgrounds: nothing to show
}

// The background switched away from gives its texture back; the one shown keeps its own.
TEST(ChangeBG, TheBackgroundLeftGivesItsTextureBack) {
  // Gives every name a real 1 x 1 texture, so a non-zero id means loaded and zero means given
  // back. It is declared before the world that uses it and so outlives it.
  struct Loading final : eng::NullRenderer {
    eng::TextureId load_texture(std::string_view) override { return create_texture(1, 1); }
  } renderer;
  test::GameWorld g(&renderer);
  eng::Node* h = build(g, R"([{"name": "Bg", "components": [{"type": "Image", "sprite": "photo_bg_0"},
      {"type": "ChangeBG", "Bg": "", "Bgs_sp": ["photo_bg_0", "photo_bg_1"]}]}])");
  eng::SpriteCatalog& sprites = g.w().sprites();
  // Makes sure there is a texture to give back; without it the zero checked after the switch would
  // prove nothing.
  ASSERT_NE(sprites.texture("photo_bg_0"), 0);
  h->find("Bg")->get_component<ChangeBG>()->BGChange();
  EXPECT_EQ(sprites.info("photo_bg_0").texture, 0);
  ASSERT_NE(sprites.texture("photo_bg_1"), 0);
  h->find("Bg")->get_component<ChangeBG>()->BGChange();
  EXPECT_EQ(sprites.info("photo_bg_1").texture, 0);
  EXPECT_NE(sprites.texture("photo_bg_0"), 0) << "shown again, it loads again";
}

// It climbs one unit a second: 3.5 + 0.45 = 3.95 is still short of the top, and 0.1 s more takes
// it past 4. It then restarts at -4 with the same x, a count one higher and a new opaque colour.
TEST(CatMove, RisesCountsAndStartsAgainBelow) {
  test::GameWorld g;
  eng::Node* h = build(g, R"([{"name": "Balloon", "position": [1.5, 3.5], "components": [{"type": "Image", "color": "#ffffff"},
      {"type": "CatMove"}], "children": [{"name": "Count", "components": [{"type": "Text", "text": "41"}]}]}])");
  eng::Node* b = h->find("Balloon");
  g.run(0.45);
  EXPECT_NEAR(b->position().y, 3.95f, 0.02f);
  EXPECT_EQ(h->find("Balloon/Count")->get_component<eng::Text>()->text, "41");
  g.run(0.1);
  EXPECT_NEAR(b->position().y, -4.0f, 0.05f);  // started again, a frame or two since
  EXPECT_EQ(b->position().x, 1.5f);
  EXPECT_EQ(h->find("Balloon/Count")->get_component<eng::Text>()->text, "42");
  const eng::Color c = b->get_component<eng::Image>()->color;
  EXPECT_EQ(c.a, 1);
  EXPECT_FALSE(c.r == 1 && c.g == 1 && c.b == 1);
}

TEST(Rotate, TurnsByItsSpeedEachWay) {
  test::GameWorld g;
  eng::Node* h = build(g, R"([{"name": "Cw", "components": [{"type": "Rotate", "Rotation": 0, "speed": 60}]},
      {"name": "Acw", "components": [{"type": "Rotate", "Rotation": 1, "speed": 60}]}])");
  g.run(1.0);
  // Clockwise is a negative angle. The tolerance allows about one frame, which at 60 degrees a
  // second turns 1 degree.
  EXPECT_NEAR(h->find("Cw")->local_rotation(), -60, 1.1);
  EXPECT_NEAR(h->find("Acw")->local_rotation(), 60, 1.1);
}

TEST(PlayAllAnim, RestartsItsTweensWhenEnabledAndOnRequest) {
  test::GameWorld g;
  eng::Node* h = build(g, R"([{"name": "Deco", "components": [{"type": "PlayAllAnim", "Anim": ["Heart", ""]}],
      "children": [{"name": "Heart", "components": [{"type": "NamedTweens", "tweens": [
        {"id": "Bounce", "kind": "local_move", "from": [0, 0], "to": [0, 100], "duration": 1}]}]}]}])");
  eng::Node* heart = h->find("Deco/Heart");
  g.run(0.5);
  EXPECT_GT(heart->local_position().y, 10);
  h->find("Deco")->get_component<PlayAllAnim>()->PlayAnim();
  // One frame of a one-second move over 100 units is about 1.7 at even speed, far below 10,
  // whereas a tween that merely went on would be well above it.
  g.step();
  EXPECT_LT(heart->local_position().y, 10);  // from the start again
}

TEST(PlayParticles, PlaysWithItsCuesAndSilencesEveryCueWhenHidden) {
  test::GameWorld g;
  g.load("SpaScene");  // brings the sound manager
  g.step();
  eng::Node* h = build(g, R"([{"name": "Party", "active": false, "components": [
      {"type": "ParticleEffect", "play_on_enable": false}, {"type": "PlayParticles", "part": [""], "isSound": true}]}])");
  SoundManager* sm = g.w().single<SoundManager>();
  ASSERT_NE(sm, nullptr);
  // The loaded scene may have played cues of its own, so the new ones are counted from here.
  const size_t before = sm->cues_played().size();
  h->find("Party")->set_active(true);
  EXPECT_TRUE(h->find("Party")->get_component<eng::ParticleEffect>()->is_playing());
  ASSERT_EQ(sm->cues_played().size(), before + 2);
  EXPECT_EQ(sm->cues_played()[before], 7);
  EXPECT_EQ(sm->cues_played()[before + 1], 5);
  // This cue does not come from the particles, yet hiding the node must stop it too: the silence
  // covers every single cue, not just the node's own two.
  sm->PlaySingleSound(1, false);  // another cue still sounding
  ASSERT_TRUE(sm->audio_src_Other);
  h->find("Party")->set_active(false);
  EXPECT_FALSE(sm->audio_src_Other->is_playing());
}

TEST(Board, PutsItsOwnNodeAway) {
  test::GameWorld g;
  eng::Node* h = build(g, R"([{"name": "Board", "components": [{"type": "Board"}]}])");
  h->find("Board")->get_component<Board>()->DisableObj();
  EXPECT_FALSE(h->find("Board")->active_self());
}

}  // namespace
