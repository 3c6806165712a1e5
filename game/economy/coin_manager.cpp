// The coin wallet: balance, pool, fly-in, text count, particle count, counters.
#include "game/economy/coin_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/tree/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "game/shell/cues.h"
#include "game/audio/sound_manager.h"
#include "game/shell/keys.h"

namespace salon {


namespace {
// One frame: the counts wait this long between steps, which any frame outlasts.
constexpr double kCountStep = 0.00000001;
constexpr double kParticleStep = 0.000000001;
constexpr double kParticleLife = 2.0;
// The width of a bold digit of the game's font, in font sizes (with a little room to spare).
constexpr float kDigitWidth = 0.72f;
}  // namespace

// The sum is taken in 64 bits, so it cannot overflow before the clamp: 999,999,990 + 50 gives
// 999,999,999, and 30 - 50 gives 0, so a spend larger than the balance empties it.
int coin_sum(int balance, int change) {
  const long long v = static_cast<long long>(balance) + change;
  return static_cast<int>(std::clamp<long long>(v, 0, kMaxCoins));
}

namespace {
// A count saved as text (by another writer, or a damaged save): its number, kept within the
// coin range; nullopt when the text is no number at all.
std::optional<int> count_in_text(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative || (i < text.size() && text[i] == '+')) ++i;
  // Blanks or a lone sign hold no digits, so they are not a number; neither is text with anything
  // after the digits, such as "12 " or "1.5".
  if (i == text.size()) return std::nullopt;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    // Capping at each digit keeps v at 1,000,000,000 or less, so v * 10 + 9 fits however many
    // digits the text has.
    v = std::min<long long>(v * 10 + (text[i] - '0'), kMaxCoins + 1LL);
  }
  return negative ? 0 : static_cast<int>(std::min<long long>(v, kMaxCoins));
}
}  // namespace

// Each key is mended in two steps, text first and range second, so that get_int below reads the
// number the first step wrote.
int repair_coin_keys(eng::ProgressStore& store, eng::Log& log) {
  int balance = 0;
  for (const keys::IntKey key : {keys::CoinCounter, keys::Coins}) {
    if (const std::string text = store.get_string(key.name); !text.empty()) {
      const std::optional<int> count = count_in_text(text);
      log.warn(fmt::format("stored \"{}\" = \"{}\" is text, not a coin count; taken as {}", key.name,
                           eng::printable_name(text), count.value_or(0)));
      store.set_int(key, count.value_or(0));
    }
    const int v = store.get_int(key);
    const int fixed = coin_sum(v, 0);
    if (v != fixed) {
      log.warn(fmt::format("stored \"{}\" = {} is not a coin count; taken as {}", key.name, v, fixed));
      store.set_int(key, fixed);
    }
    if (key.name == keys::CoinCounter.name) balance = fixed;
  }
  return balance;
}

// ---- CoinManager ----------------------------------------------------------------------------

void CoinManager::on_awake() { world().claim_single(*this); }

void CoinManager::on_enable() {
  // A later copy has given way (its node goes at the end of the frame): it makes no coins.
  if (world().single<CoinManager>() != this) return;
  repair_coin_keys(*services().store, world().log());
  PrepareCoins();
}

eng::Node* CoinManager::pool_parent() const { return node().child(0); }

// Each call adds kPoolSize coins to those already queued; none are replaced. The names go on from
// the queue's present length.
void CoinManager::PrepareCoins() {
  eng::Node* parent = pool_parent();
  if (!parent || !CoinsTemplate) {
    world().log().warn("CoinManager: no coin template or no pool node (child 0); no coins made");
    return;
  }
  for (int i = 0; i < kPoolSize; ++i) {
    eng::Node* coin = world().instantiate(*CoinsTemplate, parent);
    coin->set_name(fmt::format("Coin{}", coins_Queue.size()));
    coin->set_local_scale({CoinSize, CoinSize, CoinSize});
    coin->set_active(false);
    coins_Queue.emplace_back(coin);
  }
}

// This is the number on show, which can lag behind the balance in CoinCounter while an animation
// runs.
int CoinManager::Coinval() { return services().store ? services().store->get_int(keys::Coins) : 0; }

// A null result does not cancel the animation: Coin still moves the stored number when asked to
// save, and only the text is left alone.
eng::Node* CoinManager::GetTarget(int i, bool isText) {
  if (isDisable) return nullptr;
  Targets* t = world().single<Targets>();
  if (!t) return nullptr;
  const auto& list = isText ? t->Text_Targets : t->Simple_Targets;
  if (i < 0 || i >= static_cast<int>(list.size())) {
    world().log().warn(fmt::format("CoinManager: there is no {} target {}", isText ? "text" : "simple", i));
    return nullptr;
  }
  return list[static_cast<size_t>(i)].get();
}

void CoinManager::PlaySound() { play_cue(*this, cue::Coin, false); }

// The balance moves before any routine starts, so a count cut short by a scene change loses no
// coins. With 500 stored, adding 200 makes CoinCounter 700 at once, while Coins climbs from 500
// step by step. ProcessType::None leaves the balance as it is.
void CoinManager::CoinAnimation(int amount, eng::Vec2 CollectPosition, ProcessType process, AnimWay AnimationWay,
                                bool issave, bool withText, int currentTarget, AnimType AnimType) {
  eng::ProgressStore* store = services().store;
  if (store && process != ProcessType::None) {
    const int old = store->get_int(keys::CoinCounter);
    store->set_int(keys::CoinCounter, coin_sum(old, process == ProcessType::Add ? amount : -amount));
  }
  // Held as a Ref because the counter's node may be gone by the time a coin lands.
  eng::Ref<eng::Node> endTarget(GetTarget(currentTarget, withText));
  // TextAnim is tested first and ignores AnimationWay, so Particles together with TextAnim only
  // counts the text.
  if (AnimType == AnimType::TextAnim) {
    start_routine(AnimateText(amount, process, endTarget, withText, issave));
  } else if (AnimType == AnimType::CoinAnim && AnimationWay == AnimWay::Coins) {
    start_routine(Animate(amount, CollectPosition, withText, issave, endTarget, process));
  } else if (AnimType == AnimType::CoinAnim && AnimationWay == AnimWay::Particles) {
    start_routine(ParticleText(amount, CollectPosition, withText, issave, endTarget, process));
  }
}

void CoinManager::Coin(eng::Node* Target, bool isText, bool is_save, ProcessType process, int incerement,
                       bool isReset) {
  eng::ProgressStore* store = services().store;
  if (!store) return;
  if (isReset) {
    // A reset writes the number as given, and it goes on to the text even when isText is false or
    // isDisable is set.
    store->set_int(keys::Coins, incerement);
  } else {
    if (is_save) {
      int v = store->get_int(keys::Coins);
      if (process == ProcessType::Add) v = coin_sum(v, incerement);
      else if (process == ProcessType::Subtract) v = coin_sum(v, -incerement);
      store->set_int(keys::Coins, v);
    }
    // This comes after the save, so Coins keeps moving for coins that land while no counter is
    // active.
    if (isDisable || !isText) return;
  }
  // A counter that has gone (its scene left) is not touched.
  eng::Node* label = Target ? Target->child(1) : nullptr;
  if (auto* text = label ? label->get_component<eng::Text>() : nullptr) show_count(*label, *text, Coinval());
}

void CoinManager::show_count(eng::Node& label, eng::Text& text, int count) {
  // The authored size is taken once, when the label changes. font_size is overwritten below, so
  // reading it at every step would make a shrunken size the new upper limit and the text could
  // never grow back.
  if (fitted_.get() != &text) {
    fitted_ = eng::Ref<eng::Text>(&text);
    fitted_font_ = text.font_size;
  }
  std::string digits = std::to_string(count);
  float size = fitted_font_;
  if (label.has_rect() && label.rect().size.x > 0) {
    // A label 144 wide with 5 digits fits 144 / (0.72 * 5) = 40, so an authored 48 is drawn at 40;
    // with 3 digits about 67 would fit and 48 stays.
    const float fits = label.rect().size.x / (kDigitWidth * static_cast<float>(digits.size()));
    size = std::min(size, fits);
  }
  text.font_size = size;
  text.set_text(std::move(digits));
}

// The delay comes first; then the whole loop runs without another wait, so all coins start in the
// same frame and only their random durations spread the landings.
eng::Routine CoinManager::Animate(int amount, eng::Vec2 CollectPosition, bool withText, bool issave,
                                  eng::Ref<eng::Node> endTarget, ProcessType process) {
  world().log().info(std::to_string(amount));
  co_await eng::Seconds(Animation_Delay);
  for (int i = 0; i < amount; ++i) {
    if (isDisable) co_return;
    const int n = static_cast<int>(coins_Queue.size());
    int carried = 1;
    // The queue shrinks with each launch, and its size is read again each time. From a full pool
    // of 41, an amount of 200 gives 200 / 40 = 5 per coin; 40 coins leave, the last one stays
    // queued and the remaining passes do nothing.
    if (amount >= n) {
      carried = amount / kShare;
      if (n < 2) continue;
    }
    eng::Node* coin = coins_Queue.front().get();
    coins_Queue.erase(coins_Queue.begin());
    if (!coin) continue;  // a pooled coin that was destroyed from outside
    coin->set_active(true);
    const float r = services().random ? services().random->range_float(-Spread, Spread) : 0.0f;
    coin->set_position({CollectPosition.x + r, CollectPosition.y, 0});
    const float d = services().random ? services().random->range_float(Min_AnimDuration, Max_AnimDuration)
                                      : Min_AnimDuration;
    eng::Node* point = endTarget ? endTarget->child(0) : nullptr;
    // Without a target point the tween goes nowhere but still runs its time, so the landing below
    // counts the share and returns the coin to the pool.
    const eng::Vec3 to = point ? point->position() : coin->position();
    ++in_flight_;
    eng::Ref<eng::Node> coin_ref(coin);
    // The landing keeps its own copies, since the routine's locals are gone by then; coin_ref and
    // endTarget are looked up again because either node may have been destroyed on the way.
    world().tweens().move(*coin, to, d).set_ease(EaseType).on_complete(
        [this, coin_ref, endTarget, withText, issave, process, carried] {
          --in_flight_;
          if (eng::Node* c = coin_ref.get()) {
            c->set_active(false);
            coins_Queue.push_back(coin_ref);
          }
          PlaySound();
          Coin(endTarget.get(), withText, issave, process, carried, false);
        });
  }
}

// One coin is counted per frame, so 200 coins take about 200 frames. If isDisable is set on the
// way the count stops short, and ChangeCamera later sets Coins to the balance.
eng::Routine CoinManager::AnimateText(int amount, ProcessType process, eng::Ref<eng::Node> endTarget, bool withText,
                                      bool issave) {
  PlaySound();
  for (int i = 0; i < amount && !isDisable; ++i) {
    co_await eng::Seconds(kCountStep);
    Coin(endTarget.get(), withText, issave, process, 1, false);
  }
}

eng::Routine CoinManager::ParticleText(int amount, eng::Vec2 CollectPosition, bool withText, bool issave,
                                       eng::Ref<eng::Node> endTarget, ProcessType process) {
  PlaySound();
  eng::Ref<eng::Node> burst;
  if (CoinParticle) {
    eng::Node* copy = world().instantiate(CoinParticle->node());
    copy->set_position({CollectPosition.x, CollectPosition.y, 0});
    copy->set_local_scale({CoinSize, CoinSize, CoinSize});
    copy->set_active(true);
    if (auto* fx = copy->get_component<eng::ParticleEffect>()) fx->play();
    burst = eng::Ref<eng::Node>(copy);
  }
  for (int i = 0; i < amount && !isDisable; ++i) {
    co_await eng::Seconds(kParticleStep);
    Coin(endTarget.get(), withText, issave, process, 1, false);
  }
  co_await eng::Seconds(kParticleLife);
  if (burst) world().destroy(burst.get());
}

// Settles the shown number: whatever a stopped or unsaved count left in Coins is replaced by
// CoinCounter through a reset, which adds nothing.
void CoinManager::ChangeCamera(eng::Node* target) {
  const int balance = services().store ? services().store->get_int(keys::CoinCounter) : 0;
  Coin(target, true, false, ProcessType::None, balance, true);
  cam = eng::Ref<eng::Camera>(world().main_camera());
  m_Canvas = eng::Ref<eng::Canvas>(get_component<eng::Canvas>());
  if (eng::Canvas* c = m_Canvas.get()) {
    c->mode = eng::CanvasMode::ScreenSpaceCamera;
    c->camera = cam;
  }
}

void CoinManager::reflect(eng::TypeBuilder<CoinManager>& t) {
  t.instance("instance")
      .field("CoinSound", &CoinManager::CoinSound)
      .state("coins_Queue", &CoinManager::coins_Queue)
      .field("CoinsTemplate", &CoinManager::CoinsTemplate)
      .required()
      .field("CoinParticle", &CoinManager::CoinParticle)
      .field("TypeAnimation", &CoinManager::TypeAnimation)
      .field("Animation_Delay", &CoinManager::Animation_Delay)
      .field("Min_AnimDuration", &CoinManager::Min_AnimDuration)
      .field("Max_AnimDuration", &CoinManager::Max_AnimDuration)
      .field("CoinSize", &CoinManager::CoinSize)
      .field("Spread", &CoinManager::Spread)
      .field("EaseType", &CoinManager::EaseType)
      .state("isDisable", &CoinManager::isDisable)
      .state("m_Canvas", &CoinManager::m_Canvas)
      .state("cam", &CoinManager::cam)
      .getter("in_flight", &CoinManager::in_flight)
      .method("Coinval", &CoinManager::Coinval)
      .method("PlaySound", &CoinManager::PlaySound)
      .method("PrepareCoins", &CoinManager::PrepareCoins);
}

// ---- Targets --------------------------------------------------------------------------------

void Targets::on_awake() { world().set_single(*this); }

void Targets::on_enable() {
  CoinManager* cm = world().single<CoinManager>();
  if (!cm) return;
  // Cleared before the check for a text target, so simple targets still receive coins in a scene
  // without a counter text.
  cm->isDisable = false;
  if (Text_Targets.empty()) {
    world().log().warn("Targets: no text target; the counter cannot be shown");
    return;
  }
  cm->ChangeCamera(Text_Targets[0].get());
}

// Running counts and a waiting fly-in see the flag at their next step and stop; coins already in
// flight still land and save, without touching a text.
void Targets::on_disable() {
  if (CoinManager* cm = world().single<CoinManager>()) cm->isDisable = true;
}

namespace {
void coins(const eng::Component& asker, int amount, ProcessType p, AnimWay way, bool save, bool text, int a,
           AnimType type) {
  if (CoinManager* cm = asker.world().single<CoinManager>())
    cm->CoinAnimation(amount, {0, 0}, p, way, save, text, a, type);
}
}  // namespace

void Targets::PlayAnim() { coins(*this, 200, ProcessType::Add, AnimWay::Particles, true, true, a, AnimType::TextAnim); }
// Unsaved and without text: coins fly to a simple target and CoinCounter rises by 200 while Coins
// stays.
void Targets::PlayAnim2() { coins(*this, 200, ProcessType::Add, AnimWay::Coins, false, false, a, AnimType::CoinAnim); }
void Targets::PlayAnim3() { coins(*this, 200, ProcessType::Add, AnimWay::Coins, true, true, a, AnimType::CoinAnim); }
void Targets::PlayAnim4() { coins(*this, 200, ProcessType::Subtract, AnimWay::Particles, true, true, a, AnimType::TextAnim); }
void Targets::PlayAnim5() { coins(*this, 800, ProcessType::Add, AnimWay::Particles, true, true, a, AnimType::CoinAnim); }
void Targets::load() { world().load_scene(1); }
void Targets::PlayBtnSound() { play_cue(*this, cue::Click, true); }

void Targets::reflect(eng::TypeBuilder<Targets>& t) {
  t.instance("instance")
      .field("Text_Targets", &Targets::Text_Targets)
      .required()
      .field("Simple_Targets", &Targets::Simple_Targets)
      .field("a", &Targets::a)
      .method("PlayAnim", &Targets::PlayAnim)
      .method("PlayAnim2", &Targets::PlayAnim2)
      .method("PlayAnim3", &Targets::PlayAnim3)
      .method("PlayAnim4", &Targets::PlayAnim4)
      .method("PlayAnim5", &Targets::PlayAnim5)
      .method("load", &Targets::load)
      .method("PlayBtnSound", &Targets::PlayBtnSound);
}

}  // namespace salon
