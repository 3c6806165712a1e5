// Advertisements on the desktop: a placeholder panel, clearly marked as an advertisement,
// shown over the game. No ad network is contacted. Fill (whether a video "loads") comes from
// the --ads option and from scripts, reachability from the network service (--offline,
// "net on|off"); time moves with the game through advance(dt).
//
// The panel is ordinary nodes kept across loads on a canvas above every other (built by
// attach): a dimmed backdrop that takes every press, the marked panel with its texts, and a
// close button. It is drawn in the world's render step and pressed through the world's input
// dispatch, so a script's tap meets it exactly as a player's does.
//
// Does:
//   [x] interstitial: counted; when ready, shows a panel that can be closed after 1.5 s
//   [x] rewarded video: counted; when ready, a 3 s video; run to its end, the reward callback
//       runs exactly once (inside advance, on the frame loop); closed before, nothing is paid
//   [x] nothing ready, or no network: nothing shows, the callback never runs, a log line says
//       so, and with fill and a network a video "loads": ready again 5 s later
//   [x] script controls: set_ready, set_fill, grant_now, close
// Does not:
//   [ ] play video or sound, or pause the game beneath (the app decides)
#pragma once
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/services/services.h"

namespace eng {

class World;
class Node;
class Text;
class Button;

enum class AdOverlay { None, Interstitial, Rewarded };

class DesktopAds final : public AdService {
 public:
  static constexpr double kInterstitialLock = 1.5;   // seconds before it can be closed
  static constexpr double kRewardedCountdown = 3.0;  // seconds of the video before the reward
  static constexpr double kLoadTime = 5.0;           // seconds for a video to "load"
  static constexpr int kSortOrder = 1000;            // the panel's canvas, above the game's
  static constexpr const char* kCardSprite = "ad_panel";  // the panel's card

  // fill: an advertisement is ready from the start, and loads again after a miss.
  explicit DesktopAds(bool fill);

  // Builds the panel's nodes in `world` (kept across loads, hidden until an ad shows).
  void attach(World& world);
  // Where reachability comes from; none: always reachable.
  void set_reachability(Reachability* net) { net_ = net; }

  // ---- AdService --------------------------------------------------------------------------
  void show_interstitial() override;
  // One flag for both kinds: "--ads empty", "ads ready off" and no network leave neither ready.
  bool interstitial_ready() override { return ready_ && online() && showing_ == AdOverlay::None; }
  bool rewarded_ready() override { return ready_ && online(); }
  bool covering() override { return showing_ != AdOverlay::None; }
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
  bool grant_now();            // rewarded panel: the video ends now and pays; false when there is none
  bool close();                // false (logged) when nothing shows or it is not closable yet

  // ---- the panel's nodes (null before attach) ---------------------------------------------
  Node* panel_root() const;
  Node* close_button() const;

 private:
  bool start_showing(AdOverlay kind, const char* what);
  void grant();
  bool online() const { return !net_ || net_->reachable(); }
  void refresh();  // the panel's nodes from the state

  bool fill_;
  bool ready_;
  double load_left_ = 0;  // > 0: a video is loading
  int interstitials_ = 0, rewarded_ = 0;
  AdOverlay showing_ = AdOverlay::None;
  double shown_for_ = 0;
  bool granted_ = false;
  std::function<void()> on_reward_;
  Reachability* net_ = nullptr;
  Ref<Node> root_, close_;
  Ref<Text> body_, countdown_, close_label_;
  Ref<Button> close_button_;
  std::string shown_body_, shown_count_;
};

}  // namespace eng
