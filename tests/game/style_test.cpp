// The makeup and dress-up scenes on their real files: the bars' hand-out order with the row's
// slide and Done, the pickers (choices, fades, stores, "none"), the dress and bottom rule,
// the finished look (tops, full dresses, indices beyond a list), undo and the surprise look,
// and the home button's question. The nail bar is built in code (its scene comes later).
#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "game/economy/purchase_item.h"
#include "game/shell/game_manager.h"
#include "game/shell/selection_scene.h"
#include "game/style/category_bar.h"
#include "game/style/final_look.h"
#include "game/style/item_picker.h"
#include "game/style/look_history.h"
#include "game/style/mirror_layer.h"
#include "tests/support/game_world.h"

namespace {

using salon::DressingMenu;
using salon::HandOutBar;
using salon::ItemPicker;
using salon::MenuItems;

struct StyleScene {
  test::GameWorld gw;
  HandOutBar* bar = nullptr;
  std::vector<ItemPicker*> pickers;

  explicit StyleScene(std::string_view name) {
    EXPECT_TRUE(gw.load(name));
    gw.step();
    bar = gw.get<HandOutBar>("/Canvas/Bar");
    EXPECT_NE(bar, nullptr);
    for (eng::Node* n = gw.node("/Canvas/Pickers"); n && pickers.size() < n->child_count();)
      pickers.push_back(n->child(pickers.size())->get_component<ItemPicker>());
  }
  ItemPicker& picker(const std::string& key) { return *gw.get<ItemPicker>("/Canvas/Pickers/" + key); }
  // What a tap on item i of a category does: the click bindings of its button.
  void choose(ItemPicker& p, int i) {
    p.SelectItem(i);
    p.EnableNext();
    gw.step();
  }
  bool responds(int k) { return bar->Buttons[static_cast<size_t>(k)]->get_component<eng::Button>()->enabled(); }
  bool marked(int k) { return bar->Buttons[static_cast<size_t>(k)]->node().child(1)->active_self(); }
  float row_x() { return bar->Content->local_position().x; }
};

// ---- the bars -------------------------------------------------------------------------------

struct HandOutCase {
  const char* scene;
  int categories;
  std::vector<int> slides_at;  // hand-out counts n that slide the row
};

class HandOut : public ::testing::TestWithParam<HandOutCase> {};

TEST_P(HandOut, HandsOutCategoriesInOrderSlidesTheRowAndShowsDone) {
  const HandOutCase& c = GetParam();
  StyleScene s(c.scene);
  ASSERT_EQ(static_cast<int>(s.pickers.size()), c.categories);
  EXPECT_EQ(s.bar->counter, 0);
  eng::Node* done = s.bar->Done.get();
  ASSERT_NE(done, nullptr);
  float x = s.row_x();
  for (int n = 0; n <= c.categories; ++n) {
    SCOPED_TRACE(n);
    for (int k = 0; k < c.categories; ++k) {
      EXPECT_EQ(s.responds(k), k <= n) << "button " << k;
      EXPECT_EQ(s.marked(k), k == n) << "marker " << k;
    }
    EXPECT_EQ(done->active_self(), n == c.categories);
    if (n == c.categories) break;
    // The newest category opens: its marker goes at once; its first choice hands out the next.
    s.bar->SelectList(n);
    EXPECT_FALSE(s.marked(n));
    s.choose(*s.pickers[static_cast<size_t>(n)], 1);
    const bool slides = std::find(c.slides_at.begin(), c.slides_at.end(), n + 1) != c.slides_at.end();
    s.gw.run(0.6);
    if (slides) x -= HandOutBar::kSlide;
    EXPECT_FLOAT_EQ(s.row_x(), x) << "after hand-out " << n + 1;
  }
  // A second report of a picker only clicks.
  s.pickers[0]->EnableNext();
  EXPECT_EQ(s.bar->counter, c.categories);
}

INSTANTIATE_TEST_SUITE_P(Bars, HandOut,
                         ::testing::Values(HandOutCase{"MakeUpScene", 9, {4, 5, 6, 7, 8}},
                                           HandOutCase{"DressingScene", 6, {4, 5}},
                                           HandOutCase{"MenDressingScene", 6, {4, 5}}),
                         [](const auto& info) { return std::string(info.param.scene); });

TEST(Bars, SwitchingHighlightsTheOpenCategoryAndIgnoresTheOpenOne) {
  StyleScene s("MakeUpScene");
  s.bar->EnableButton();  // two categories usable
  s.bar->SelectList(0);
  eng::Node* icon0 = s.bar->Buttons[0]->node().child(0);
  EXPECT_EQ(s.bar->Buttons[0]->sprite, s.bar->Select_sp);
  EXPECT_TRUE(s.gw.w().tweens().is_tweening(*icon0));
  EXPECT_TRUE(s.bar->ListBars[0]->active_self());
  const size_t cues = s.gw.audio.plays().size();
  s.bar->SelectList(0);  // the open one: nothing, not even a sound
  EXPECT_EQ(s.gw.audio.plays().size(), cues);
  s.gw.run(0.4);  // mid-pulse
  s.bar->SelectList(1);
  EXPECT_EQ(s.bar->current, 1);
  EXPECT_EQ(s.bar->previous, 1);
  EXPECT_EQ(s.bar->Buttons[0]->sprite, s.bar->def_sp);
  EXPECT_FALSE(s.gw.w().tweens().is_tweening(*icon0));
  EXPECT_EQ(icon0->local_scale().x, 1.0f);
  EXPECT_FALSE(s.bar->ListBars[0]->active_self());
  EXPECT_TRUE(s.bar->ListBars[1]->active_self());
  EXPECT_EQ(s.bar->ListBars[1]->local_position().y, -10.0f);
}

TEST(Bars, DressingEnableItHandsOutOneCategoryOnce) {
  StyleScene s("DressingScene");
  auto* bar = dynamic_cast<salon::DressingItems*>(s.bar);
  ASSERT_NE(bar, nullptr);
  bar->EnableIt();
  bar->EnableIt();
  EXPECT_EQ(bar->counter, 1);
  EXPECT_TRUE(bar->isDress);
}

// The nail bar switches only and swaps each icon between its closed and open pictures.
TEST(Bars, NailBarSwitchesIconPictures) {
  test::GameWorld gw;
  eng::World& w = gw.w();
  eng::Node* root = w.create_node("Nails");
  auto& bar = root->add_component<salon::NailBottom>();
  for (int k = 0; k < 3; ++k) {
    eng::Node* b = w.create_node("Cat" + std::to_string(k), root);
    auto& img = b->add_component<eng::Image>();
    w.create_node("Icon", b)->add_component<eng::Image>().sprite = {"closed" + std::to_string(k)};
    bar.Buttons.emplace_back(&img);
    eng::Node* list = w.create_node("List" + std::to_string(k), root);
    list->set_active(false);
    bar.ListBars.emplace_back(list);
    bar.def_icon_sp.push_back({"closed" + std::to_string(k)});
    bar.select_icon_sp.push_back({"open" + std::to_string(k)});
  }
  bar.def_sp = {"bg"};
  bar.Select_sp = {"bg_sel"};
  gw.step();
  EXPECT_EQ(bar.current, -1);  // the nail bar opens nothing by itself
  auto icon = [&](int k) { return bar.Buttons[static_cast<size_t>(k)]->node().child(0)->get_component<eng::Image>()->sprite.name; };
  bar.SelectList(2);
  EXPECT_EQ(icon(2), "open2");
  bar.SelectList(0);
  EXPECT_EQ(icon(2), "closed2");
  EXPECT_EQ(icon(0), "open0");
  EXPECT_EQ(bar.Buttons[2]->sprite.name, "bg");
  EXPECT_EQ(bar.Buttons[0]->sprite.name, "bg_sel");
  EXPECT_TRUE(bar.ListBars[0]->active_self());
  EXPECT_FALSE(bar.ListBars[2]->active_self());
}

// ---- the pickers ----------------------------------------------------------------------------

TEST(Pickers, StartUnarmedThenPutItemsOnWithAFadeAndStoreThem) {
  StyleScene s("MakeUpScene");
  ItemPicker& lips = s.picker("Lipstick");
  EXPECT_TRUE(lips.isImageActive);  // armed by the start-up call, nothing chosen
  EXPECT_EQ(lips.current, -1);
  EXPECT_FALSE(s.gw.store.has("Lipstick"));
  eng::Image& pic = *lips.DefImage;
  EXPECT_EQ(pic.get_color().a, 0.0f);  // no lipstick yet

  lips.SelectItem(3);
  EXPECT_EQ(s.gw.store.get_int("Lipstick"), 3);
  EXPECT_EQ(lips.Buttons[3]->sprite, lips.Select_sp);
  s.gw.run(0.1);
  EXPECT_EQ(pic.sprite, lips.Changing_sp[3]);
  EXPECT_LT(pic.get_color().a, 1.0f);  // fading in

  // A new choice mid-fade stops it: opaque at once, then the new item's own fades.
  lips.SelectItem(4);
  EXPECT_EQ(lips.Buttons[3]->sprite, lips.def_sp);
  s.gw.run(0.6);
  EXPECT_EQ(pic.sprite, lips.Changing_sp[4]);
  EXPECT_FLOAT_EQ(pic.get_color().a, 1.0f);

  // The same item again only makes the picture opaque: no log, store or sparkles.
  pic.set_color({1, 1, 1, 0.3f});
  s.gw.store.set_int("Lipstick", 77);
  lips.SelectItem(4);
  EXPECT_FLOAT_EQ(pic.get_color().a, 1.0f);
  EXPECT_EQ(s.gw.store.get_int("Lipstick"), 77);
}

TEST(Pickers, NoneHidesThePictureAndKeepsTheStoredItem) {
  StyleScene s("MakeUpScene");
  ItemPicker& ear = s.picker("Earings");
  ear.SelectItem(2);
  s.gw.run(0.6);
  ear.NoneImg();
  EXPECT_EQ(ear.DefImage->get_color().a, 0.0f);
  EXPECT_EQ(ear.current, -1);
  EXPECT_EQ(ear.Buttons[2]->sprite, ear.def_sp);
  EXPECT_EQ(s.gw.store.get_int("Earings"), 2);
}

// ---- the dress and bottom rule --------------------------------------------------------------

TEST(DressRule, AFullDressHidesTheBottomAndABottomHidesAFullDress) {
  StyleScene s("DressingScene");
  auto& dress = dynamic_cast<DressingMenu&>(s.picker("GirlDress"));
  auto& bottom = dynamic_cast<DressingMenu&>(s.picker("GirlBottom"));
  bottom.SelectItem(2);
  dress.SelectItem(3);  // a top: the bottom stays
  EXPECT_EQ(bottom.current, 2);
  EXPECT_FLOAT_EQ(bottom.DefImage->get_color().a, 1.0f);

  dress.SelectItem(9);  // a full dress
  EXPECT_FLOAT_EQ(bottom.DefImage->get_color().a, 0.0f);
  EXPECT_EQ(bottom.current, -1);
  EXPECT_EQ(bottom.previous, -1);
  EXPECT_TRUE(bottom.isImageActive);
  EXPECT_EQ(bottom.Buttons[2]->sprite, bottom.Select_sp);  // its last button keeps its look
  EXPECT_EQ(s.gw.store.get_int("GirlDress"), 9);
  EXPECT_EQ(s.gw.store.get_int("GirlBottom"), 2);

  bottom.SelectItem(5);  // a bottom while the full dress is worn
  EXPECT_FLOAT_EQ(bottom.DefImage->get_color().a, 1.0f);
  EXPECT_FLOAT_EQ(dress.DefImage->get_color().a, 0.0f);
  EXPECT_EQ(dress.current, -1);
  EXPECT_EQ(s.gw.store.get_int("GirlBottom"), 5);
  EXPECT_FALSE(s.gw.store.has("GirlDress")) << "the dress taken off is not stored as worn";
  // The finished look, built from the store, shows the bottom chosen last, not the dress.
  eng::Node* finish = s.gw.node("/Canvas/Ends/Finish");
  ASSERT_NE(finish, nullptr);
  finish->set_active(true);
  auto* look = s.gw.get<salon::AllWorking>("/Canvas/Ends/Finish/Look");
  ASSERT_NE(look, nullptr);
  EXPECT_TRUE(salon::look::is_top(look->GirlDress->sprite));
  EXPECT_TRUE(look->GirlBottom->node().active_self());
  EXPECT_EQ(look->GirlBottom->sprite, look->GirlBottom_sp[5]);
  finish->set_active(false);

  dress.SelectItem(1);  // a top again: shown, the bottom stays
  EXPECT_FLOAT_EQ(dress.DefImage->get_color().a, 1.0f);
  EXPECT_EQ(bottom.current, 5);
}

// ---- the finished look ----------------------------------------------------------------------

struct LookCase {
  const char* name;
  int dress, bottom;
  bool bottom_shown;
};

class FinishedLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(FinishedLook, TopsGoWithTheStoredBottomFullDressesHideIt) {
  const LookCase& c = GetParam();
  StyleScene s("DressingScene");
  s.gw.store.set_int("GirlDress", c.dress);
  s.gw.store.set_int("GirlBottom", c.bottom);
  s.gw.store.set_int("Lipstick", 4);
  eng::Node* finish = s.gw.node("/Canvas/Ends/Finish");
  ASSERT_NE(finish, nullptr);
  finish->set_active(true);
  auto* look = s.gw.get<salon::AllWorking>("/Canvas/Ends/Finish/Look");
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->GirlDress->sprite, look->GirlDress_sp[static_cast<size_t>(c.dress)]);
  EXPECT_EQ(salon::look::is_top(look->GirlDress->sprite), c.dress < 9);
  EXPECT_EQ(look->GirlBottom->node().active_self(), c.bottom_shown);
  if (c.bottom_shown) EXPECT_EQ(look->GirlBottom->sprite, look->GirlBottom_sp[static_cast<size_t>(c.bottom)]);
  EXPECT_EQ(look->Lipstick->sprite, look->Lipstick_sp[4]);
  // Composed again after a full dress, a top brings the bottom back.
  finish->set_active(false);
  s.gw.store.set_int("GirlDress", 10);
  finish->set_active(true);
  EXPECT_FALSE(look->GirlBottom->node().active_self());
  finish->set_active(false);
  s.gw.store.set_int("GirlDress", 0);
  finish->set_active(true);
  EXPECT_TRUE(look->GirlBottom->node().active_self());
}

INSTANTIATE_TEST_SUITE_P(Dresses, FinishedLook,
                         ::testing::Values(LookCase{"Top", 2, 3, true}, LookCase{"LastTop", 8, 1, true},
                                           LookCase{"FullDress", 9, 3, false}, LookCase{"LaterDress", 11, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FinishedLook, TheTopTestIsCaseSensitive) {
  struct {
    const char* sprite;
    bool top;
  } cases[] = {{"dress_Top_3", true}, {"GirlTop", true}, {"dress_top_3", false}, {"TOP", false}, {"", false}};
  for (auto& c : cases) EXPECT_EQ(salon::look::is_top({c.sprite}), c.top) << c.sprite;
}

TEST(FinishedLook, AnIndexBeyondTheListShowsTheFirstItemAndKeepsTheStoredValue) {
  StyleScene s("DressingScene");
  auto* made_up = s.gw.get<salon::SetmakeUpItems>("/Canvas/Girl");
  ASSERT_NE(made_up, nullptr);
  struct {
    const char* key;
    int stored;
  } cases[] = {{"Lipstick", 99}, {"EyesBrows", -3}};
  for (auto& c : cases) s.gw.store.set_int(c.key, c.stored);
  s.gw.w().log().clear();
  made_up->node().set_active(false);
  made_up->node().set_active(true);
  EXPECT_EQ(made_up->Lipstick->sprite, made_up->Lipstick_sp[0]);
  EXPECT_EQ(made_up->EyeBrows->sprite, made_up->EyeBrows_sp[0]);
  EXPECT_TRUE(s.gw.logged("\"Lipstick\" = 99 is beyond"));
  EXPECT_TRUE(s.gw.logged("\"EyesBrows\" = -3 is beyond"));
  for (auto& c : cases) EXPECT_EQ(s.gw.store.get_int(c.key), c.stored);
  // A full look whose lists are left empty skips those pictures without failing.
  eng::Node* n = s.gw.w().create_node("Bare");
  n->set_active(false);
  auto& bare = n->add_component<salon::AllWorking>();
  auto& pic = s.gw.w().create_node("Dress", n)->add_component<eng::Image>();
  pic.sprite = {"as_authored"};
  bare.GirlDress = eng::Ref<eng::Image>(&pic);
  bare.GirlBottom = eng::Ref<eng::Image>(&pic);
  n->set_active(true);
  EXPECT_EQ(pic.sprite.name, "as_authored");
}

TEST(FinishedLook, MakeupSceneFinishShowsTheStoredFace) {
  StyleScene s("MakeUpScene");
  s.picker("Blush").SelectItem(3);
  s.picker("Hairs").SelectItem(5);
  s.gw.node("/Canvas/Ends/Finish")->set_active(true);
  auto* look = s.gw.get<salon::SetmakeUpItems>("/Canvas/Ends/Finish/Look");
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->Blush->sprite, look->Blush_sp[3]);
  EXPECT_EQ(look->Hairs->sprite, look->Hairs_sp[5]);
  EXPECT_EQ(look->Lipstick->sprite, look->Lipstick_sp[0]);
}

// ---- undo and surprise ----------------------------------------------------------------------

TEST(Undo, TakesBackChoicesOneByOneAsFarAsTheSceneBegan) {
  StyleScene s("DressingScene");
  auto* history = s.gw.get<salon::LookHistory>("/Canvas/Undo");
  ASSERT_NE(history, nullptr);
  eng::Button& undo = *history->UndoButton;
  EXPECT_FALSE(undo.interactable);
  ItemPicker& dress = s.picker("GirlDress");
  ItemPicker& bottom = s.picker("GirlBottom");
  const eng::Sprite first = dress.DefImage->sprite;
  dress.SelectItem(2);
  bottom.SelectItem(4);
  dress.SelectItem(10);  // a full dress hides the bottom
  EXPECT_EQ(history->steps, 3);
  EXPECT_TRUE(undo.interactable);

  history->Undo();  // the bottom comes back with the top
  EXPECT_EQ(dress.current, 2);
  EXPECT_EQ(bottom.current, 4);
  EXPECT_FLOAT_EQ(bottom.DefImage->get_color().a, 1.0f);
  EXPECT_EQ(dress.DefImage->sprite, dress.Changing_sp[2]);
  EXPECT_EQ(s.gw.store.get_int("GirlDress"), 2);
  EXPECT_EQ(dress.Buttons[2]->sprite, dress.Select_sp);
  EXPECT_EQ(dress.Buttons[10]->sprite, dress.def_sp);

  history->Undo();
  history->Undo();
  EXPECT_EQ(dress.current, -1);
  EXPECT_EQ(dress.DefImage->sprite, first);
  EXPECT_FALSE(s.gw.store.has("GirlDress"));
  EXPECT_FALSE(s.gw.store.has("GirlBottom"));
  EXPECT_FALSE(undo.interactable);
  history->Undo();  // nothing left: only the click
  EXPECT_EQ(history->steps, 0);
}

TEST(Surprise, ChoosesInHandedOutCategoriesOnlyAndIsOneUndoStep) {
  StyleScene s("MakeUpScene");
  auto* surprise = s.gw.get<salon::SurpriseLook>("/Canvas/Surprise");
  auto* history = s.gw.get<salon::LookHistory>("/Canvas/Undo");
  ASSERT_TRUE(surprise && history);
  s.choose(*s.pickers[0], 1);
  s.choose(*s.pickers[1], 1);  // three categories handed out
  const int steps = history->steps;
  for (int round = 0; round < 5; ++round) {
    std::vector<int> before;
    for (auto* p : s.pickers) before.push_back(p->current);
    surprise->Surprise();
    for (size_t k = 0; k < s.pickers.size(); ++k) {
      if (k <= 2) {
        EXPECT_NE(s.pickers[k]->current, before[k]) << k;
        ASSERT_GE(s.pickers[k]->current, 0);
        // Never a locked item.
        eng::Node& b = s.pickers[k]->Buttons[static_cast<size_t>(s.pickers[k]->current)]->node();
        if (auto* lock = b.get_component<salon::PurchaseItem>())
          EXPECT_NE(s.gw.store.get_int("Unlock_Item" + std::to_string(lock->item_Id)), 0) << k;
        EXPECT_EQ(s.gw.store.get_int(s.pickers[k]->Item_name), s.pickers[k]->current);
      } else {
        EXPECT_EQ(s.pickers[k]->current, -1) << k;
      }
    }
    EXPECT_EQ(history->steps, steps + round + 1);
  }
  EXPECT_EQ(s.bar->counter, 2);  // a surprise hands nothing out
}

// ---- home ----------------------------------------------------------------------------------

TEST(Home, AsksBeforeLeavingAnUnfinishedSceneAndLeavesAFinishedOne) {
  StyleScene s("MenDressingScene");
  auto* leave = s.gw.get<salon::LeaveAsk>("/Canvas");
  ASSERT_NE(leave, nullptr);
  leave->Home();
  EXPECT_TRUE(leave->Ask->active_self());
  EXPECT_EQ(s.gw.scene(), "MenDressingScene");
  s.gw.tap(*s.gw.node("/Canvas/Ask/Panel/Stay"));
  EXPECT_FALSE(leave->Ask->active_self());
  leave->Finished();
  leave->Home();
  s.gw.step();
  EXPECT_EQ(s.gw.scene(), "Loading");
  EXPECT_EQ(s.gw.w().single<salon::GameManager>()->LoadSceneName, "MainMenu");
}

}  // namespace

// ---- two-part items -------------------------------------------------------------------------

namespace {

// Long hair has a back part behind the body: it follows the front picture's item, and an
// item without a back leaves nothing there.
TEST(HairBack, FollowsTheFrontPictureItem) {
  StyleScene s("MakeUpScene");
  auto* back = s.gw.get<salon::MirrorLayer>("/Canvas/Face/HairsBack");
  ASSERT_NE(back, nullptr);
  ItemPicker& hair = s.picker("Hairs");
  auto& img = *back->get_component<eng::Image>();
  int with_back = -1, without_back = -1;
  for (int k = 0; k < static_cast<int>(back->Mirror_sp.size()); ++k)
    (back->Mirror_sp[static_cast<size_t>(k)].empty() ? without_back : with_back) = k;
  ASSERT_GE(with_back, 0);
  ASSERT_GE(without_back, 0);
  hair.SelectItem(with_back);
  s.gw.run(0.6);
  EXPECT_EQ(img.sprite, back->Mirror_sp[static_cast<size_t>(with_back)]);
  EXPECT_FLOAT_EQ(img.get_color().a, 1.0f);
  hair.SelectItem(without_back);
  s.gw.run(0.6);
  EXPECT_FLOAT_EQ(img.get_color().a, 0.0f);
  hair.SelectItem(with_back);
  s.gw.run(0.6);
  hair.NoneImg();  // no hair at all: no back either
  s.gw.step();
  EXPECT_FLOAT_EQ(img.get_color().a, 0.0f);
  hair.SelectItem(with_back);
  s.gw.run(0.6);
  hair.DefImage->node().set_active(false);  // a front picture switched off takes its back along
  s.gw.step();
  EXPECT_FLOAT_EQ(img.get_color().a, 0.0f);
}

}  // namespace
