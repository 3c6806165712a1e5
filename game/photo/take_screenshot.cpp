// Screen capture, the saved picture's frame, the gallery pick, and the storage permission.
#include "game/photo/take_screenshot.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/ui/sprite_catalog.h"
#include "game/shell/cues.h"
#include "game/audio/sound_manager.h"
#include "game/shell/keys.h"
#include "game/shell/scene_refs.h"

namespace salon {

CaptureRows capture_rows(float check, float Startpos, int H) {
  CaptureRows r;
  const float Hf = static_cast<float>(H);
  const float a = check / 100.0f;
  const float y0 = a * Hf;
  const float rows = Hf - y0;
  r.height = std::isfinite(rows) ? static_cast<int>(std::clamp(rows, -1e9f, 1e9f)) : 0;
  const float s = Startpos != 0 ? Startpos : y0;
  r.start = std::isfinite(s) ? static_cast<int>(std::clamp(s, -1e9f, 1e9f)) : 0;
  if (H <= 0) return {0, 0, true};
  if (r.start < 0) r.start = 0, r.clamped = true;
  if (r.start > H - 1) r.start = H - 1, r.clamped = true;
  if (r.height < 1) r.height = 1, r.clamped = true;
  if (r.start + r.height > H) r.height = H - r.start, r.clamped = true;
  return r;
}

std::string capture_stamp(eng::SysSeconds local) {
  using namespace std::chrono;
  const auto day = floor<days>(local);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> time{local - day};
  return fmt::format("{:04}-{:02}-{:02}_{:02}-{:02}-{:02}", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), time.hours().count(),
                     time.minutes().count(), time.seconds().count());
}

eng::Picture cut_rows(eng::Picture screen, int width, CaptureRows rows) {
  const bool has_pixels = !screen.empty() && screen.rgba.size() >= static_cast<size_t>(screen.width) * screen.height * 4;
  const int out_w = std::max(width, 0), out_h = std::max(rows.height, 0);
  if (has_pixels && screen.width == out_w && rows.start >= 0 && rows.start + out_h <= screen.height) {
    // The picture's rows are one run of the screen's: slide them to the front and drop the rest.
    const size_t row = static_cast<size_t>(out_w) * 4;
    const int first = screen.height - rows.start - out_h;  // the picture's top row, from the top
    if (first > 0)
      std::memmove(screen.rgba.data(), screen.rgba.data() + static_cast<size_t>(first) * row, row * out_h);
    screen.rgba.resize(row * out_h);
    screen.height = out_h;
    return screen;
  }
  eng::Picture out;
  out.width = out_w;
  out.height = out_h;
  out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  if (!has_pixels) return out;
  const int copy_w = std::min(out.width, screen.width);
  for (int y = 0; y < out.height; ++y) {
    // Picture row y (from the top) is screen row start + height - 1 - y (from the bottom).
    const int from_bottom = rows.start + out.height - 1 - y;
    const int src_row = screen.height - 1 - from_bottom;
    if (src_row < 0 || src_row >= screen.height) continue;
    std::copy_n(&screen.rgba[static_cast<size_t>(src_row) * screen.width * 4], static_cast<size_t>(copy_w) * 4,
                &out.rgba[static_cast<size_t>(y) * out.width * 4]);
  }
  return out;
}

ShrinkRows::Spans ShrinkRows::spans(int n_in, int n_out) {
  // For each of n_out cells over n_in source cells: the first source cell and the share of
  // each source cell it covers (`per` shares a cell, unused ones 0).
  Spans s;
  const double k = static_cast<double>(n_in) / n_out;
  // No more taps than the source has, so every tap of every output lies inside it.
  s.per = std::min(static_cast<int>(std::ceil(k)) + 1, n_in);
  s.first.resize(n_out);
  s.last.resize(n_out);
  s.weights.assign(static_cast<size_t>(n_out) * s.per, 0.0f);
  for (int o = 0; o < n_out; ++o) {
    const double a = o * k, b = std::min<double>((o + 1) * k, n_in);
    const int i0 = std::min(static_cast<int>(a), n_in - s.per);
    s.first[o] = std::max(i0, 0);
    s.last[o] = s.first[o];
    for (int j = 0; j < s.per && s.first[o] + j < n_in; ++j) {
      const int i = s.first[o] + j;
      const float w = static_cast<float>(std::max(0.0, (std::min<double>(i + 1, b) - std::max<double>(i, a)) / k));
      s.weights[static_cast<size_t>(o) * s.per + j] = w;
      if (w > 0) s.last[o] = i;
    }
  }
  return s;
}

ShrinkRows::ShrinkRows(int width, int height, int max_w, int max_h)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  if (width_ == 0 || height_ == 0 || max_w <= 0 || max_h <= 0 || (width_ <= max_w && height_ <= max_h)) {
    copy_ = true;
    out_ = eng::Picture{width_, height_, {}};
    out_.rgba.reserve(static_cast<size_t>(width_) * height_ * 4);
    return;
  }
  int in_w = width_, in_h = height_;
  {
    // Whole blocks first where the shrink is at least two to one and the blocks divide the
    // picture exactly (a capture's 1080 x 1920 by 2, 3, 4...): the same means, far less work.
    const double k0 = std::max(static_cast<double>(width_) / max_w, static_cast<double>(height_) / max_h);
    const int n = static_cast<int>(k0);
    if (n >= 2 && width_ % n == 0 && height_ % n == 0) {
      n_ = n;
      block_w_ = width_ / n;
      in_w = block_w_, in_h = height_ / n;
      block_sum_.assign(static_cast<size_t>(block_w_) * 4, 0);
      block_row_.assign(static_cast<size_t>(block_w_) * 4, 0);
      if (in_w <= max_w && in_h <= max_h) {
        blocks_out_ = true;
        out_ = eng::Picture{in_w, in_h, std::vector<uint8_t>(static_cast<size_t>(in_w) * in_h * 4)};
        return;
      }
    }
  }
  // The area filter: what a block step leaves is less than two to one, so it runs once.
  const double k = std::min(static_cast<double>(max_w) / in_w, static_cast<double>(max_h) / in_h);
  const int w = std::clamp(static_cast<int>(std::lround(in_w * k)), 1, max_w);
  const int h = std::clamp(static_cast<int>(std::lround(in_h * k)), 1, max_h);
  xs_ = spans(in_w, w);
  ys_ = spans(in_h, h);
  out_ = eng::Picture{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  ring_.assign(static_cast<size_t>(ys_.per) * w * 4, 0.0f);
  acc_.assign(static_cast<size_t>(w) * 4, 0.0f);
  ring_row_.assign(ys_.per, -1);
}

void ShrinkRows::push(const uint8_t* row) {
  if (rows_in_ >= height_) return;
  ++rows_in_;
  if (copy_) {
    out_.rgba.insert(out_.rgba.end(), row, row + static_cast<size_t>(width_) * 4);
    return;
  }
  if (n_ < 2) {
    to_area(row);
    return;
  }
  // One row of the block row under way: each block's n pixels, weighted by alpha.
  uint32_t* sum = block_sum_.data();
  for (int x = 0; x < block_w_; ++x, sum += 4) {
    const uint8_t* p = row + static_cast<size_t>(x) * n_ * 4;
    uint32_t r = 0, g = 0, b = 0, a = 0;
    for (int i = 0; i < n_; ++i, p += 4) {
      const uint32_t pa = p[3];
      r += pa * p[0], g += pa * p[1], b += pa * p[2], a += pa;
    }
    sum[0] += r, sum[1] += g, sum[2] += b, sum[3] += a;
  }
  if (++block_rows_ < n_) return;
  // The block row is whole: its means, then on to the area filter or out.
  const int block_y = rows_in_ / n_ - 1;
  uint8_t* d = blocks_out_ ? &out_.rgba[static_cast<size_t>(block_y) * block_w_ * 4] : block_row_.data();
  const float cells = static_cast<float>(n_ * n_);
  sum = block_sum_.data();
  for (int x = 0; x < block_w_; ++x, d += 4, sum += 4) {
    const uint32_t a = sum[3];
    if (a == 0) {
      d[0] = d[1] = d[2] = d[3] = 0;
      continue;
    }
    const float inv = 1.0f / static_cast<float>(a);
    d[0] = static_cast<uint8_t>(std::min(255.0f, static_cast<float>(sum[0]) * inv + 0.5f));
    d[1] = static_cast<uint8_t>(std::min(255.0f, static_cast<float>(sum[1]) * inv + 0.5f));
    d[2] = static_cast<uint8_t>(std::min(255.0f, static_cast<float>(sum[2]) * inv + 0.5f));
    d[3] = static_cast<uint8_t>(std::min(255.0f, static_cast<float>(a) / cells + 0.5f));
  }
  std::fill(block_sum_.begin(), block_sum_.end(), 0u);
  block_rows_ = 0;
  if (!blocks_out_) to_area(block_row_.data());
}

void ShrinkRows::to_area(const uint8_t* row) {
  // The row shrunk across once (premultiplied by its alpha) into the ring of the last
  // `per` rows; then every output row whose last row this was.
  const int sy = area_in_++;
  const int w = out_.width;
  float* dst = &ring_[static_cast<size_t>(sy % ys_.per) * w * 4];
  ring_row_[sy % ys_.per] = sy;
  for (int x = 0; x < w; ++x) {
    const uint8_t* p = row + static_cast<size_t>(xs_.first[x]) * 4;
    const float* wx = &xs_.weights[static_cast<size_t>(x) * xs_.per];
    float q[4] = {0, 0, 0, 0};
    for (int i = 0; i < xs_.per; ++i, p += 4) {
      const float wa = wx[i] * p[3];
      q[0] += wa * p[0], q[1] += wa * p[1], q[2] += wa * p[2], q[3] += wa;
    }
    std::copy_n(q, 4, dst + static_cast<size_t>(x) * 4);
  }
  while (next_out_ < out_.height && ys_.last[next_out_] <= sy) emit(next_out_++);
}

void ShrinkRows::emit(int y) {
  std::fill(acc_.begin(), acc_.end(), 0.0f);
  for (int j = 0; j < ys_.per; ++j) {
    const float wy = ys_.weights[static_cast<size_t>(y) * ys_.per + j];
    const int sy = ys_.first[y] + j;
    if (wy <= 0 || ring_row_[sy % ys_.per] != sy) continue;  // the ring holds every row with a share
    const float* src = &ring_[static_cast<size_t>(sy % ys_.per) * acc_.size()];
    for (size_t i = 0; i < acc_.size(); ++i) acc_[i] += wy * src[i];
  }
  const auto to8 = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
  uint8_t* d = &out_.rgba[static_cast<size_t>(y) * out_.width * 4];
  for (int x = 0; x < out_.width; ++x, d += 4) {
    const float* q = &acc_[static_cast<size_t>(x) * 4];
    if (q[3] <= 0) {
      d[0] = d[1] = d[2] = d[3] = 0;
      continue;
    }
    const float inv = 1.0f / q[3];
    d[0] = to8(q[0] * inv), d[1] = to8(q[1] * inv), d[2] = to8(q[2] * inv), d[3] = to8(q[3]);
  }
}

eng::Picture ShrinkRows::take() {
  if (!done()) return {};
  return std::move(out_);
}

eng::Picture shrink_to_fit(const eng::Picture& pic, int max_w, int max_h) {
  if (pic.empty() || max_w <= 0 || max_h <= 0 || (pic.width <= max_w && pic.height <= max_h) ||
      pic.rgba.size() < static_cast<size_t>(pic.width) * pic.height * 4)
    return pic;
  ShrinkRows shrink(pic.width, pic.height, max_w, max_h);
  for (int y = 0; y < pic.height; ++y) shrink.push(&pic.rgba[static_cast<size_t>(y) * pic.width * 4]);
  return shrink.take();
}

void fit_row(const eng::Picture& screen, int width, int height, int y, uint8_t* out) {
  const float kx = static_cast<float>(screen.width) / static_cast<float>(width);
  const float ky = static_cast<float>(screen.height) / static_cast<float>(height);
  const auto at = [&](int x, int y, int c) {
    return static_cast<float>(screen.rgba[(static_cast<size_t>(y) * screen.width + x) * 4 + c]);
  };
  const float sy = std::clamp((static_cast<float>(y) + 0.5f) * ky - 0.5f, 0.0f, static_cast<float>(screen.height - 1));
  const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, screen.height - 1);
  const float fy = sy - static_cast<float>(y0);
  for (int x = 0; x < width; ++x) {
    const float sx = std::clamp((static_cast<float>(x) + 0.5f) * kx - 0.5f, 0.0f, static_cast<float>(screen.width - 1));
    const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, screen.width - 1);
    const float fx = sx - static_cast<float>(x0);
    for (int c = 0; c < 4; ++c) {
      const float top = at(x0, y0, c) + (at(x1, y0, c) - at(x0, y0, c)) * fx;
      const float bottom = at(x0, y1, c) + (at(x1, y1, c) - at(x0, y1, c)) * fx;
      out[static_cast<size_t>(x) * 4 + c] = static_cast<uint8_t>(std::lround(top + (bottom - top) * fy));
    }
  }
}

eng::Picture fit_screen(eng::Picture screen, int width, int height) {
  if (screen.empty() || width <= 0 || height <= 0 || (screen.width == width && screen.height == height) ||
      screen.rgba.size() < static_cast<size_t>(screen.width) * screen.height * 4)
    return screen;
  eng::Picture out;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) fit_row(screen, width, height, y, &out.rgba[static_cast<size_t>(y) * width * 4]);
  return out;
}

PictureFrame::PictureFrame(int w, int h, int border_px, eng::Color colour, const eng::Picture* l)
    : width(w), height(h) {
  const auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  r = to8(colour.r), g = to8(colour.g), b = to8(colour.b);
  border = std::clamp(border_px, 0, std::max(std::min(width, height) / 2, 0));
  if (l && !l->empty() && l->rgba.size() >= static_cast<size_t>(l->width) * l->height * 4) {
    label = l;
    label_x = std::max(0, width - border - l->width - border);
    label_y = std::max(0, height - border - l->height - border);
  }
}

void PictureFrame::draw_row(uint8_t* row, int y) const {
  if (y < 0 || y >= height || width <= 0) return;
  const auto paint = [&](int from, int to) {
    for (int x = from; x < to; ++x) {
      uint8_t* p = row + static_cast<size_t>(x) * 4;
      p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    }
  };
  if (y < border || y >= height - border) {
    paint(0, width);
  } else {
    paint(0, std::min(border, width));
    paint(std::max(width - border, 0), width);
  }
  if (!label || y < label_y || y >= label_y + label->height) return;
  const uint8_t* s = &label->rgba[static_cast<size_t>(y - label_y) * label->width * 4];
  uint8_t* d = row + static_cast<size_t>(label_x) * 4;
  for (int x = 0; x < label->width && label_x + x < width; ++x, s += 4, d += 4) {
    const unsigned a = s[3];
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * a + d[c] * (255 - a) + 127) / 255);
  }
}

void frame_picture(eng::Picture& pic, int border, eng::Color colour, const eng::Picture* label) {
  if (pic.empty()) return;
  const PictureFrame frame(pic.width, pic.height, border, colour, label);
  for (int y = 0; y < pic.height; ++y) frame.draw_row(&pic.rgba[static_cast<size_t>(y) * pic.width * 4], y);
}

// ---- a capture's save, spread over frames ----------------------------------------------------

struct TakeScreenshot::CaptureJob {
  eng::Picture screen;  // as read from the renderer, the one copy of the frame
  eng::Vec2i size;      // the game's screen
  CaptureRows rows;
  eng::Picture label;   // the frame's label, a copy (the catalog may let its own go)
  std::optional<PictureFrame> frame;
  std::string file;
  eng::Vec2i preview_box{-1, -1};  // -1: no preview; 0: the whole picture
  eng::Gallery* gallery = nullptr;  // null: not saved (the reason is logged at the read)
  std::string album;
  std::unique_ptr<eng::PictureSave> save;
  std::future<std::string> finishing;  // save->finish() on a worker; after `save`, so it ends first
  std::optional<ShrinkRows> shrink;  // the preview, when there is one
  std::vector<uint8_t> row;
  int width = 0, height = 0, next = 0, steps = 0;
  bool screen_whole = false, screen_fits = false;

  bool started = false;
  void start(int border, eng::Color colour, const eng::Picture* frame_label, eng::Vec2i box) {
    started = true;
    width = std::max(size.x, 0);
    height = std::max(rows.height, 0);
    screen_whole = !screen.empty() && screen.rgba.size() >= static_cast<size_t>(screen.width) * screen.height * 4;
    screen_fits = screen_whole && screen.width == size.x && screen.height == size.y;
    if (frame_label) label = *frame_label;
    frame.emplace(width, height, border, colour, frame_label ? &label : nullptr);
    row.assign(static_cast<size_t>(width) * 4, 0);
    if (box.x >= 1 && box.y >= 1) shrink.emplace(width, height, box.x, box.y);
    else if (box.x == 0) shrink.emplace(width, height, width, height);  // no box: the picture itself
  }
  bool rows_done() const { return next >= height; }

  // Picture row y (from the top): screen row rows.start + height - 1 - y from the bottom,
  // black where the screen lacks it; then the frame.
  void make_row(int y) {
    const int from_top = size.y - rows.start - height + y;
    uint8_t* out = row.data();
    if (screen_whole && from_top >= 0 && from_top < size.y) {
      if (screen_fits)
        std::memcpy(out, &screen.rgba[static_cast<size_t>(from_top) * width * 4], row.size());
      else
        fit_row(screen, size.x, size.y, from_top, out);
    } else {
      for (size_t i = 0; i < row.size(); i += 4) out[i] = out[i + 1] = out[i + 2] = 0, out[i + 3] = 255;
    }
    frame->draw_row(out, y);
  }

  // One band of rows through the frame, the encoder and the shrink; true when every row is in.
  bool step(int pixels) {
    ++steps;
    if (gallery && !save) save = gallery->begin_png(album, file, width, height);
    const int band = std::max(1, pixels / std::max(width, 1));
    for (int end = std::min(height, next + band); next < end; ++next) {
      make_row(next);
      if (save) save->write_rows(row.data(), 1, row.size());
      if (shrink) shrink->push(row.data());
    }
    if (rows_done()) screen = eng::Picture{};  // the read frame is no longer needed
    return rows_done();
  }
};

TakeScreenshot::TakeScreenshot() = default;
TakeScreenshot::~TakeScreenshot() {
  // The world closes without disabling anything: a save still taking rows is dropped (the
  // temp file goes with it), one being put in place is waited for; either is said.
  if (!job_) return;
  if (job_->finishing.valid() && !job_->finishing.get().empty())
    world().log().info("capture: " + job_->file + " saved as the game closed");
  else
    world().log().warn("capture: " + job_->file + " not saved: the game closed while it was being saved");
}

int TakeScreenshot::save_steps() const { return job_ ? job_->steps : 0; }
bool TakeScreenshot::finishing() const { return job_ && job_->finishing.valid(); }

void TakeScreenshot::show_controls(bool on) {
  show(Ui, on);
  for (const auto& n : HideToo) show(n, on);
}

void TakeScreenshot::TakeAShot() {
  const double now = world().time();
  if (capturing_ || job_ || now - last_shot_at_ < kRepeatGap) {
    world().log().info("capture: a photo is being taken; this tap takes no second one");
    return;
  }
  last_shot_at_ = now;
  start_routine(CaptureIt());
}

eng::Routine TakeScreenshot::CaptureIt() {
  capturing_ = true;
  show_controls(false);
  co_await eng::EndOfFrame();  // the frame just drawn has no controls

  const eng::Vec2i screen = world().screen_size();
  const int H = screen.y;
  const float a = check / 100.0f;
  const float y0 = a * static_cast<float>(H);
  world().log().info(fmt::format("{}      {}      {}", a, y0, H));
  const CaptureRows rows = capture_rows(check, Startpos, H);
  world().log().info(std::to_string(rows.height));
  if (rows.clamped)
    world().log().warn(fmt::format("capture: check {} and Startpos {} leave the {}-row screen; taking rows {} to {}",
                                   check, Startpos, H, rows.start, rows.start + rows.height - 1));
  play_cue(*this, cue::Shutter, false);

  // The one copy made in this frame: the drawn frame, as the renderer gives it.
  auto job = std::make_unique<CaptureJob>();
  job->screen = services().renderer ? services().renderer->read_screen() : eng::Picture{};
  if (!job->screen.empty() && (job->screen.width != screen.x || job->screen.height != screen.y))
    world().log().info(fmt::format("capture: the window shows {}x{} pixels; the picture is made at {}x{}",
                                   job->screen.width, job->screen.height, screen.x, screen.y));
  job->size = screen;
  job->rows = rows;

  const eng::SysSeconds now = services().clock ? services().clock->local_now()
                                               : std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  const std::string file = ScreenShotName + capture_stamp(now) + ".png";
  if (services().store) services().store->set_string(keys::ImageName, ScreenShotName);
  ++capture_count_;
  last_file_ = file;
  last_saved_.clear();
  job->file = file;
  job->album = GameName;
  if (services().permissions && !services().permissions->granted(kStoragePermission))
    world().log().error("capture: " + file + " not saved: the permission to write to the gallery is not given");
  else if (!services().gallery)
    world().log().error("capture: " + file + " not saved: there is no gallery");
  else
    job->gallery = services().gallery;

  eng::Vec2i& box = job->preview_box;  // {-1, -1}: no preview
  if (obj) {
    // The preview is made at the size of its box (the whole picture when it has none).
    const eng::Vec2 b = box_of(*obj);
    box = b.x >= 1 && b.y >= 1 ? eng::Vec2i{static_cast<int>(std::ceil(b.x)), static_cast<int>(std::ceil(b.y))}
                               : eng::Vec2i{0, 0};
  }
  last_size_ = {std::max(screen.x, 0), std::max(rows.height, 0)};
  job_ = std::move(job);

  show_controls(true);
  capturing_ = false;
  co_await eng::EndOfFrame();
  start_routine(Flash());
  // The buffers and the frame's label (which may have to be read from its file) are made
  // now, not in the frame of the read.
  if (job_) {
    const eng::Picture* label = FrameSprite.empty() ? nullptr : world().sprites().pixels(FrameSprite.name);
    job_->start(FrameBorder, FrameColour, label, job_->preview_box);
  }
  // The rest of the picture a band a frame from the next frame on; then the file's end, its
  // flush and its link, started in a frame of their own.
  do co_await eng::NextFrame();
  while (job_ && !job_->step(kPixelsPerStep));
  if (job_) {
    co_await eng::NextFrame();
    if (job_) begin_finish();
    // A flush on a worker gets a few frames before it is waited for (a phone's flash can
    // take tens of milliseconds); always the same number, so scripts see the same frames.
    int frames = 0;
    do co_await eng::NextFrame();
    while (++frames < kFinishFrames && finishing());
    if (job_) finish_capture();
  }
  while (flashing_) co_await eng::NextFrame();
  show(Next, true);
  world().log().info(file);
}

eng::Routine TakeScreenshot::Flash() {
  flashing_ = true;
  show(blink, true);
  co_await eng::Seconds(0.1);
  show(blink, false);
  flashing_ = false;
}

void TakeScreenshot::begin_finish() {
  if (!job_ || !job_->save || job_->finishing.valid() || !job_->rows_done() || !job_->save->finishes_off_thread())
    return;
#ifndef __EMSCRIPTEN__  // the page is built without threads
  try {
    job_->finishing = std::async(std::launch::async, [save = job_->save.get()] { return save->finish(); });
  } catch (const std::system_error&) {
    // No thread to be had: finish_capture does it on this one.
  }
#endif
}

void TakeScreenshot::finish_capture() {
  std::unique_ptr<CaptureJob> job = std::move(job_);
  if (!job) return;
  if (!job->started) {
    const eng::Picture* label = FrameSprite.empty() ? nullptr : world().sprites().pixels(FrameSprite.name);
    job->start(FrameBorder, FrameColour, label, job->preview_box);
  }
  while (!job->rows_done()) job->step(job->width * std::max(job->height, 1));
  bool saved = false;
  if (job->save) {
    last_saved_ = job->finishing.valid() ? job->finishing.get() : job->save->finish();
    job->save.reset();
    if (last_saved_.empty())
      world().log().error("capture: " + job->file +
                          " not saved: the gallery could not write it (no folder, no room or no access)");
    else
      ++saved_count_;
    saved = !last_saved_.empty();
  }
  if (eng::Text* caption = SavedCaption.get()) caption->set_text(saved ? SavedText : NotSavedText);
  if (obj && job->shrink) {
    if (preview_sprite_.empty()) preview_sprite_ = fmt::format("capture:{}", id());
    const eng::Picture preview = job->shrink->take();
    last_preview_size_ = {preview.width, preview.height};
    show_picture(*obj, preview, preview_sprite_);
  }
}

eng::Vec2 TakeScreenshot::box_of(eng::Image& target) {
  eng::Node& n = target.node();
  if (!n.has_rect()) return {0, 0};
  return boxes_.try_emplace(&target, n.rect().size).first->second;
}

void TakeScreenshot::show_picture(eng::Image& target, const eng::Picture& pic, const std::string& sprite_name) {
  world().sprites().add_picture(sprite_name, pic);
  target.set_sprite(eng::Sprite{sprite_name});
  // The whole picture, kept to its shape inside the box the scene gave the image.
  eng::Node& n = target.node();
  if (!n.has_rect() || pic.width <= 0 || pic.height <= 0) return;
  const eng::Vec2 box = box_of(target);
  const float k = std::min(box.x / static_cast<float>(pic.width), box.y / static_cast<float>(pic.height));
  n.set_size({static_cast<float>(pic.width) * k, static_cast<float>(pic.height) * k});
}

void TakeScreenshot::GetFromGaller() {
  eng::Ref<TakeScreenshot> self(this);
  if (!services().gallery) return;
  services().gallery->pick_picture([self](std::string path) {
    TakeScreenshot* me = self.get();
    if (!me) return;
    me->world().log().info("Image path: " + path);
    if (path.empty()) return;
    std::optional<eng::Picture> pic = me->services().gallery->load_picture(path, 1024);
    if (!pic || pic->empty()) {
      me->world().log().warn("Couldn't load texture from " + path);
      return;
    }
    if (!me->ScreenImg) return;
    if (me->picked_sprite_.empty()) me->picked_sprite_ = fmt::format("picked:{}", me->id());
    me->show_picture(*me->ScreenImg, *pic, me->picked_sprite_);
    me->ScreenImg->node().set_active(true);
  });
}

void TakeScreenshot::on_disable() {
  // A capture cut off by the scene gives the controls back; a photo being saved is saved
  // now, whole, since its routine stops here.
  if (capturing_) show_controls(true);
  capturing_ = false;
  if (flashing_) show(blink, false);
  flashing_ = false;
  if (job_) {
    world().log().info("capture: " + job_->file + " was still being saved as the capture stopped; saving the rest now");
    finish_capture();
  }
}

void TakeScreenshot::on_destroy() {
  if (!preview_sprite_.empty()) world().sprites().remove_picture(preview_sprite_);
  if (!picked_sprite_.empty()) world().sprites().remove_picture(picked_sprite_);
}

void TakeScreenshot::reflect(eng::TypeBuilder<TakeScreenshot>& t) {
  t.field("blink", &TakeScreenshot::blink)
      .field("Ui", &TakeScreenshot::Ui).required()
      .field("HideToo", &TakeScreenshot::HideToo)
      .field("GameName", &TakeScreenshot::GameName)
      .field("ScreenShotName", &TakeScreenshot::ScreenShotName)
      .field("obj", &TakeScreenshot::obj)
      .field("Next", &TakeScreenshot::Next)
      .field("ScreenImg", &TakeScreenshot::ScreenImg)
      .field("SavedCaption", &TakeScreenshot::SavedCaption)
      .field("SavedText", &TakeScreenshot::SavedText)
      .field("NotSavedText", &TakeScreenshot::NotSavedText)
      .field("check", &TakeScreenshot::check)
      .field("Startpos", &TakeScreenshot::Startpos)
      .field("FrameSprite", &TakeScreenshot::FrameSprite)
      .field("FrameBorder", &TakeScreenshot::FrameBorder)
      .field("FrameColour", &TakeScreenshot::FrameColour)
      .state("saved_count", &TakeScreenshot::saved_count_)
      .state("capture_count", &TakeScreenshot::capture_count_)
      .state("last_file", &TakeScreenshot::last_file_)
      .state("last_saved", &TakeScreenshot::last_saved_)
      .state("capturing", &TakeScreenshot::capturing_)
      .method("TakeAShot", &TakeScreenshot::TakeAShot)
      .method("CaptureIt", &TakeScreenshot::CaptureIt)
      .method("GetFromGaller", &TakeScreenshot::GetFromGaller);
}

void Permissions::on_enable() {
  if (!services().permissions) return;
  eng::Permissions& perms = *services().permissions;
  if (perms.granted(kStoragePermission)) return;
  eng::Ref<Permissions> self(this);
  perms.request(kStoragePermission, [self](bool granted) {
    if (Permissions* me = self.get(); me && !granted)
      me->world().log().warn("storage permission refused: photos cannot be saved to the gallery");
  });
}

}  // namespace salon
