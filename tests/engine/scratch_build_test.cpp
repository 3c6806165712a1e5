// Erasable layers built ahead a band of rows a frame against layers built at once when shown:
// the same coverage, counted pixels, progress and picture, whatever the band size, with a
// cover over part of the layer and the screen's edge cutting it; the cover is read once a
// scene; a hidden layer keeps its work in runs and gets it back; the row reader gives the
// same pixels as the whole-picture decoder and refuses damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>

#include "engine/core/log.h"
#include "engine/mask/scratch_layer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/png_decode.h"
#include "engine/ui/sprite_catalog.h"
#include "tests/support/art_folder.h"
#include "tests/support/engine_world.h"

namespace {

// A layer picture with soft edges and holes, bigger than one build step, and a cover with an
// opaque disc in it.
struct BuildArt : test::ArtFolder {
  BuildArt() {
    eng::Picture layer{600, 500, {}};
    for (int y = 0; y < layer.height; ++y)
      for (int x = 0; x < layer.width; ++x) {
        const auto a = static_cast<uint8_t>((x * 7 + y * 3) % 256);
        layer.rgba.insert(layer.rgba.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 90, a});
      }
    eng::write_png(layer, dir.path() / "art" / "soft.png", eng::PngChannels::Rgba);
    eng::Picture cover{200, 200, {}};
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        const bool in = (x - 100) * (x - 100) + (y - 100) * (y - 100) < 70 * 70;
        cover.rgba.insert(cover.rgba.end(), {10, 10, 10, static_cast<uint8_t>(in ? 255 : 0)});
      }
    eng::write_png(cover, dir.path() / "art" / "disc.png", eng::PngChannels::Rgba);
  }
};

// Two layers of the same picture in the same place, one built ahead by a driver, one at
// once; the layer reaches past the right edge of the screen, and a disc covers part of it.
struct BuildWorld : BuildArt, test::EngineWorld {
  eng::Node* canvas = nullptr;
  eng::Image* cover = nullptr;
  BuildWorld() : test::EngineWorld({}, config()) {
    add_camera();
    canvas = w().create_node("Canvas");
    canvas->add_component<eng::Canvas>();
    eng::Node* c = canvas->create_child("Cover");
    c->set_local_position({380, 100, 0});
    c->set_size({300, 300});
    cover = &c->add_component<eng::Image>();
    cover->sprite = {"disc"};
  }
  eng::ScratchLayer* layer(const std::string& name) {
    eng::Node* n = canvas->create_child(name);
    n->set_active(false);
    n->set_local_position({300, 0, 0});
    n->set_size({900, 750});
    auto* l = &n->add_component<eng::ScratchLayer>();
    l->sprite = {"soft"};
    l->brush_radius = 20;
    l->covers.push_back(eng::Ref<eng::Image>(cover));
    return l;
  }
};

void expect_same(eng::ScratchSurface& a, eng::ScratchSurface& b) {
  ASSERT_EQ(a.width(), b.width());
  ASSERT_EQ(a.height(), b.height());
  EXPECT_EQ(a.counted_pixels(), b.counted_pixels());
  EXPECT_EQ(a.removed_pixels(), b.removed_pixels());
  EXPECT_EQ(a.progress(), b.progress());
  EXPECT_TRUE(std::equal(a.coverage().begin(), a.coverage().end(), b.coverage().begin()));
  int differ = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differ += a.counts(x, y) != b.counts(x, y);
  EXPECT_EQ(differ, 0) << "pixels counted by one layer and not the other";
  const size_t bytes = static_cast<size_t>(a.width()) * a.height() * 4;
  EXPECT_TRUE(std::equal(a.pixels(), a.pixels() + bytes, b.pixels()));
}

}  // namespace

TEST(ScratchBuild, ALayerBuiltAheadIsTheLayerBuiltWhenShown) {
  BuildWorld bw;
  bw.step();
  eng::ScratchLayer* ahead = bw.layer("Ahead");
  eng::ScratchLayer* at_once = bw.layer("AtOnce");
  eng::Node* driver = bw.canvas->create_child("Driver");
  auto& probe = driver->add_component<eng::Image>();  // any active component drives
  ahead->prepare(&probe);
  EXPECT_TRUE(ahead->prepared());
  EXPECT_EQ(ahead->surface(), nullptr) << "nothing is built in the frame that asked";
  const int steps = 2 + (500 + (eng::ScratchLayer::kBuildPixelsPerStep / 600) - 1) / (eng::ScratchLayer::kBuildPixelsPerStep / 600);
  bw.step(steps + 1);
  EXPECT_TRUE(ahead->build_step()) << "built ahead, a band a frame";
  ahead->node().set_active(true);
  at_once->node().set_active(true);
  ASSERT_NE(ahead->surface(), nullptr);
  ASSERT_NE(at_once->surface(), nullptr);
  EXPECT_GT(ahead->surface()->counted_pixels(), 0);
  // The cover and the screen's edge hide part of what the picture's alpha would count.
  int64_t by_alpha = 0;
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 600; ++x) by_alpha += (x * 7 + y * 3) % 256 >= eng::ScratchSurface::kCountedAlpha;
  EXPECT_LT(ahead->surface()->counted_pixels(), by_alpha - 1000);
  expect_same(*ahead->surface(), *at_once->surface());
  // And they stay the same under the same strokes.
  for (eng::ScratchLayer* l : {ahead, at_once}) {
    l->stroke_at({50, 50});
    l->stroke_at({550, 420});
  }
  expect_same(*ahead->surface(), *at_once->surface());
}

TEST(ScratchBuild, ABuildCutShortByItsDriverFinishesWhenTheLayerShows) {
  BuildWorld bw;
  bw.step();
  eng::ScratchLayer* ahead = bw.layer("Ahead");
  eng::ScratchLayer* at_once = bw.layer("AtOnce");
  eng::Node* driver = bw.canvas->create_child("Driver");
  ahead->prepare(&driver->add_component<eng::Image>());
  bw.step(2);
  driver->set_active(false);  // its routine stops with it
  bw.step(3);
  ahead->node().set_active(true);
  at_once->node().set_active(true);
  ASSERT_NE(ahead->surface(), nullptr);
  expect_same(*ahead->surface(), *at_once->surface());
}

TEST(ScratchBuild, CoversAreReadOnceASceneAndAHiddenLayerKeepsItsWorkInRuns) {
  BuildWorld bw;
  bw.step();
  eng::ScratchLayer* a = bw.layer("A");
  eng::ScratchLayer* b = bw.layer("B");
  a->node().set_active(true);
  b->node().set_active(true);
  const std::shared_ptr<const eng::AlphaMap> shared = bw.w().sprites().alpha("disc");
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared, bw.w().sprites().alpha("disc")) << "one copy for every layer of the scene";
  EXPECT_EQ(shared->at(100, 100), 255);
  EXPECT_EQ(shared->at(0, 0), 0);
  bw.w().sprites().release_textures();  // a scene change gives it back; a holder keeps its copy
  EXPECT_NE(shared, bw.w().sprites().alpha("disc"));
  EXPECT_EQ(shared->width, 200);

  for (float y = 40; y < 460; y += 30) a->stroke_at({30, y}), a->stroke_at({570, y});
  const std::vector<uint8_t> before(a->surface()->coverage().begin(), a->surface()->coverage().end());
  const float progress = a->progress();
  a->node().set_active(false);
  EXPECT_EQ(a->surface(), nullptr);
  a->node().set_active(true);
  ASSERT_NE(a->surface(), nullptr);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), a->surface()->coverage().begin()));
  a->surface()->measure();
  EXPECT_FLOAT_EQ(a->surface()->progress(), progress);
}

TEST(PngRowReader, GivesThePixelsOfTheWholeDecodeBandByBand) {
  BuildArt art;
  eng::Picture rgb{37, 23, {}};
  for (int i = 0; i < 37 * 23; ++i) rgb.rgba.insert(rgb.rgba.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), 7, 255});
  eng::write_png(rgb, art.dir.path() / "art" / "rgb.png", eng::PngChannels::Rgb);
  for (const char* name : {"soft", "disc", "rgb"}) {
    const auto file = art.dir.path() / "art" / (std::string(name) + ".png");
    const std::optional<eng::Picture> whole = eng::decode_png(file);
    ASSERT_TRUE(whole) << name;
    for (int band : {1, 7, 64, 10000}) {
      eng::PngRowReader reader;
      ASSERT_TRUE(reader.open(file)) << name;
      ASSERT_EQ(reader.width(), whole->width);
      ASSERT_EQ(reader.height(), whole->height);
      std::vector<uint8_t> all, rows(static_cast<size_t>(reader.width()) * 4 * band);
      int n = 0;
      while ((n = reader.read(rows.data(), band)) > 0) all.insert(all.end(), rows.begin(), rows.begin() + static_cast<size_t>(n) * reader.width() * 4);
      EXPECT_EQ(n, 0);
      EXPECT_TRUE(reader.done());
      EXPECT_EQ(all, whole->rgba) << name << " in bands of " << band;
    }
  }
}

TEST(PngRowReader, RefusesWhatIsNotAPictureAndStopsAtADamagedOne) {
  BuildArt art;
  const auto dir = art.dir.path() / "art";
  std::ofstream(dir / "text.png") << "this is not a picture";
  std::string error;
  eng::PngRowReader reader;
  EXPECT_FALSE(reader.open(dir / "missing.png", &error));
  EXPECT_NE(error.find("missing.png"), std::string::npos);
  EXPECT_FALSE(reader.open(dir / "text.png", &error));
  EXPECT_NE(error.find("not a PNG"), std::string::npos);
  EXPECT_EQ(reader.read(nullptr, 4), -1);

  // The header and a few rows survive; the rest of the file is cut off.
  std::ifstream in(dir / "soft.png", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(dir / "cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
  ASSERT_TRUE(reader.open(dir / "cut.png", &error));
  std::vector<uint8_t> rows(static_cast<size_t>(reader.width()) * 4 * 50);
  int n = 0, got = 0;
  while ((n = reader.read(rows.data(), 50, &error)) > 0) got += n;
  EXPECT_EQ(n, -1);
  EXPECT_LT(got, 500);
  EXPECT_NE(error.find("damaged or truncated"), std::string::npos);
  EXPECT_EQ(reader.read(rows.data(), 50), -1) << "nothing more after damage";

  // A layer whose picture breaks off stays empty and says why.
  test::EngineWorld ew({}, art.config());
  ew.add_camera();
  eng::Node* n2 = ew.w().create_node("Layer");
  n2->set_active(false);
  auto& layer = n2->add_component<eng::ScratchLayer>();
  layer.sprite = {"cut"};
  n2->set_active(true);
  EXPECT_EQ(layer.surface(), nullptr);
  EXPECT_TRUE(ew.w().log().contains("cut.png"));
}

namespace {

// Writes a 19 x 13 PNG of the given colour type, depth and interlacing with libpng, from
// samples that depend on the pixel; true when written.
bool write_kind(const std::filesystem::path& file, int color_type, int depth, bool interlaced) {
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return false;
  }
  constexpr int kW = 19, kH = 13;
  png_init_io(png, out);
  png_set_IHDR(png, info, kW, kH, depth, color_type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {250, 240, 10}};
    png_set_PLTE(png, info, palette, 4);
    png_byte alpha[2] = {0, 128};  // the first entry clear, the second half
    png_set_tRNS(png, info, alpha, 2, nullptr);
  }
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  const int sample_bytes = depth == 16 ? 2 : 1;
  std::vector<png_byte> row(static_cast<size_t>(kW) * channels * sample_bytes + 8);
  std::vector<png_bytep> rows;
  std::vector<std::vector<png_byte>> image;
  for (int y = 0; y < kH; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < channels; ++c) {
        const int v = (x * 37 + y * 11 + c * 71) % 256;
        if (depth == 16) {
          row[(static_cast<size_t>(x) * channels + c) * 2] = static_cast<png_byte>(v);
          row[(static_cast<size_t>(x) * channels + c) * 2 + 1] = static_cast<png_byte>(255 - v);
        } else if (depth == 8) {
          row[static_cast<size_t>(x) * channels + c] = static_cast<png_byte>(v);
        } else {  // packed samples, most significant first
          const int per_byte = 8 / depth, value = (x + y) % (1 << depth);
          row[static_cast<size_t>(x / per_byte)] |= static_cast<png_byte>(value << (8 - depth * (x % per_byte + 1)));
        }
      }
    image.push_back(row);
  }
  for (auto& r : image) rows.push_back(r.data());
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(out) == 0;
}

}  // namespace

TEST(PngRowReader, ReadsEveryKindOfFileAsTheWholeDecoderDoes) {
  test::TempDir dir{"salon-png-kinds"};
  struct Kind {
    const char* name;
    int color_type, depth;
    bool interlaced;
  };
  const Kind kinds[] = {
      {"grey8", PNG_COLOR_TYPE_GRAY, 8, false},          {"grey1", PNG_COLOR_TYPE_GRAY, 1, false},
      {"grey_alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false}, {"palette", PNG_COLOR_TYPE_PALETTE, 2, false},
      {"rgb16", PNG_COLOR_TYPE_RGB, 16, false},           {"rgba16", PNG_COLOR_TYPE_RGBA, 16, false},
      {"rgb8", PNG_COLOR_TYPE_RGB, 8, false},             {"rgba_interlaced", PNG_COLOR_TYPE_RGBA, 8, true},
      {"palette_interlaced", PNG_COLOR_TYPE_PALETTE, 2, true},
  };
  for (const Kind& k : kinds) {
    const auto file = dir.path() / (std::string(k.name) + ".png");
    ASSERT_TRUE(write_kind(file, k.color_type, k.depth, k.interlaced)) << k.name;
    const std::optional<eng::Picture> whole = eng::decode_png(file);
    ASSERT_TRUE(whole) << k.name;
    eng::PngRowReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(file, &error)) << k.name << ": " << error;
    std::vector<uint8_t> all(static_cast<size_t>(reader.width()) * reader.height() * 4);
    int y = 0;
    for (int n; (n = reader.read(&all[static_cast<size_t>(y) * reader.width() * 4], 5, &error)) > 0;) y += n;
    EXPECT_EQ(y, 13) << k.name << ": " << error;
    if (k.depth != 16) {
      EXPECT_EQ(all, whole->rgba) << k.name;
      continue;
    }
    // Sixteen-bit samples keep their high byte, as the textures drawn from them do (the whole
    // decoder takes such files for linear light and gamma-encodes them).
    const int channels = k.color_type == PNG_COLOR_TYPE_RGBA ? 4 : 3;
    int wrong = 0;
    for (int py = 0; py < 13; ++py)
      for (int px = 0; px < 19; ++px)
        for (int c = 0; c < 4; ++c) {
          const int want = c < channels ? (px * 37 + py * 11 + c * 71) % 256 : 255;
          wrong += all[(static_cast<size_t>(py) * 19 + px) * 4 + c] != want;
        }
    EXPECT_EQ(wrong, 0) << k.name;
  }
}
