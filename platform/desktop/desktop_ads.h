// Advertisements on the desktop: a placeholder panel, clearly marked as an advertisement,
// drawn over the game. No ad network is contacted. Fill (whether a video "loads") comes from
// the --ads option and from scripts; time moves with the game through advance(dt).
//
// Does:
//   [x] interstitial: counted; when ready, shows a panel that can be closed after 1.5 s
//   [x] rewarded video: counted; when ready, a 3 s countdown, then the reward callback runs
//       exactly once (inside advance, on the frame loop), then the panel can be closed
//   [x] nothing ready: nothing shows, the callback never runs, a log line says so, and a
//       video "loads": ready again 5 s later when there is fill
//   [x] script controls: set_ready, set_fill, grant_now, close
//   [x] drawing through the engine renderer and taking presses while the panel shows
// Does not:
//   [ ] play video or sound, or pause the game beneath (the app decides)
//   [ ] destroy its one white texture (it lives as long as the renderer)
#pragma once
#include <functional>

#include "engine/core/math.h"
#include "engine/services/services.h"
#include "platform/desktop/overlay_draw.h"

namespace eng {

enum class AdOverlay { None, Interstitial, Rewarded };

class DesktopAds final : public AdService {
 public:
  static constexpr double kInterstitialLock = 1.5;   // seconds before it can be closed
  static constexpr double kRewardedCountdown = 3.0;  // seconds before the reward
  static constexpr double kLoadTime = 5.0;           // seconds for a video to "load"

  // fill: an advertisement is ready from the start, and loads again after a miss.
  explicit DesktopAds(bool fill);

  // ---- AdService --------------------------------------------------------------------------
  void show_interstitial() override;
  // One flag for both kinds: "--ads empty" and "ads ready off" leave neither ready.
  bool interstitial_ready() override { return ready_ && showing_ == AdOverlay::None; }
  bool rewarded_ready() override { return ready_; }
  void show_rewarded(std::function<void()> on_reward) override;
  int interstitials_requested() override { return interstitials_; }
  int rewarded_requested() override { return rewarded_; }

  // ---- time and state ---------------------------------------------------------------------
  void advance(double dt);  // game time; may run the reward callback
  AdOverlay showing() const { return showing_; }
  bool closable() const;
  // Whole seconds left before the panel can be closed (interstitial) or pays (rewarded).
  int countdown() const;
  bool reward_granted() const { return granted_; }

  // ---- script controls ("ads ready on|off", "ads fill on|off", "ads reward", "ads close") --
  void set_ready(bool ready);  // off also stops a video that is loading
  void set_fill(bool fill);    // whether later loads succeed
  bool grant_now();            // rewarded panel: pays at once; false when there is none to pay
  bool close();                // false (logged) when nothing shows or it is not closable yet

  // ---- the panel on screen (pixels, origin bottom-left) -----------------------------------
  using Box = OverlayBox;
  struct Layout {
    Box panel, close_button;
  };
  static Layout layout(Vec2i screen);
  // Draws the dimmed screen and the panel when one shows; call after the game's frame is
  // drawn and before it is presented.
  void draw(Renderer& renderer, Vec2i screen);
  // While a panel shows every press is taken (true); a press on the close button closes it
  // once it can be closed. Nothing showing: false.
  bool handle_pointer_down(Vec2 screen_pos, Vec2i screen);

 private:
  bool start_showing(AdOverlay kind, const char* what);
  void grant();

  bool fill_;
  bool ready_;
  double load_left_ = 0;  // > 0: a video is loading
  int interstitials_ = 0, rewarded_ = 0;
  AdOverlay showing_ = AdOverlay::None;
  double shown_for_ = 0;
  bool granted_ = false;
  std::function<void()> on_reward_;
  Renderer* renderer_ = nullptr;
  TextureId white_ = 0;
};

}  // namespace eng
