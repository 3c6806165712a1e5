// Checks the makeup and dress-up art against assets/art/style_manifest.json: every picture the
// manifest names is built at the size it says and inside its base, the tops and dresses are named
// for the dress rule, and each category's pictures cover (or leave free) the places of the body
// they belong to, once composed at their manifest positions.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path k_art = fs::path(SALON_BINARY_DIR) / "assets" / "art";
const fs::path k_manifest = fs::path(SALON_SOURCE_DIR) / "assets" / "art" / "style_manifest.json";

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  uint8_t alpha(int x, int y) const { return rgba[(std::size_t(y) * width + x) * 4 + 3]; }
};

std::optional<Picture> load(const std::string& name) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, (k_art / (name + ".png")).string().c_str())) return std::nullopt;
  img.format = PNG_FORMAT_RGBA;
  Picture pic;
  pic.width = int(img.width);
  pic.height = int(img.height);
  pic.rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, pic.rgba.data(), 0, nullptr)) {
    png_image_free(&img);
    return std::nullopt;
  }
  return pic;
}

const json& manifest() {
  static const json m = [] {
    std::ifstream f(k_manifest);
    return json::parse(f, nullptr, /*allow_exceptions=*/false);
  }();
  return m;
}

// Whether the item's picture, placed at its (x, y) on the base, paints the base pixel (bx, by).
bool paints(const json& item, double bx, double by) {
  auto pic = load(item["picture"].get<std::string>());
  if (!pic) return false;
  int x = int(std::floor(bx)) - item["x"].get<int>();
  int y = int(std::floor(by)) - item["y"].get<int>();
  return x >= 0 && y >= 0 && x < pic->width && y < pic->height && pic->alpha(x, y) > 0;
}

}  // namespace

TEST(StyleArt, ManifestPicturesAreBuiltAtTheirSizeInsideTheirBase) {
  const json& m = manifest();
  ASSERT_TRUE(m.is_object()) << k_manifest << " is missing or not JSON";
  ASSERT_TRUE(m.contains("categories"));
  int pictures = 0;
  for (const auto& [key, cat] : m["categories"].items()) {
    const std::string layer = cat["layer"];
    ASSERT_TRUE(m.contains(layer)) << key << " sits on an unknown base " << layer;
    const int bw = m[layer]["w"], bh = m[layer]["h"];
    auto base = load(m[layer]["sprite"]);
    ASSERT_TRUE(base) << layer;
    EXPECT_EQ(base->width, bw) << layer;
    EXPECT_EQ(base->height, bh) << layer;
    EXPECT_TRUE(load(cat["icon"])) << key << ": no category icon " << cat["icon"];
    ASSERT_GE(cat["items"].size(), 8u) << key;
    for (const json& item : cat["items"]) {
      std::vector<json> parts{item};
      if (item.contains("back")) parts.push_back(item["back"]);
      for (const json& part : parts) {
        const std::string name = part["picture"];
        auto pic = load(name);
        ASSERT_TRUE(pic) << name << " is not built";
        EXPECT_EQ(pic->width, part["w"].get<int>()) << name;
        EXPECT_EQ(pic->height, part["h"].get<int>()) << name;
        const int x = part["x"], y = part["y"];
        EXPECT_TRUE(x >= 0 && y >= 0 && x + pic->width <= bw && y + pic->height <= bh)
            << name << " reaches outside " << layer;
        ++pictures;
      }
      auto icon = load(item["icon"]);
      ASSERT_TRUE(icon) << item["icon"] << " is not built";
      EXPECT_EQ(icon->width, icon->height) << item["icon"] << " is not square";
    }
  }
  EXPECT_GT(pictures, 0);
}

TEST(StyleArt, TopsComeFirstThenFullDresses) {
  const json& items = manifest()["categories"]["GirlDress"]["items"];
  ASSERT_GE(items.size(), 12u);
  for (std::size_t k = 0; k < items.size(); ++k) {
    const std::string name = items[k]["picture"];
    const bool top = name.find("Top") != std::string::npos;
    EXPECT_EQ(top, k <= 8) << name << " at " << k;
    if (k > 8) EXPECT_NE(name.find("Dress"), std::string::npos) << name;
  }
}

// Points on the base that every item of a category must cover, or must leave free. The makeup
// points are on the face canvas; the "_body" copies are checked at the same points through the
// girl's head transform.
TEST(StyleArt, EveryItemSitsWhereItBelongs) {
  struct Probe {
    const char* category;
    double x, y;
    bool covered;
    const char* why;
  };
  const Probe face[] = {
      {"Lipstick", 380, 630, true, "lower lip"},
      {"Lipstick", 380, 590, false, "above the lips"},
      {"EyeBall", 257, 451, true, "left iris"},
      {"EyeBall", 503, 451, true, "right iris"},
      {"EyeBall", 257, 380, false, "left brow"},
      {"EyesBrows", 255, 378, true, "left brow"},
      {"EyesBrows", 505, 378, true, "right brow"},
      {"EyesBrows", 255, 451, false, "left eye"},
      {"EyeLashes", 255, 415, true, "left upper lid"},
      {"EyeLashes", 255, 451, false, "left iris"},
      {"EyeShades", 255, 408, true, "left eyelid"},
      {"EyeShades", 257, 451, false, "left iris"},
      {"Earings", 141, 538, true, "left ear lobe"},
      {"Earings", 619, 538, true, "right ear lobe"},
      {"Earings", 380, 450, false, "face"},
      {"Necklace", 380, 450, false, "face"},
      {"Blush", 380, 535, false, "nose"},
      {"Hairs", 141, 538, false, "left ear lobe stays free for earrings"},
      {"Hairs", 619, 538, false, "right ear lobe stays free for earrings"},
      {"Hairs", 380, 450, false, "face centre"},
      {"Hairs", 380, 160, true, "crown"},
  };
  const Probe body[] = {
      {"GirlDress", 330, 650, true, "chest"},
      {"GirlBottom", 300, 860, true, "left thigh"},
      {"GirlShoe", 282, 1318, true, "left foot"},
      {"GirlShoe", 378, 1318, true, "right foot"},
      {"MenShirt", 350, 650, true, "chest"},
      {"MenCoats", 240, 600, true, "left shoulder"},
      {"MenCoats", 350, 700, false, "the shirt shows between the fronts"},
      {"MenBotom", 300, 900, true, "left thigh"},
      {"MenShoes", 288, 1418, true, "left foot"},
      {"MenShoes", 412, 1418, true, "right foot"},
      {"MenEyeBall", 137.2 + 257 * 0.56, 78 + 451 * 0.56, true, "left iris"},
      {"MenHairs", 350, 330, false, "face centre"},
  };
  const json& cats = manifest()["categories"];
  auto check = [&](const std::string& key, double x, double y, bool covered, const char* why) {
    ASSERT_TRUE(cats.contains(key)) << key;
    for (const json& item : cats[key]["items"])
      EXPECT_EQ(paints(item, x, y), covered) << item["picture"] << " at (" << x << "," << y << "): " << why;
  };
  for (const Probe& p : face) {
    check(p.category, p.x, p.y, p.covered, p.why);
    // the same spot on the full-body girl, whose head is the face canvas scaled by 0.56
    check(std::string(p.category) + "_body", 117.2 + p.x * 0.56, 78 + p.y * 0.56, p.covered, p.why);
  }
  for (const Probe& p : body) check(p.category, p.x, p.y, p.covered, p.why);
}
