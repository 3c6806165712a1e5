// TakeScreenshot: takes a picture of the screen without its controls, saves it as a PNG in
// the gallery album GameName under ScreenShotName + local "yyyy-MM-dd_HH-mm-ss" + ".png", and
// shows it in obj with a short flash. GetFromGaller lets the player pick a picture and shows
// it in ScreenImg.
//
// The picture is the screen width by the integer part of H - (check / 100) * H (single
// precision), read from screen row Startpos (or, when that is 0, row (check / 100) * H)
// upward. A rectangle that would leave the screen is cut to it, with a log line. Before it is
// saved the picture gets the game's small frame (FrameSprite: a border and the name label),
// drawn into the picture itself, so the preview shows exactly what is in the file; the live
// game never shows it.
//
// A save that fails (no permission to write, no folder, full disk) is logged with its reason;
// the preview and the flash still show, and saved_count() does not move. The gallery never
// replaces a saved picture: two captures in one second keep both files.
//
// One tap, one photo: a TakeAShot while a capture runs, or within kRepeatGap seconds of the
// last one's start (the second tap of a double tap), takes nothing, with a log line.
//
// Permissions: each time it is enabled, asks for the storage permission unless it is held.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/core/value.h"
#include "engine/services/services.h"
#include "engine/ui/image.h"

namespace salon {

inline constexpr std::string_view kStoragePermission = "android.permission.WRITE_EXTERNAL_STORAGE";

// The capture rectangle in screen rows (bottom-up) for a screen H rows high.
struct CaptureRows {
  int start = 0;   // first row from the bottom
  int height = 0;  // rows
  bool clamped = false;  // the asked rectangle left the screen and was cut to it
};
CaptureRows capture_rows(float check, float Startpos, int H);

// "yyyy-MM-dd_HH-mm-ss" of a local time.
std::string capture_stamp(eng::SysSeconds local);

// Rows start .. start + height - 1 (bottom-up) of a screen picture (rows top to bottom), as a
// picture of its own; rows the screen lacks stay black.
// Cut in place when the screen is width pixels wide (the usual case: no second copy).
eng::Picture cut_rows(eng::Picture screen, int width, CaptureRows rows);
// The screen as read from a window comes in the window's pixels, which differ from the
// game's screen size when the window is bigger or smaller: resampled (bilinear) to width x
// height, so that the rows cut from it are the game's rows. A picture of that size already,
// or an empty one, comes back as it is.
eng::Picture fit_screen(eng::Picture screen, int width, int height);

// The picture shrunk to fit inside max_w x max_h, kept to its shape, each pixel the
// alpha-weighted mean of the pixels it covers; a picture that fits already comes back as it
// is (never enlarged).
eng::Picture shrink_to_fit(const eng::Picture& pic, int max_w, int max_h);

// Draws the frame into pic: a border of `border` pixels in `colour`, and `label` (straight
// alpha) in the bottom-right corner, kept inside the picture.
void frame_picture(eng::Picture& pic, int border, eng::Color colour, const eng::Picture* label);

class TakeScreenshot : public eng::Component {
  ENG_COMPONENT(TakeScreenshot)
 public:
  eng::Ref<eng::Node> blink;
  eng::Ref<eng::Node> Ui;
  // Hidden with Ui while the picture is taken: controls on canvases of their own (the coin
  // counter).
  std::vector<eng::Ref<eng::Node>> HideToo;
  std::string GameName;
  std::string ScreenShotName;
  eng::Ref<eng::Image> obj;
  eng::Ref<eng::Node> Next;
  eng::Ref<eng::Image> ScreenImg;
  float check = 0;
  float Startpos = 0;
  // The frame drawn into saved pictures: its label sprite, border width and colour.
  eng::Sprite FrameSprite;
  int FrameBorder = 14;
  eng::Color FrameColour{1.0f, 0.56f, 0.72f, 1};

  void TakeAShot();
  eng::Routine CaptureIt();
  void GetFromGaller();

  static constexpr double kRepeatGap = 0.5;  // seconds: a double tap's second tap comes sooner

  // ---- what the last capture did (scripts and tests) ----------------------------------------
  // The full picture is not kept once it is saved: the preview is the picture shrunk to the
  // box it is shown in, and this is its size (0 x 0 before the first capture).
  eng::Vec2i last_preview_size() const { return last_preview_size_; }
  eng::Vec2i last_size() const { return last_size_; }  // the saved picture's size
  const std::string& last_file() const { return last_file_; }   // the name asked for
  const std::string& last_saved() const { return last_saved_; } // the path written, "" if none
  int saved_count() const { return saved_count_; }
  int capture_count() const { return capture_count_; }

  bool capturing() const { return capturing_; }

  void on_disable() override;
  void on_destroy() override;
  static void reflect(eng::TypeBuilder<TakeScreenshot>& t);

 private:
  void show_picture(eng::Image& target, const eng::Picture& pic, const std::string& sprite_name);
  void show_controls(bool on);  // Ui and HideToo

  // The box (scene units, taken as pixels) that target was authored with.
  eng::Vec2 box_of(eng::Image& target);

  eng::Vec2i last_preview_size_{0, 0}, last_size_{0, 0};
  std::string last_file_, last_saved_;
  std::string preview_sprite_, picked_sprite_;
  std::map<const eng::Image*, eng::Vec2> boxes_;  // the authored size of obj and ScreenImg
  int saved_count_ = 0;
  int capture_count_ = 0;
  bool capturing_ = false;        // a capture runs: the controls are hidden until it is read
  double last_shot_at_ = -1e9;    // world time of the last capture's start
};

class Permissions : public eng::Component {
  ENG_COMPONENT(Permissions)
 public:
  void on_enable() override;
  static void reflect(eng::TypeBuilder<Permissions>&) {}
};

}  // namespace salon
