// SdlRenderer in a real window, on SDL's GL renderer and on its software one, drawing into its
// frame texture as the game does in a window: the frame reads back row for row as drawn, and
// the textures the game fills itself start clear and take their updates in place; and the
// game's own window asks GL for no depth buffer. These need
// a display: tests/xvfb_window_renderer.sh runs them under Xvfb; elsewhere (SDL's dummy video
// driver, no display, no GL) they are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "tests/support/files.h"

namespace {

using eng::Color;
using eng::Picture;
using eng::SdlRenderer;
using eng::TextureId;
using eng::Vec2;
using eng::Vec2i;

bool no_display() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return (driver && std::strcmp(driver, "dummy") == 0) || (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"));
}

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

// The pixel in column x of row `row` of the picture, rows top to bottom.
Rgb px(const Picture& p, int x, int row) {
  const size_t i = (static_cast<size_t>(row) * p.width + x) * 4;
  return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
}

bool near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2; }

const Vec2 kFullUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

void rect(Vec2 out[4], float x0, float y0, float x1, float y1) {
  out[0] = {x0, y0};
  out[1] = {x1, y0};
  out[2] = {x1, y1};
  out[3] = {x0, y1};
}

class WindowRendererTest : public ::testing::TestWithParam<const char*> {
 protected:
  // A hidden window of the given size with the renderer named by the test's parameter, and
  // the game's renderer over it drawing into its frame texture at the window's own size.
  void open(Vec2i size) {
    if (no_display()) GTEST_SKIP() << "no display (run by tests/xvfb_window_renderer.sh)";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    video_ = true;
    window_ = SDL_CreateWindow("renderer test", 0, 0, size.x, size.y, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window_) << SDL_GetError();
    const bool software = std::strcmp(GetParam(), "software") == 0;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, GetParam());
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, software ? "0" : "1");
    sdl_ = SDL_CreateRenderer(window_, -1,
                              (software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) | SDL_RENDERER_TARGETTEXTURE);
    SDL_RendererInfo info{};
    if (!sdl_ || SDL_GetRendererInfo(sdl_, &info) != 0 || std::strcmp(info.name, GetParam()) != 0)
      GTEST_SKIP() << "no " << GetParam() << " renderer here: " << SDL_GetError();
    renderer_ = std::make_unique<SdlRenderer>(sdl_, assets_.path(), size, SdlRenderer::Target::Offscreen);
  }
  void TearDown() override {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, nullptr);
  }
  TextureId white() {
    const TextureId t = renderer_->create_texture(4, 4);
    const std::vector<uint8_t> white(4 * 4 * 4, 255);
    renderer_->update_texture(t, {0, 0, 4, 4}, white.data(), 16);
    return t;
  }
  // Draws the quads over a clear colour and shows the frame, then reads it as a photo does.
  template <class Draw>
  Picture frame(Color clear, Draw draw) {
    renderer_->begin_frame(clear);
    draw();
    renderer_->end_frame();
    renderer_->present();
    return renderer_->read_screen();
  }

  test::TempDir assets_{"salon-window-renderer"};
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
};

// The frame is read a band of rows at a time: every row must come back in its place, across
// the bands' edges and in the last, shorter band (1400 rows of 800 bytes are five bands).
TEST_P(WindowRendererTest, TheFrameReadsBackRowForRowAsDrawn) {
  open({200, 1400});
  if (IsSkipped() || HasFatalFailure()) return;
  const TextureId tex = white();
  const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};
  constexpr int kStripe = 23;  // rows a stripe: no band edge falls on a stripe's edge
  const Picture p = frame({0, 0, 0, 1}, [&] {
    for (int i = 0; i * kStripe < 1400; ++i) {
      const Rgb c = colours[i % 7];
      Vec2 q[4];
      rect(q, 0, static_cast<float>(1400 - (i + 1) * kStripe), 200, static_cast<float>(1400 - i * kStripe));
      renderer_->draw_quad(tex, q, kFullUv, {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1});
    }
  });
  ASSERT_EQ(p.width, 200);
  ASSERT_EQ(p.height, 1400);
  int wrong = 0;
  for (int row = 0; row < 1400; ++row)
    for (int x : {0, 100, 199}) {
      const Rgb want = colours[(row / kStripe) % 7];
      if (!near(px(p, x, row), want) && wrong++ < 5)
        ADD_FAILURE() << "row " << row << " column " << x << ": saw " << px(p, x, row) << ", drew " << want;
    }
  EXPECT_EQ(wrong, 0);
}

// A texture the game fills itself is cleared in bands when made and changed in place: the
// rows of every band start transparent, an update changes its region alone (the source's
// pitch honoured, what hangs over the edge cut off), and a later update lands over it.
TEST_P(WindowRendererTest, MadeTexturesStartClearAndTakeUpdatesInPlace) {
  open({300, 1000});
  if (IsSkipped() || HasFatalFailure()) return;
  const TextureId tex = renderer_->create_texture(300, 1000);  // 1200-byte rows: five bands
  ASSERT_NE(tex, 0);
  Vec2 whole[4];
  rect(whole, 0, 0, 300, 1000);
  const Color green{0, 1, 0, 1};
  auto draw = [&] { return frame(green, [&] { renderer_->draw_quad(tex, whole, kFullUv, {1, 1, 1, 1}); }); };
  const Picture clear = draw();
  for (int row : {0, 217, 218, 500, 871, 872, 999})
    for (int x : {0, 150, 299}) EXPECT_EQ(px(clear, x, row), (Rgb{0, 255, 0})) << "row " << row << " column " << x;

  // Red from a source 150 pixels wide, of which the region takes 100 columns and 200 rows;
  // then blue over the bottom-right corner, hanging over the texture's edges.
  std::vector<uint8_t> red(150 * 200 * 4, 0), blue(80 * 80 * 4, 0);
  for (int i = 0; i < 150 * 200; ++i) red[i * 4] = 255, red[i * 4 + 3] = 255;
  for (int i = 0; i < 80 * 80; ++i) blue[i * 4 + 2] = 255, blue[i * 4 + 3] = 255;
  renderer_->update_texture(tex, {50, 700, 100, 200}, red.data(), 150 * 4);
  renderer_->update_texture(tex, {260, 960, 80, 80}, blue.data(), 80 * 4);
  const Picture p = draw();
  struct Probe {
    int x, row;
    Rgb want;
  };
  const Probe probes[] = {{50, 700, {255, 0, 0}},   {149, 899, {255, 0, 0}}, {100, 800, {255, 0, 0}},
                          {49, 700, {0, 255, 0}},   {150, 800, {0, 255, 0}}, {100, 699, {0, 255, 0}},
                          {100, 900, {0, 255, 0}},  {260, 960, {0, 0, 255}}, {299, 999, {0, 0, 255}},
                          {259, 999, {0, 255, 0}},  {299, 959, {0, 255, 0}}, {10, 10, {0, 255, 0}}};
  for (const Probe& q : probes) EXPECT_EQ(px(p, q.x, q.row), q.want) << "column " << q.x << " row " << q.row;
}

// Nothing the game draws tests depth, so its window's GL surface has neither a depth nor a
// stencil buffer (by default SDL asks for a depth buffer as large as the window).
TEST(GameWindowTest, ItsGlSurfaceHasNoDepthOrStencilBuffer) {
  if (no_display()) GTEST_SKIP() << "no display (run by tests/xvfb_window_renderer.sh)";
  std::string why;
  auto window = eng::SdlWindow::open({1080, 1920}, "depth test", why, eng::RendererChoice::opengl);
  ASSERT_TRUE(window) << why;
  SDL_RendererInfo info{};
  ASSERT_EQ(SDL_GetRendererInfo(window->renderer(), &info), 0) << SDL_GetError();
  if (std::strcmp(info.name, "opengl") != 0) GTEST_SKIP() << "no GL renderer here: " << info.name;
  // GL's own answer for the window's surface (its framebuffer is the one bound: nothing has
  // drawn into a texture yet). SDL_GL_GetAttribute asks in a way GL refuses when there is none.
  using GetIntegerv = void (*)(unsigned, int*);
  const auto get = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
  ASSERT_TRUE(get && SDL_GL_GetCurrentContext());
  int depth = -1, stencil = -1;
  get(0x0D56, &depth);    // GL_DEPTH_BITS
  get(0x0D57, &stencil);  // GL_STENCIL_BITS
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(stencil, 0);
}

INSTANTIATE_TEST_SUITE_P(Renderers, WindowRendererTest, ::testing::Values("opengl", "software"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
