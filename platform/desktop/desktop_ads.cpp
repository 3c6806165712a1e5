// The placeholder advertisement: its small state machine and its panel of kept nodes.
#include "platform/desktop/desktop_ads.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/tree/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/hit_group.h"
#include "engine/ui/sprite_catalog.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace eng {
namespace {

// Runs a pretend advertisement as a small state machine: start_showing opens one, advance counts
// its time and finishes loads, and close ends it. Each changes the state fields first and leaves
// the nodes to refresh, which copies the state into the panel that attach built. The reward
// callback waits in on_reward_ from a successful start until grant takes it out or close drops it.
// Without attach the states still run, but nothing is seen, because refresh returns when there is
// no root.
constexpr Color kDim{0, 0, 0, 0.78f};
constexpr Color kInk{1, 1, 1, 1};
constexpr Color kSoft{0.85f, 0.82f, 0.9f, 1};

Node* box(World& world, Node* parent, const char* name, Vec2 pos, Vec2 size) {
  Node* n = world.create_node(name, parent);
  n->set_local_position({pos.x, pos.y, 0});
  n->set_size(size);
  return n;
}

Text& label(World& world, Node* parent, const char* name, Vec2 pos, Vec2 size, std::string s, float px, Color c,
            bool bold) {
  Text& t = box(world, parent, name, pos, size)->add_component<Text>();
  t.text = std::move(s);
  t.font_size = px;
  t.color = c;
  t.bold = bold;
  return t;
}

}  // namespace

DesktopAds::DesktopAds(bool fill) : fill_(fill), ready_(fill) {}

// The checks go from busy to offline to not ready, and only the last of them starts a load. ready_
// is not cleared on success, so the next request needs no new load.
bool DesktopAds::start_showing(AdOverlay kind, const char* what) {
  if (showing_ != AdOverlay::None) {
    spdlog::warn("ads: {} asked for while an advertisement shows; ignored", what);
    return false;
  }
  if (!online()) {
    spdlog::info("ads: no {}: the network is not reachable", what);
    return false;
  }
  if (!ready_) {
    spdlog::info("ads: no {} ready", what);
    // A load already under way keeps its remaining time; asking again does not start it over.
    if (fill_ && load_left_ <= 0) load_left_ = kLoadTime;
    return false;
  }
  showing_ = kind;
  shown_for_ = 0;
  granted_ = false;
  refresh();
  return true;
}

void DesktopAds::show_interstitial() {
  // Counted before the checks, so refused requests are included.
  ++interstitials_;
  start_showing(AdOverlay::Interstitial, "interstitial");
}

void DesktopAds::show_rewarded(std::function<void()> on_reward) {
  ++rewarded_;
  // The callback is stored only once the video shows. A refused request therefore cannot replace
  // the callback of a video already on screen.
  if (start_showing(AdOverlay::Rewarded, "rewarded video")) on_reward_ = std::move(on_reward);
}

void DesktopAds::advance(double dt) {
  // Loading is handled before the early return below, so it goes on while no advertisement shows.
  if (load_left_ > 0) {
    load_left_ -= dt;
    if (load_left_ <= 0) {
      load_left_ = 0;
      ready_ = true;
    }
  }
  if (showing_ == AdOverlay::None) return;
  shown_for_ += dt;
  if (showing_ == AdOverlay::Rewarded && !granted_ && shown_for_ >= kRewardedCountdown) grant();
  refresh();
}

// The flag is set and the callback taken out before it runs, so a callback that calls back into
// this object cannot be paid twice. The member is cleared by hand because a moved-from
// std::function has no specified content.
void DesktopAds::grant() {
  granted_ = true;
  auto reward = std::move(on_reward_);
  on_reward_ = nullptr;
  if (reward) reward();
}

bool DesktopAds::closable() const {
  switch (showing_) {
    case AdOverlay::Interstitial: return shown_for_ >= kInterstitialLock;
    case AdOverlay::Rewarded: return true;  // before the end it pays nothing
    case AdOverlay::None: break;
  }
  return false;
}

int DesktopAds::countdown() const {
  double left = 0;
  if (showing_ == AdOverlay::Interstitial) left = kInterstitialLock - shown_for_;
  if (showing_ == AdOverlay::Rewarded && !granted_) left = kRewardedCountdown - shown_for_;
  // Rounding up keeps the last part of a second visible: 1.2 s into a rewarded video 1.8 s are
  // left and 2 is shown. The lower bound covers time that ran past the end.
  return std::max(0, static_cast<int>(std::ceil(left)));
}

void DesktopAds::set_ready(bool ready) {
  ready_ = ready;
  // Also dropped when turning ready off, since a load that finished later would turn it on again.
  load_left_ = 0;
}

void DesktopAds::set_fill(bool fill) {
  fill_ = fill;
  // Stops only a load under way; an advertisement that is already ready stays ready.
  if (!fill) load_left_ = 0;
}

bool DesktopAds::grant_now() {
  if (showing_ != AdOverlay::Rewarded || granted_) {
    spdlog::warn("ads: no rewarded video waiting to pay");
    return false;
  }
  // shown_for_ is left alone; granted_ is what keeps advance from paying again when the countdown
  // is reached.
  grant();
  refresh();
  return true;
}

bool DesktopAds::close() {
  if (showing_ == AdOverlay::None) {
    spdlog::warn("ads: nothing to close");
    return false;
  }
  if (!closable()) {
    spdlog::warn("ads: the advertisement cannot be closed yet");
    return false;
  }
  if (showing_ == AdOverlay::Rewarded && !granted_) spdlog::info("ads: the video was closed before its end; no reward");
  showing_ = AdOverlay::None;
  // Drops a reward that was not earned. granted_ keeps its value until the next start, so
  // reward_granted still answers after closing.
  on_reward_ = nullptr;
  refresh();
  return true;
}

void DesktopAds::attach(World& world) {
  // A second call builds nothing while the first panel exists.
  if (root_) return;
  Node* root = world.create_node("AdPanel");
  root->add_component<Canvas>().sort_order = kSortOrder;
  world.keep_across_loads(root);

  Node* dim = box(world, root, "Dim", {0, 0}, {4000, 4000});
  Image& shade = dim->add_component<Image>();
  shade.sprite = Sprite{"white"};
  shade.color = kDim;
  dim->add_component<PointerHitGroup>();  // every press on the backdrop stops here

  Node* panel = box(world, root, "Panel", {0, 0}, {900, 1300});
  Image& card = panel->add_component<Image>();
  card.sprite = Sprite{kCardSprite};
  label(world, panel, "Mark", {-40, 556}, {680, 90}, "ADVERTISEMENT (placeholder)", 40, kInk, true);
  body_ = Ref<Text>(&label(world, panel, "Body", {0, -300}, {800, 80}, "", 42, kSoft, false));
  countdown_ = Ref<Text>(&label(world, panel, "Countdown", {0, -420}, {800, 80}, "", 46, kInk, true));

  Node* close = box(world, panel, "Close", {370, 560}, {120, 120});
  Image& round = close->add_component<Image>();
  round.sprite = Sprite{"btn_round"};
  Button& button = close->add_component<Button>();
  // The listener holds a plain pointer to this object, which therefore has to outlive the button,
  // and the button is kept across scene loads.
  button.on_click_event.add_listener([this] { this->close(); });
  close_label_ = Ref<Text>(&label(world, close, "Label", {0, 8}, {110, 100}, "X", 56, kInk, true));
  close_ = Ref<Node>(close);
  close_button_ = Ref<Button>(&button);
  root_ = Ref<Node>(root);
  // Built hidden even if an advertisement is already showing; the next refresh turns it on.
  root->set_active(false);
}

Node* DesktopAds::panel_root() const { return root_.get(); }
Node* DesktopAds::close_button() const { return close_.get(); }

void DesktopAds::refresh() {
  Node* root = root_.get();
  if (!root) return;
  const bool on = showing_ != AdOverlay::None;
  // Compared first, so that fitting the canvas and releasing the card happen once per change and
  // not on each frame.
  if (root->active_self() != on) {
    root->set_active(on);
    // Shown in the middle of a frame (a tap): placed in front of today's camera before it draws.
    if (auto* canvas = root->get_component<Canvas>(); canvas && on) canvas->fit();
    // The card is a large picture that shows only now and then: it goes with the panel and
    // loads again when the next advertisement shows.
    if (!on) root->world().sprites().release(kCardSprite);
  }
  if (!on) return;
  const bool rewarded = showing_ == AdOverlay::Rewarded;
  std::string body = rewarded ? "A rewarded video would play here." : "An advertisement would show here.";
  std::string count = !rewarded ? std::string()
                      : granted_ ? std::string("Reward earned! Close to go on.")
                                 : fmt::format("Reward in {}", countdown());
  // advance comes here every frame, so the texts are set only when their words change.
  if (body != shown_body_ && body_) body_->set_text(body);
  if (count != shown_count_ && countdown_) countdown_->set_text(count);
  shown_body_ = std::move(body);
  shown_count_ = std::move(count);
  const bool can_close = closable();
  if (close_button_) close_button_->interactable = can_close;
  if (close_label_) {
    // The number appears only on an interstitial, as a rewarded video can be closed at any moment:
    // after 0.6 s, 0.9 s remain and the button reads 1.
    std::string mark = can_close ? std::string("X") : std::to_string(countdown());
    if (close_label_->text != mark) close_label_->set_text(std::move(mark));
  }
}

}  // namespace eng
