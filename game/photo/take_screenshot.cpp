// Screen capture, the saved picture's frame, the gallery pick, and the storage permission.
#include "game/photo/take_screenshot.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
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

namespace {
// For each of n_out cells over n_in source cells: the first source cell and the share of
// each source cell it covers (`per` shares a cell, unused ones 0).
struct Spans {
  int per = 1;
  std::vector<int> first;
  std::vector<float> weights;  // n_out * per
};
Spans area_spans(int n_in, int n_out) {
  Spans s;
  const double k = static_cast<double>(n_in) / n_out;
  // No more taps than the source has, so every tap of every output lies inside it.
  s.per = std::min(static_cast<int>(std::ceil(k)) + 1, n_in);
  s.first.resize(n_out);
  s.weights.assign(static_cast<size_t>(n_out) * s.per, 0.0f);
  for (int o = 0; o < n_out; ++o) {
    const double a = o * k, b = std::min<double>((o + 1) * k, n_in);
    const int i0 = std::min(static_cast<int>(a), n_in - s.per);
    s.first[o] = std::max(i0, 0);
    for (int j = 0; j < s.per && s.first[o] + j < n_in; ++j) {
      const int i = s.first[o] + j;
      s.weights[static_cast<size_t>(o) * s.per + j] =
          static_cast<float>(std::max(0.0, (std::min<double>(i + 1, b) - std::max<double>(i, a)) / k));
    }
  }
  return s;
}
}  // namespace

namespace {
// The mean of each n x n block (weighted by alpha), the rows and columns past the last whole
// block left out: the cheap first step of a large shrink.
eng::Picture block_mean(const eng::Picture& pic, int n) {
  const int w = pic.width / n, h = pic.height / n;
  eng::Picture out{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  const float cells = static_cast<float>(n * n);
  const size_t stride = static_cast<size_t>(pic.width) * 4;
  for (int y = 0; y < h; ++y) {
    const uint8_t* top = &pic.rgba[static_cast<size_t>(y) * n * stride];
    uint8_t* d = &out.rgba[static_cast<size_t>(y) * w * 4];
    for (int x = 0; x < w; ++x, d += 4) {
      uint32_t r = 0, g = 0, b = 0, a = 0;  // in registers: no store between the reads
      for (int j = 0; j < n; ++j) {
        const uint8_t* p = top + j * stride + static_cast<size_t>(x) * n * 4;
        for (int i = 0; i < n; ++i, p += 4) {
          const uint32_t pa = p[3];
          r += pa * p[0], g += pa * p[1], b += pa * p[2], a += pa;
        }
      }
      if (a == 0) {
        d[0] = d[1] = d[2] = d[3] = 0;
        continue;
      }
      const float inv = 1.0f / static_cast<float>(a);
      d[0] = static_cast<uint8_t>(std::min(255.0f, static_cast<float>(r) * inv + 0.5f));
      d[1] = static_cast<uint8_t>(std::min(255.0f, static_cast<float>(g) * inv + 0.5f));
      d[2] = static_cast<uint8_t>(std::min(255.0f, static_cast<float>(b) * inv + 0.5f));
      d[3] = static_cast<uint8_t>(std::min(255.0f, static_cast<float>(a) / cells + 0.5f));
    }
  }
  return out;
}
}  // namespace

eng::Picture shrink_to_fit(const eng::Picture& pic, int max_w, int max_h) {
  if (pic.empty() || max_w <= 0 || max_h <= 0 || (pic.width <= max_w && pic.height <= max_h) ||
      pic.rgba.size() < static_cast<size_t>(pic.width) * pic.height * 4)
    return pic;
  {
    // Whole blocks first where the shrink is at least two to one and the blocks divide the
    // picture exactly (a capture's 1080 x 1920 by 2, 3, 4...): the same means, far less work.
    const double k0 = std::max(static_cast<double>(pic.width) / max_w, static_cast<double>(pic.height) / max_h);
    const int n = static_cast<int>(k0);
    if (n >= 2 && pic.width % n == 0 && pic.height % n == 0) {
      eng::Picture blocks = block_mean(pic, n);
      if (blocks.width <= max_w && blocks.height <= max_h) return blocks;
      return shrink_to_fit(blocks, max_w, max_h);
    }
  }
  const double k = std::min(static_cast<double>(max_w) / pic.width, static_cast<double>(max_h) / pic.height);
  const int w = std::clamp(static_cast<int>(std::lround(pic.width * k)), 1, max_w);
  const int h = std::clamp(static_cast<int>(std::lround(pic.height * k)), 1, max_h);
  const Spans xs = area_spans(pic.width, w), ys = area_spans(pic.height, h);
  eng::Picture out{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  // Each source row is shrunk across once (premultiplied by its alpha) into a ring of the
  // last `ys.per` rows; each output row adds the rows it covers with their shares.
  std::vector<float> ring(static_cast<size_t>(ys.per) * w * 4), acc(static_cast<size_t>(w) * 4);
  std::vector<int> ring_row(ys.per, -1);
  const auto across = [&](int sy) -> const float* {
    float* dst = &ring[static_cast<size_t>(sy % ys.per) * w * 4];
    if (ring_row[sy % ys.per] == sy) return dst;
    ring_row[sy % ys.per] = sy;
    const uint8_t* row = &pic.rgba[static_cast<size_t>(sy) * pic.width * 4];
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = row + static_cast<size_t>(xs.first[x]) * 4;
      const float* wx = &xs.weights[static_cast<size_t>(x) * xs.per];
      float q[4] = {0, 0, 0, 0};
      for (int i = 0; i < xs.per; ++i, p += 4) {
        const float wa = wx[i] * p[3];
        q[0] += wa * p[0], q[1] += wa * p[1], q[2] += wa * p[2], q[3] += wa;
      }
      std::copy_n(q, 4, dst + static_cast<size_t>(x) * 4);
    }
    return dst;
  };
  const auto to8 = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
  for (int y = 0; y < h; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (int j = 0; j < ys.per; ++j) {
      const float wy = ys.weights[static_cast<size_t>(y) * ys.per + j];
      if (wy <= 0) continue;
      const float* src = across(ys.first[y] + j);
      for (size_t i = 0; i < acc.size(); ++i) acc[i] += wy * src[i];
    }
    uint8_t* d = &out.rgba[static_cast<size_t>(y) * w * 4];
    for (int x = 0; x < w; ++x, d += 4) {
      const float* q = &acc[static_cast<size_t>(x) * 4];
      if (q[3] <= 0) {
        d[0] = d[1] = d[2] = d[3] = 0;
        continue;
      }
      const float inv = 1.0f / q[3];
      d[0] = to8(q[0] * inv), d[1] = to8(q[1] * inv), d[2] = to8(q[2] * inv), d[3] = to8(q[3]);
    }
  }
  return out;
}

eng::Picture fit_screen(eng::Picture screen, int width, int height) {
  if (screen.empty() || width <= 0 || height <= 0 || (screen.width == width && screen.height == height) ||
      screen.rgba.size() < static_cast<size_t>(screen.width) * screen.height * 4)
    return screen;
  eng::Picture out;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * height * 4);
  const float kx = static_cast<float>(screen.width) / static_cast<float>(width);
  const float ky = static_cast<float>(screen.height) / static_cast<float>(height);
  const auto at = [&](int x, int y, int c) {
    return static_cast<float>(screen.rgba[(static_cast<size_t>(y) * screen.width + x) * 4 + c]);
  };
  for (int y = 0; y < height; ++y) {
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
        out.rgba[(static_cast<size_t>(y) * width + x) * 4 + c] =
            static_cast<uint8_t>(std::lround(top + (bottom - top) * fy));
      }
    }
  }
  return out;
}

void frame_picture(eng::Picture& pic, int border, eng::Color colour, const eng::Picture* label) {
  if (pic.empty()) return;
  const auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  const uint8_t cr = to8(colour.r), cg = to8(colour.g), cb = to8(colour.b);
  const int b = std::clamp(border, 0, std::min(pic.width, pic.height) / 2);
  for (int y = 0; y < pic.height; ++y) {
    const bool edge_row = y < b || y >= pic.height - b;
    for (int x = 0; x < pic.width; ++x) {
      if (!edge_row && x >= b && x < pic.width - b) {
        x = pic.width - b - 1;  // skip the inside of the row
        continue;
      }
      uint8_t* p = &pic.rgba[(static_cast<size_t>(y) * pic.width + x) * 4];
      p[0] = cr, p[1] = cg, p[2] = cb, p[3] = 255;
    }
  }
  if (!label || label->empty() || label->rgba.size() < static_cast<size_t>(label->width) * label->height * 4) return;
  const int x0 = std::max(0, pic.width - b - label->width - b);
  const int y0 = std::max(0, pic.height - b - label->height - b);
  for (int y = 0; y < label->height && y0 + y < pic.height; ++y) {
    for (int x = 0; x < label->width && x0 + x < pic.width; ++x) {
      const uint8_t* s = &label->rgba[(static_cast<size_t>(y) * label->width + x) * 4];
      uint8_t* d = &pic.rgba[(static_cast<size_t>(y0 + y) * pic.width + x0 + x) * 4];
      const unsigned a = s[3];
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * a + d[c] * (255 - a) + 127) / 255);
    }
  }
}

void TakeScreenshot::show_controls(bool on) {
  show(Ui, on);
  for (const auto& n : HideToo) show(n, on);
}

void TakeScreenshot::TakeAShot() {
  const double now = world().time();
  if (capturing_ || now - last_shot_at_ < kRepeatGap) {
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

  eng::Picture read = services().renderer ? services().renderer->read_screen() : eng::Picture{};
  if (!read.empty() && (read.width != screen.x || read.height != screen.y))
    world().log().info(fmt::format("capture: the window shows {}x{} pixels; the picture is made at {}x{}", read.width,
                                   read.height, screen.x, screen.y));
  eng::Picture shot = cut_rows(fit_screen(std::move(read), screen.x, screen.y), screen.x, rows);
  const eng::Picture* label = FrameSprite.empty() ? nullptr : world().sprites().pixels(FrameSprite.name);
  frame_picture(shot, FrameBorder, FrameColour, label);

  const eng::SysSeconds now = services().clock ? services().clock->local_now()
                                               : std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  const std::string file = ScreenShotName + capture_stamp(now) + ".png";
  if (services().store) services().store->set_string(keys::ImageName, ScreenShotName);
  ++capture_count_;
  last_file_ = file;
  last_saved_.clear();
  if (services().permissions && !services().permissions->granted(kStoragePermission)) {
    world().log().error("capture: " + file + " not saved: the permission to write to the gallery is not given");
  } else if (!services().gallery) {
    world().log().error("capture: " + file + " not saved: there is no gallery");
  } else {
    last_saved_ = services().gallery->save_png(GameName, file, shot);
    if (last_saved_.empty())
      world().log().error("capture: " + file + " not saved: the gallery could not write it (no folder, no room or no access)");
    else
      ++saved_count_;
  }
  last_size_ = {shot.width, shot.height};

  show_controls(true);
  capturing_ = false;
  if (obj) {
    // The preview is made at the size of its box, and the full picture goes.
    if (preview_sprite_.empty()) preview_sprite_ = fmt::format("capture:{}", id());
    const eng::Vec2 box = box_of(*obj);
    eng::Picture preview = box.x >= 1 && box.y >= 1
                               ? shrink_to_fit(shot, static_cast<int>(std::ceil(box.x)), static_cast<int>(std::ceil(box.y)))
                               : std::move(shot);
    shot = eng::Picture{};
    last_preview_size_ = {preview.width, preview.height};
    show_picture(*obj, preview, preview_sprite_);
  }
  shot = eng::Picture{};
  co_await eng::EndOfFrame();
  show(blink, true);
  co_await eng::Seconds(0.1);
  show(blink, false);
  show(Next, true);
  world().log().info(file);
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
  // A capture cut off by the scene gives the controls back.
  if (capturing_) show_controls(true);
  capturing_ = false;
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
