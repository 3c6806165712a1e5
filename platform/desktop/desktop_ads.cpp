// The placeholder advertisement: its small state machine, the panel layout shared by drawing
// and hit tests, and the drawing itself.
#include "platform/desktop/desktop_ads.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace eng {
namespace {

constexpr Color kDim{0, 0, 0, 0.78f};
constexpr Color kPanel{0.96f, 0.95f, 0.93f, 1};
constexpr Color kInk{0.15f, 0.12f, 0.18f, 1};
constexpr Color kButton{0.25f, 0.22f, 0.3f, 1};
constexpr Color kButtonWaiting{0.7f, 0.68f, 0.72f, 1};
constexpr Color kWhite{1, 1, 1, 1};

}  // namespace

DesktopAds::DesktopAds(bool fill) : fill_(fill), ready_(fill) {}

bool DesktopAds::start_showing(AdOverlay kind, const char* what) {
  if (showing_ != AdOverlay::None) {
    spdlog::warn("ads: {} asked for while an advertisement shows; ignored", what);
    return false;
  }
  if (!ready_) {
    spdlog::info("ads: no {} ready", what);
    if (fill_ && load_left_ <= 0) load_left_ = kLoadTime;
    return false;
  }
  showing_ = kind;
  shown_for_ = 0;
  granted_ = false;
  return true;
}

void DesktopAds::show_interstitial() {
  ++interstitials_;
  start_showing(AdOverlay::Interstitial, "interstitial");
}

void DesktopAds::show_rewarded(std::function<void()> on_reward) {
  ++rewarded_;
  if (start_showing(AdOverlay::Rewarded, "rewarded video")) on_reward_ = std::move(on_reward);
}

void DesktopAds::advance(double dt) {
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
}

void DesktopAds::grant() {
  granted_ = true;
  auto reward = std::move(on_reward_);
  on_reward_ = nullptr;
  if (reward) reward();
}

bool DesktopAds::closable() const {
  switch (showing_) {
    case AdOverlay::Interstitial: return shown_for_ >= kInterstitialLock;
    case AdOverlay::Rewarded: return granted_;
    case AdOverlay::None: break;
  }
  return false;
}

int DesktopAds::countdown() const {
  double left = 0;
  if (showing_ == AdOverlay::Interstitial) left = kInterstitialLock - shown_for_;
  if (showing_ == AdOverlay::Rewarded && !granted_) left = kRewardedCountdown - shown_for_;
  return std::max(0, static_cast<int>(std::ceil(left)));
}

void DesktopAds::set_ready(bool ready) {
  ready_ = ready;
  load_left_ = 0;
}

void DesktopAds::set_fill(bool fill) {
  fill_ = fill;
  if (!fill) load_left_ = 0;
}

bool DesktopAds::grant_now() {
  if (showing_ != AdOverlay::Rewarded || granted_) {
    spdlog::warn("ads: no rewarded video waiting to pay");
    return false;
  }
  grant();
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
  showing_ = AdOverlay::None;
  return true;
}

DesktopAds::Layout DesktopAds::layout(Vec2i screen) {
  const float w = static_cast<float>(screen.x), h = static_cast<float>(screen.y);
  Layout out;
  out.panel = {w * 0.08f, h * 0.2f, w * 0.84f, h * 0.6f};
  const float side = std::max(48.0f, std::min(w, h) * 0.11f);
  const float margin = side * 0.25f;
  out.close_button = {out.panel.x + out.panel.w - side - margin,
                      out.panel.y + out.panel.h - side - margin, side, side};
  return out;
}

bool DesktopAds::handle_pointer_down(Vec2 screen_pos, Vec2i screen) {
  if (showing_ == AdOverlay::None) return false;
  if (closable() && layout(screen).close_button.contains(screen_pos)) close();
  return true;
}

void DesktopAds::draw(Renderer& renderer, Vec2i screen) {
  if (showing_ == AdOverlay::None) return;
  if (renderer_ != &renderer || !white_) {
    renderer_ = &renderer;
    white_ = make_white_texture(renderer);
  }
  OverlayPainter paint(renderer, white_);

  const Layout at = layout(screen);
  const Box& panel = at.panel;
  const float line = std::max(24.0f, panel.w * 0.05f);
  paint.fill({0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y)}, kDim);
  paint.fill(panel, kPanel);
  paint.text({panel.x, panel.y + panel.h * 0.72f, panel.w, line * 1.6f}, "ADVERTISEMENT (placeholder)", line, kInk,
             true);

  const bool rewarded = showing_ == AdOverlay::Rewarded;
  const char* body = rewarded ? "A rewarded video would play here." : "An advertisement would show here.";
  paint.text({panel.x, panel.y + panel.h * 0.45f, panel.w, line * 1.4f}, body, line * 0.8f, kInk);
  if (rewarded) {
    paint.text({panel.x, panel.y + panel.h * 0.25f, panel.w, line * 1.4f},
               granted_ ? std::string("Reward earned! Close to go on.") : fmt::format("Reward in {}", countdown()),
               line * 0.8f, kInk);
  }

  const bool can_close = closable();
  paint.fill(at.close_button, can_close ? kButton : kButtonWaiting);
  paint.text(at.close_button, can_close ? std::string("X") : std::to_string(countdown()), at.close_button.h * 0.6f,
             kWhite, true);
}

}  // namespace eng
