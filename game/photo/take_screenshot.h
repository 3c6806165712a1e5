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
// Only the read of the drawn frame happens in the capture's frame (one copy of the screen).
// The rest runs a band of rows a frame in the capture's routine, the same on every platform
// and frame for frame the same in every run: each row is cut from the read screen (resampled
// first when the window's size is not the game's), framed, handed to the gallery's encoder
// and to the preview's shrink. The flash shows in the frame after the read, as the work
// goes on; once the last row is in, the file is finished (flushed to the disk and put in
// place) in the frame after, on a worker thread where the gallery allows it; kFinishFrames
// frames later the capture waits for that, reports it and shows the preview (at once when
// there is no worker); Next shows when the flash is over. A capture
// whose node goes (the scene is left) while it is being saved is finished at once, so the
// photo is never lost; a world that closes mid-save drops it with a log line and leaves no
// half file.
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
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/core/value.h"
#include "engine/services/services.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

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

// Row y (from the top) of fit_screen(screen, width, height), into out (width x 4 bytes).
void fit_row(const eng::Picture& screen, int width, int height, int y, uint8_t* out);

// The picture shrunk to fit inside max_w x max_h, kept to its shape, each pixel the
// alpha-weighted mean of the pixels it covers; a picture that fits already comes back as it
// is (never enlarged).
eng::Picture shrink_to_fit(const eng::Picture& pic, int max_w, int max_h);

// The same shrink fed the picture a row at a time, top to bottom, so that it can be spread
// over frames: whole n x n blocks first where the shrink is two to one or more and the
// blocks divide the picture, then the area filter over a ring of the last rows it needs.
// Holds a few rows besides the shrunk picture.
class ShrinkRows {
 public:
  ShrinkRows(int width, int height, int max_w, int max_h);
  // The next row of the picture, width x 4 bytes of RGBA; rows past its height are ignored.
  void push(const uint8_t* row);
  bool done() const { return rows_in_ >= height_; }
  int rows_in() const { return rows_in_; }
  // The shrunk picture, once every row is in (empty before).
  eng::Picture take();

 private:
  void to_area(const uint8_t* row);
  void emit(int y);
  struct Spans {
    int per = 1;
    std::vector<int> first, last;  // first tap; last tap that has a share
    std::vector<float> weights;     // n_out x per
  };
  static Spans spans(int n_in, int n_out);

  int width_ = 0, height_ = 0, rows_in_ = 0;
  bool copy_ = false;  // the picture fits already: it comes back as it is
  eng::Picture out_;
  // Whole blocks (n_ >= 2): sums of the rows of the block row under way.
  int n_ = 1, block_w_ = 0, block_rows_ = 0;
  bool blocks_out_ = false;  // the blocks are the result
  std::vector<uint32_t> block_sum_;
  std::vector<uint8_t> block_row_;
  // The area filter: rows in so far, the next row out, the taps, a ring of rows shrunk across.
  int area_in_ = 0, next_out_ = 0;
  Spans xs_, ys_;
  std::vector<float> ring_, acc_;
  std::vector<int> ring_row_;
};

// Draws the frame into pic: a border of `border` pixels in `colour`, and `label` (straight
// alpha) in the bottom-right corner, kept inside the picture.
void frame_picture(eng::Picture& pic, int border, eng::Color colour, const eng::Picture* label);

// The same frame drawn into one row: row y (from the top) of a width x height picture.
struct PictureFrame {
  int width = 0, height = 0, border = 0;
  uint8_t r = 0, g = 0, b = 0;
  const eng::Picture* label = nullptr;  // null: none
  int label_x = 0, label_y = 0;
  PictureFrame(int width, int height, int border, eng::Color colour, const eng::Picture* label);
  void draw_row(uint8_t* row, int y) const;
};

class TakeScreenshot : public eng::Component {
  ENG_COMPONENT(TakeScreenshot)
 public:
  TakeScreenshot();
  ~TakeScreenshot() override;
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
  // The preview's caption: it says whether the photo is in the album.
  eng::Ref<eng::Text> SavedCaption;
  std::string SavedText = "Saved to the album!";
  std::string NotSavedText = "Oops! Not saved.";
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
  // Picture pixels cut, framed, encoded and shrunk in one frame of a capture's save.
  static constexpr int kPixelsPerStep = 1 << 17;
  // Frames a flush of the file on a worker thread is given before the capture waits for it.
  static constexpr int kFinishFrames = 6;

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
  // The picture read is being framed, saved and shrunk (the frames after the read).
  bool saving() const { return job_ != nullptr; }
  // Steps the save under way has taken (0 when none runs).
  int save_steps() const;
  // The file is being flushed to the disk and put in place (on a worker thread where the
  // gallery allows it), to be reported in the next frame.
  bool finishing() const;

  void on_disable() override;
  void on_destroy() override;
  static void reflect(eng::TypeBuilder<TakeScreenshot>& t);

 private:
  void show_picture(eng::Image& target, const eng::Picture& pic, const std::string& sprite_name);
  void show_controls(bool on);  // Ui and HideToo
  eng::Routine Flash();          // blink on, off 0.1 seconds later
  void begin_finish();           // the file's flush and link started
  void finish_capture();         // the save finished and reported, the preview shown
  struct CaptureJob;
  std::unique_ptr<CaptureJob> job_;  // the picture read, while it is framed, saved and shrunk
  bool flashing_ = false;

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
