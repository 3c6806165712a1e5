// Every public name of the game's components, as scenes and scripts know them:
// each field reads through the automation language on a real scene that carries
// the component, and each method is bound by that name, so a scene binding or a
// script's `call` reaches it. Methods that take a node, a record or a callback
// (CoinManager.CoinAnimation, Coin, GetTarget, ChangeCamera;
// RewardPref.Deliver_Reward, SetRewardDate; the wheel's spin callbacks) are
// reached from C++ only: a scene or a script has no way to write such an
// argument. The records (reward days, wheel pieces) are read through the lists
// that hold them.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

#include "engine/script/selector.h"
#include "tests/support/game_world.h"

namespace {

// One row of the table: a type name looked up in the registry, and the names expected under it.
// The pointers refer to string literals, so they stay valid for the whole run. Either list may be
// empty; such a row still has its type checked.
struct Names {
  const char* type;
  std::vector<const char*> fields;
  std::vector<const char*> methods;
};

// By component, its fields and its bindable methods.
const std::vector<Names> kNames = {
    {"Board", {}, {"DisableObj"}},
    {"BottomBar",
     {"Board", "Cleaner", "Drops", "Fade", "FadePart", "Mask", "Next_Button", "Scrub", "Shinner", "Slider", "Tools",
      "ToolsAnim", "check", "current_Tool", "part", "tick"},
     {"BoardAnim", "EnableItems", "Next", "NextButtonOn", "PlaySound", "StartGame", "StopAnim", "enableDrops"}},
    {"ButtonLongPressListener", {"Slider"}, {}},
    {"CameraAdjust", {}, {"EnableBG", "SelectCamera"}},
    {"ChangeBG", {}, {"BGChange"}},
    {"ChangeNailColors",
     {"Buttons", "Changing_sp", "DefImage", "Done", "Part", "Select_sp", "current", "def_sp", "isImageActive",
      "isPlayAnim", "previous"},
     {"ChangeImage", "PlayPart", "SelectItem"}},
    {"CoinManager",
     {"Animation_Delay", "CoinParticle", "CoinSize", "CoinSound", "CoinsTemplate", "EaseType", "Min_AnimDuration",
      "Spread", "TypeAnimation", "cam", "coins_Queue", "instance", "isDisable", "m_Canvas"},
     {"Coinval", "PlaySound", "PrepareCoins"}},
    {"DailyGifts", {"AmountText", "DailyTimer", "Particle", "a"}, {"ClaimDailyGift"}},
    {"DailyReward",
     {"ClaimBtn", "ClaimText", "PopupReward", "SpecialrewardPref", "Status", "canClaimReward", "claimCooldown",
      "claimDeadLine", "first", "gift", "maxStreakCount", "rewardPref", "rewardsList"},
     {"ClaimReward", "UpdateRewardState", "UpdateRewardUI", "allBtnsoff"}},
    {"Delparticles", {"EditOptions", "isAttach"}, {"DelPart", "DestroyIt", "EnableOptions"}},
    {"DragScript", {"DragObj", "HideIt", "Indicator", "canvasgroup", "particle"}, {}},
    {"DressingItems", {}, {"EnableButton", "EnableIt", "PlaySound", "SelectList"}},
    {"DressingMenu",
     {"Bottom", "BottomItem", "Dress", "DressItem", "isBottom", "isDress"},
     {"ChangeImage", "EnableNext", "NoneImg", "PlayPart", "SelectItem"}},
    {"Fruits",
     {"Content", "Dirt", "FaceFruits", "FaceParticles", "FruitsBtns", "NoseBtn", "NoseStrip", "NoseStrip_sp", "SideBar",
      "Slider", "bar", "current", "fill", "previous"},
     {"ButtonStart", "Remove", "RemoveNoseStrip", "SelectFruit", "SelectNoseStrip", "SidebarOpen", "wait"}},
    {"GameManager",
     {"Instance", "LoadSceneName", "Popups", "SpinChance", "isLoadAd"},
     {"Exit", "OpenPopup", "PlayBtn"}},
    {"GotoScene", {"ResetPlayerPref", "SetPlayerPref"}, {"LoadScene", "LoadSceneWithAd"}},
    {"IncreaseSize", {"Dragparent", "Sticker", "initScale"}, {}},
    {"InstantiateDrag",
     {"Done", "DonePoint", "DragImage", "DragObj", "Scale", "isAttach", "rotate"},
     {"Cancel", "Tick"}},
    {"InstantiateObject",
     {"Buttons", "Done", "DonePoint", "Drag", "DragInstantiatePoint", "ImageInstantiatePoint", "Item_Sp", "Select_sp",
      "StickerStone", "Timer", "current", "def_sp", "previous"},
     {"InstantiateObj", "SelectItem"}},
    {"LoadScene", {}, {"Load"}},
    {"Loading", {"LoadinAd", "Slider"}, {}},
    {"MakeUpMenuBar",
     {"Buttons", "Content", "Done", "LeftScroll", "ListBars", "Select_sp", "counter", "current", "def_sp", "previous"},
     {}},
    {"MenuItems",
     {"Bar", "Buttons", "Changing_sp", "DefImage", "Def_sp", "Item_name", "Part", "Select_sp", "current", "def_sp",
      "isCheck", "isImageActive", "isPlayAnim", "previous"},
     {}},
    {"MyDragScript",
     {"ChangerImag", "ClampType", "Def", "DragObj", "GrabArea", "Indicate", "IndicatorImg", "IsSpriteChange",
      "LocalPosition", "MovetoStart", "Position", "RT", "StartPosition", "Type", "X1", "Y1", "Z", "canvas",
      "canvasgroup"},
     {"Point_Up"}},
    {"NailArt",
     {"Camera",       "Done",        "DoneButton",  "Fade",        "Fadepart",   "Finger",     "Finger_Items",
      "Finger_index", "Fingers",     "FingersBtns", "Hand",        "Hand_items", "ImagePoint", "InstantiateObj",
      "Pic",          "WorkingNail", "capture",     "countFinger", "instance",   "workingTool"},
     {"Change_Items", "FitWorkingNail", "PlaySound", "disableBtns", "init", "selectFinger"}},
    {"ObjectRotate", {"Dragparent", "Sticker", "angleOffset", "myCam", "screenPos"}, {}},
    {"PickerWheel",
     {"AnimType",
      "PickerWheelTransform",
      "Spinlock",
      "_isSpinning",
      "accumulatedWeight",
      "halfPieceAngle",
      "halfPieceAngleWithPaddings",
      "lineTemplate",
      "linesParent",
      "nonZeroChancesIndices",
      "pieceAngle",
      "pieceMaxSize",
      "pieceMinSize",
      "piecesMax",
      "piecesMin",
      "spinDuration",
      "wheelCircle",
      "wheelPieceTemplate",
      "wheelPieces",
      "wheelPiecesParent",
      "wheelSize"},
     {"Spin"}},
    {"PlayAllAnim", {}, {"PlayAnim"}},
    {"PurchaseItem",
     {"_coin", "item_Id", "item_Lock", "perform_Function", "price_Text", "value_Amount"},
     {"CallEvent", "Unlock_Item"}},
    {"RewardPref",
     {"Background", "ClaimColor", "Contentrewards", "CurrentStreakImage", "DayText", "DefaultImage", "SimpleColor",
      "particles", "rewardIcon"},
     {}},
    {"SelectionScene", {"AllScenes", "val"}, {}},
    {"SounOnOff",
     {"Btns", "Exit", "Music", "Sound", "isDone", "m_Button", "m_val", "s_Button", "s_val", "setting"},
     {"MusicOnOff", "Settings", "SoundOnOff", "SoundsSet"}},
    {"SoundManager",
     {"Instance", "SoundClips", "ToolSoundClips", "audio_src_Bg", "audio_src_Other", "audio_src_Tool"},
     {"BGSound", "PlaySingleSound", "PlayToolSound", "SoundCheck", "StopSingleSound"}},
    {"SpinButton",
     {"Close", "SpinChances", "SpinTime", "pickerWheel", "uiSpinButton"},
     {"ChanceSpin", "RewardSpin", "addList"}},
    {"Splash", {"Ads", "Slider"}, {}},
    {"TakeScreenshot",
     {"GameName", "Next", "ScreenImg", "ScreenShotName", "Startpos", "Ui", "blink", "check", "obj"},
     {"CaptureIt", "GetFromGaller", "TakeAShot"}},
    {"Targets",
     {"Simple_Targets", "Text_Targets", "a", "instance"},
     {"PlayAnim", "PlayAnim2", "PlayAnim3", "PlayAnim4", "PlayAnim5", "PlayBtnSound", "load"}},
    {"Timer",
     {"ClaimBtn", "CloseBtn", "Status", "TimerForWhat", "canClaimReward", "claimCooldown", "claimDeadLine",
      "isClaimActive", "isGiveReward"},
     {"ClaimReward", "UpdateRewardState", "UpdateRewardUI", "textUpdate"}},
    {"Tissue", {"Bar", "Drag", "Slider", "fill", "i"}, {}},
};

}  // namespace

// Compares the table with the registry alone, so no scene is loaded. The check runs one way: a
// table name must be registered, but a registered name that has no entry here is not reported, so
// a new public name has to be added to the table to be covered.
TEST(PublicNames, EveryNameIsRegisteredByItsOwnName) {
  test::GameWorld gw;
  // Misses are gathered as text and reported at the end, so one run lists them all.
  std::vector<std::string> missing;
  for (const Names& n : kNames) {
    const eng::TypeInfo* info = gw.registry.find(n.type);
    // An unknown type gives a single entry, and the continue skips its names; the loops below
    // dereference info and must not run with a null one.
    if (!info) {
      missing.push_back(fmt::format("type {}", n.type));
      continue;
    }
    // An entry in the fields list is missing only when both lookups fail, so a name registered as
    // a method also passes here. The scene test further down skips such names, which leaves this
    // loop as their only check.
    for (const char* f : n.fields)
      if (!info->find_field(f) && !info->find_method(f)) missing.push_back(fmt::format("{}.{} (field)", n.type, f));
    // The methods list is stricter: a name registered only as a field is still reported, because a
    // call needs a bound method.
    for (const char* m : n.methods)
      if (!info->find_method(m)) missing.push_back(fmt::format("{}.{}() (method)", n.type, m));
  }
  // ADD_FAILURE does not stop the test, so each missing name gets its own failure; an empty list
  // passes.
  for (auto& m : missing) ADD_FAILURE() << m;
}
// Joins each record's selector to a field name with a dot, so the first pair gives
// "@PickerWheel.wheelPieces[0].Icon". Only the resolving is tested: the value read is dropped, and
// a throw is the failure.
TEST(PublicNames, TheRecordsReadFieldByFieldThroughTheListsThatHoldThem) {
  test::GameWorld gw;
  // Both selectors need components that come with this scene, so a failed load ends the test here
  // instead of failing once for every field.
  ASSERT_TRUE(gw.load("MainMenu"));
  gw.step();
  const std::vector<std::pair<std::string, std::vector<const char*>>> records = {
      {"@PickerWheel.wheelPieces[0]", {"Icon", "Label", "Amount", "Chance", "Index", "_weight"}},
      {"@RewardPref:0.Contentrewards", {"Icon", "Name", "Type", "Value"}},
  };
  for (const auto& [list, fields] : records)
    for (const char* f : fields) EXPECT_NO_THROW(eng::resolve_selector(gw.w(), list + "." + f)) << list << "." << f;
}

// Walks the scenes and, for each type not yet seen, looks for a live component and resolves a
// selector for each of its fields. As above, a read fails only by throwing; the values themselves
// are not compared.
TEST(PublicNames, EveryFieldReadsThroughTheAutomationLanguageOnARealScene) {
  // Each scene of the game once; a name is read on the first scene that carries
  // its type.
  test::GameWorld gw;
  // Holds type names across scenes, so each type is read on one scene only, the first in the order
  // of names() that carries it.
  std::set<std::string> checked;
  std::vector<std::string> problems;
  for (const std::string& scene : gw.w().scenes().names()) {
    // A scene that does not load is passed over without a failure; its types can still turn up on
    // a later scene, and the count at the end is the guard against too many being missed.
    if (!gw.load(scene)) continue;
    gw.step();
    for (const Names& n : kNames) {
      if (checked.count(n.type)) continue;
      // Filled afresh for each type and gone before the next scene loads, so no component pointer
      // outlives the scene it came from.
      std::vector<eng::Component*> all;
      gw.w().scene_root().get_components_in_children(all);
      // The run-wide managers live in the kept tree, so a search under the scene root alone could
      // miss them.
      gw.w().kept_root().get_components_in_children(all);
      bool present = false;
      for (eng::Component* c : all) present = present || c->type_name() == n.type;
      if (!present) continue;
      // Marked before the reads, so a type whose fields fail is not tried again on a later scene
      // and still counts towards the total below.
      checked.insert(n.type);
      const eng::TypeInfo* info = gw.registry.find(n.type);
      for (const char* f : n.fields) {
        // With a null info nothing is skipped: the selector is tried anyway, and what it throws is
        // recorded.
        if (info && !info->find_field(f)) continue;  // a method of that name: the other test
        // The catch keeps one bad field from ending the whole walk. For BottomBar and tick the
        // selector is "@BottomBar:0.tick".
        try {
          eng::resolve_selector(gw.w(), fmt::format("@{}:0.{}", n.type, f));
        } catch (const std::exception& e) {
          // The scene is part of the message because the type was read there and nowhere else.
          problems.push_back(fmt::format("{}: @{}.{}: {}", scene, n.type, f, e.what()));
        }
      }
    }
  }
  for (auto& p : problems) ADD_FAILURE() << p;
  // Without this the test would pass with nothing read, for instance if no scene loaded. The table
  // has 39 rows and the division drops the half, giving 19, so at least 20 types must have been
  // found. Rows without fields count too.
  EXPECT_GT(checked.size(), kNames.size() / 2) << "most types are on a scene of the game";
}
