// The desktop gallery: names that try to leave the gallery folder, the PNG it writes (read
// back with libpng), loading with a size limit, files that are not good pictures, the
// newest-first list and the pending pick, and finding the Pictures folder.
#include "platform/desktop/desktop_gallery.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tests/support/files.h"

namespace eng {
namespace {
namespace fs = std::filesystem;

// ---- helpers ---------------------------------------------------------------------------

Picture solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  // Starts with no pixels and appends four bytes per pixel, so the buffer ends up exactly w * h *
  // 4 long. A zero width or height leaves it empty.
  Picture pic{w, h, {}};
  for (int i = 0; i < w * h; ++i) pic.rgba.insert(pic.rgba.end(), {r, g, b, a});
  return pic;
}

// Left half red, right half blue.
Picture halves(int w, int h) {
  Picture pic = solid(w, h, 255, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = w / 2; x < w; ++x) {
      // The cast makes the multiplication run in size_t, so a large picture cannot overflow int.
      uint8_t* p = &pic.rgba[(static_cast<size_t>(y) * w + x) * 4];
      // solid() has already set green to 0 and alpha to 255, so only red and blue change. With an
      // odd width the middle column turns blue, because w / 2 rounds down.
      p[0] = 0, p[2] = 255;
    }
  return pic;
}

// Points into the picture's own buffer at red, with green, blue and alpha after it. The pointer is
// valid only while that picture lives and its buffer is not resized.
const uint8_t* pixel(const Picture& pic, int x, int y) {
  return &pic.rgba[(static_cast<size_t>(y) * pic.width + x) * 4];
}

// PNG stores numbers with the highest byte first. The casts to uint8_t stop a byte of 128 or more
// from spreading its sign over the others. The bytes 00 00 01 90 (hex) give 400.
uint32_t be32(const std::string& bytes, size_t at) {
  return uint32_t{static_cast<uint8_t>(bytes[at])} << 24 | uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 16 |
         uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 8 | uint32_t{static_cast<uint8_t>(bytes[at + 3])};
}

// The inverse of be32. The braces build the string from four separate characters, so zero bytes
// are kept and the length is always four.
std::string put_be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// Lays out a PNG chunk as length, type, data and checksum. The length counts the data alone, while
// the checksum covers the type as well. An empty IEND is therefore 12 bytes long with a stored
// length of 0.
std::string chunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return put_be32(static_cast<uint32_t>(data.size())) + body + put_be32(static_cast<uint32_t>(crc));
}

// A well-formed PNG start that claims a picture of w x h; its pixel data is nonsense.
std::string png_claiming(uint32_t w, uint32_t h) {
  // The explicit length keeps the zero bytes at the end, which a plain literal would lose. With
  // the two sizes they make the 13 bytes an IHDR must have. Since chunk() adds correct checksums,
  // a reader gets as far as judging the claimed size.
  const std::string ihdr = put_be32(w) + put_be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", "xxxx") +
         chunk("IEND", "");
}

class GalleryTest : public ::testing::Test {
 protected:
  // Declared before gallery because members are built in this order and the gallery's constructor
  // takes this folder's path. GoogleTest creates a new fixture for each test, so no test sees
  // another's files.
  test::TempDir dir{"salon-gallery"};
  DesktopGallery gallery{dir.path()};
};

// ---- names -------------------------------------------------------------------------------

TEST(CleanName, KeepsNamesInsideOneFolder) {
  struct Case {
    std::string in, out;
  };
  // Runs of dots vanish but a single dot inside a name stays, so "a....b" becomes "ab" while
  // "photo.1.png" is untouched. A name with nothing left becomes the fallback passed as the second
  // argument. The limit is 100 bytes, not characters: 99 letters and a two-byte letter make 101,
  // so the whole last letter goes and 99 remain.
  const Case kCases[] = {
      {"../../etc/passwd", "etcpasswd"},
      {"a/b", "ab"},
      {"a\\b", "ab"},
      {"..", "Album"},
      {"", "Album"},
      {"...", "Album"},
      {"./.hidden", "hidden"},
      {" . .x", "x"},
      {"\x01name", "name"},
      {"na\nme\x7f", "name"},
      {"My Salon", "My Salon"},
      {"  My Salon  ", "My Salon"},
      {"a....b", "ab"},
      {"photo.1.png", "photo.1.png"},
      {"Salón ✿", "Salón ✿"},
      {"/", "Album"},
      {std::string(300, 'a'), std::string(100, 'a')},
      // Cut before a two-byte character that would straddle the limit.
      {std::string(99, 'a') + "é", std::string(99, 'a')},
  };
  for (const auto& c : kCases) EXPECT_EQ(clean_name(c.in, "Album"), c.out) << '"' << c.in << '"';
}

TEST_F(GalleryTest, SavedFilesNeverLeaveTheGalleryFolder) {
  struct Case {
    std::string album, file, expected;  // expected relative to the base
  };
  // The rows run in order against one gallery. The third expects picture_2.png only because the
  // second has already saved picture.png under the same cleaned name. An extension already there
  // is kept in its own case, and ".png" is cleaned to "png" before it gets one.
  const Case kCases[] = {
      {"../../outside", "../../x", "outside/x.png"},
      {"..", "..", "Album/picture.png"},
      {"", "", "Album/picture_2.png"},  // the same cleaned name again: kept beside the first
      {"/abs", "/etc/passwd", "abs/etcpasswd.png"},
      {"My Salon", "Look 1.PNG", "My Salon/Look 1.PNG"},
      {"My Salon", ".png", "My Salon/png.png"},
  };
  for (const auto& c : kCases) {
    const std::string path = gallery.save_png(c.album, c.file, solid(2, 2, 1, 2, 3));
    EXPECT_EQ(path, (gallery.base() / c.expected).string()) << c.album << " | " << c.file;
    EXPECT_TRUE(fs::exists(path));
  }
  // Nothing else appeared beside or above the base, and no temp file stayed behind.
  std::vector<std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    if (e.is_regular_file()) all.push_back(fs::relative(e.path(), dir.path()).string());
  // Directory iteration has no fixed order, so the list is sorted before it is compared. Sorting
  // by byte value puts capitals before small letters, as in the expected list.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"Album/picture.png", "Album/picture_2.png", "My Salon/Look 1.PNG",
                                           "My Salon/png.png", "abs/etcpasswd.png",
                                           "outside/x.png"}));
}

// ---- saving ------------------------------------------------------------------------------

TEST_F(GalleryTest, WritesRgbWithoutAlphaAndTheSamePixels) {
  // The alphas vary on purpose. A saver that blended or premultiplied would change the colours,
  // but (200, 100, 50) at alpha 1 must come back as exactly those three values.
  Picture pic{3, 2, {255, 0, 0, 255,   0, 255, 0, 128,  0, 0, 255, 0,
                     10, 20, 30, 255,  200, 100, 50, 1, 7, 8, 9, 77}};
  const std::string path = gallery.save_png("Photos", "look", pic);
  ASSERT_EQ(path, (gallery.base() / "Photos" / "look.png").string());

  const std::string bytes = test::read_bytes(path);
  // The signature takes 8 bytes and the IHDR chunk 25, which makes 33. With that many bytes
  // present, the fixed offsets below are all inside the file.
  ASSERT_GE(bytes.size(), 33u);
  // The type follows the signature and the 4-byte length, at 8 + 4 = 12. The chunk's data starts
  // at 16 with the width, then the height at 20.
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(be32(bytes, 16), 3u);
  EXPECT_EQ(be32(bytes, 20), 2u);
  EXPECT_EQ(static_cast<int>(bytes[24]), 8);  // bit depth
  EXPECT_EQ(static_cast<int>(bytes[25]), 2);  // colour type: RGB, no alpha

  // Reads the file back with libpng instead of load_picture, so that a mistake shared by the
  // gallery's saving and loading cannot cancel itself out.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
  EXPECT_EQ(rgb, (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255,
                                       10, 20, 30, 200, 100, 50, 7, 8, 9}));
}

TEST_F(GalleryTest, SavingUnderATakenNameKeepsBothPictures) {
  // The three pictures differ in size and colour, so the checks below can tell which one a path
  // really holds.
  const std::string first = gallery.save_png("A", "same.png", solid(4, 4, 255, 0, 0));
  const std::string second = gallery.save_png("A", "same.png", solid(8, 2, 0, 255, 0));
  const std::string third = gallery.save_png("A", "same.png", solid(2, 2, 0, 0, 255));
  EXPECT_EQ(fs::path(first).filename(), "same.png");
  EXPECT_EQ(fs::path(second).filename(), "same_2.png");
  EXPECT_EQ(fs::path(third).filename(), "same_3.png");
  // A size limit of 0 loads the picture unscaled, so its width shows directly whether the later
  // saves replaced it.
  const auto back = gallery.load_picture(first, 0);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 4);
  EXPECT_EQ(pixel(*back, 0, 0)[0], 255);
  const auto later = gallery.load_picture(second, 0);
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->width, 8);
  EXPECT_EQ(pixel(*later, 0, 0)[1], 255);
  // No temp file is left beside them, and the album lists the three, newest first.
  EXPECT_EQ(std::distance(fs::directory_iterator(gallery.base() / "A"), fs::directory_iterator()), 3);
  const auto listed = gallery.list_album("A");
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(gallery.list_album("../A").size(), 3u);  // cleaned like the save
  EXPECT_TRUE(gallery.list_album("Nothing").empty());
}

// A game killed while it saved left its hidden temp file in the album: the next save there
// removes it. Temp files of a writer still running, and other files, stay.
TEST_F(GalleryTest, TheFirstSaveClearsTempFilesOfAGameThatWasKilled) {
  const pid_t gone = fork();  // a process id that has ended
  ASSERT_NE(gone, -1);
  // _exit ends the child at once, without running exit handlers or flushing output buffers copied
  // from the test process.
  if (gone == 0) _exit(0);
  // Waiting removes the ended child from the process table. Until then its id would still exist,
  // and the writer of the stale file would seem to be running.
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const fs::path album = gallery.base() / "A";
  fs::create_directories(album);
  // The process id near the end of the name tells whose temp file it is. This one names the child
  // that has ended, the next names the test's parent, which is still running, and the third names
  // the test itself. The fourth has no id at all.
  const fs::path stale = album / fmt::format(".Photo_2024-12-18_08-32-05.png.{}-0.tmp", gone);
  const fs::path running = album / fmt::format(".Photo_2024-12-18_08-32-05.png.{}-3.tmp", getppid());
  const fs::path mine = album / fmt::format(".Photo_x.png.{}-7.tmp", getpid());
  const fs::path other = album / ".notes.tmp";
  for (const fs::path& f : {stale, running, mine, other}) test::write_bytes(f, "half a picture");

  auto save = gallery.begin_png("A", "Photo.png", 2, 2);
  // Two rows of two RGBA pixels make 16 bytes; the last argument of write_rows below is the 8
  // bytes from one row to the next.
  const std::vector<uint8_t> rows(2 * 2 * 4, 128);
  ASSERT_TRUE(save->write_rows(rows.data(), 2, 2 * 4));
  EXPECT_FALSE(save->finish().empty());
  EXPECT_FALSE(fs::exists(stale)) << "the killed game's temp file is gone";
  for (const fs::path& f : {running, mine, other}) EXPECT_TRUE(fs::exists(f)) << f;
  // The hidden temp files that remain are not listed, so the finished picture is the only entry.
  EXPECT_EQ(gallery.list_album("A").size(), 1u);
}

TEST_F(GalleryTest, RefusedSavesLogAndReturnEmpty) {
  test::write_bytes(dir.path() / "Blocked", "a file where the album folder should go");
  Picture short_pixels = solid(4, 4, 0, 0, 0);
  // Leaves 10 bytes where a 4 x 4 picture needs 64, so a saver that trusted the stated size would
  // read past the end of the buffer.
  short_pixels.rgba.resize(10);
  struct Case {
    std::string album;
    Picture pic;
  };
  // Three different reasons to refuse: an album folder that cannot be created because a file has
  // its name, a picture with no pixels, and a buffer too short for its size.
  const Case kCases[] = {{"Blocked", solid(2, 2, 1, 1, 1)}, {"Ok", Picture{}}, {"Ok", short_pixels}};
  for (const auto& c : kCases) {
    // Created anew for each row, so every refusal has to write its own line and cannot pass on an
    // earlier one.
    test::LogCapture log;
    EXPECT_EQ(gallery.save_png(c.album, "x", c.pic), "") << c.album;
    EXPECT_TRUE(log.contains("gallery:")) << c.album;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "Ok" / "x.png"));
}

// ---- loading -----------------------------------------------------------------------------

TEST_F(GalleryTest, LoadScalesDownToFitAndKeepsTheAspect) {
  const std::string wide = gallery.save_png("A", "wide", halves(400, 200));
  const std::string tall = gallery.save_png("A", "tall", halves(30, 301));
  struct Case {
    std::string path;
    int max_size, width, height;
  };
  // The longer side shrinks to the limit and the other follows, rounded but at least 1. For the 30
  // x 301 picture a limit of 100 gives 30 * 100 / 301 = 9.97, so 10, and a limit of 3 gives 0.3,
  // so 1. Zero or a negative limit means none, and a limit above the picture's size does not
  // enlarge it.
  const Case kCases[] = {
      {wide, 100, 100, 50}, {wide, 0, 400, 200}, {wide, -1, 400, 200}, {wide, 400, 400, 200},
      {wide, 1000, 400, 200}, {wide, 1, 1, 1},   {tall, 100, 10, 100}, {tall, 3, 1, 3},
  };
  for (const auto& c : kCases) {
    const auto pic = gallery.load_picture(c.path, c.max_size);
    ASSERT_TRUE(pic.has_value()) << c.path << " max " << c.max_size;
    EXPECT_EQ(pic->width, c.width) << c.path << " max " << c.max_size;
    EXPECT_EQ(pic->height, c.height) << c.path << " max " << c.max_size;
    ASSERT_EQ(pic->rgba.size(), static_cast<size_t>(c.width) * c.height * 4);
  }
  // The halves stay where they were.
  const auto small = gallery.load_picture(wide, 100);
  // At a quarter of the size, column 49 covers source columns 196 to 199 and column 50 covers 200
  // to 203. The colours change at 200, so even these two neighbours must stay pure.
  for (int y : {0, 49}) {
    EXPECT_EQ(pixel(*small, 0, y)[0], 255);
    EXPECT_EQ(pixel(*small, 49, y)[0], 255);
    EXPECT_EQ(pixel(*small, 50, y)[2], 255);
    EXPECT_EQ(pixel(*small, 99, y)[2], 255);
    EXPECT_EQ(pixel(*small, 99, y)[3], 255);
  }
}

// Writes pic as an 8-bit RGBA PNG, interlaced (Adam7) or not, with libpng itself.
void write_rgba_png(const fs::path& file, const Picture& pic, bool interlaced) {
  FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this line with a value other than 0, which then
  // fails the assertion and leaves the helper.
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
  png_init_io(png, out);
  png_set_IHDR(png, info, pic.width, pic.height, 8, PNG_COLOR_TYPE_RGBA,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_bytep> rows(static_cast<size_t>(pic.height));
  // These pointers lead into pic's own buffer, so it has to stay unchanged until png_write_png
  // returns. The const_cast is there only for libpng's type; writing with the identity transform
  // reads the rows.
  for (int y = 0; y < pic.height; ++y)
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(&pic.rgba[static_cast<size_t>(y) * pic.width * 4]);
  // The rows must be attached to info before png_write_png, which takes both the header and the
  // pixels from there.
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
}

// Decoding a row at a time to the size asked gives the very pixels of decoding the whole
// picture and scaling it, for any shape, with alpha, interlaced or not.
TEST_F(GalleryTest, DecodingToTheSizeShownGivesThePixelsOfScalingTheWholePicture) {
  struct Case {
    int width, height, max_size;
    bool interlaced;
  };
  // The shapes include both orientations, sides that do not divide evenly, a strip whose height
  // shrinks to 1 (20 * 7 / 1500 is about 0.09), a limit larger than the picture, and no limit at
  // all.
  const Case kCases[] = {{640, 480, 200, false}, {333, 1001, 200, false}, {640, 480, 200, true},
                         {97, 13, 1024, false},  {1500, 20, 7, true},      {300, 300, 0, false}};
  // The fixed seed gives the same pixels on every run, so a failure can be repeated.
  std::mt19937 engine(3);
  for (const Case& c : kCases) {
    SCOPED_TRACE(fmt::format("{} x {} to {}{}", c.width, c.height, c.max_size, c.interlaced ? ", interlaced" : ""));
    Picture pic{c.width, c.height, std::vector<uint8_t>(static_cast<size_t>(c.width) * c.height * 4)};
    for (auto& byte : pic.rgba) byte = static_cast<uint8_t>(engine());
    const fs::path file = dir.path() / "pic.png";
    write_rgba_png(file, pic, c.interlaced);
    const auto loaded = gallery.load_picture(file.string(), c.max_size);
    ASSERT_TRUE(loaded.has_value());
    const Vec2i size = fitted_size(c.width, c.height, c.max_size);
    // When the size does not change, the loaded pixels must be the original ones. Otherwise the
    // reference is the whole picture passed through scale_picture.
    const Picture expected = size.x == c.width && size.y == c.height ? pic : scale_picture(pic, size.x, size.y);
    EXPECT_EQ(loaded->width, expected.width);
    EXPECT_EQ(loaded->height, expected.height);
    // Compared inside EXPECT_TRUE so that a mismatch does not print the contents of two large
    // buffers.
    EXPECT_TRUE(loaded->rgba == expected.rgba);
  }
  EXPECT_EQ(gallery.decode_budget().in_use(), 0u) << "a decode kept its share of the budget";
}

// A decode told to stop ends early with nothing, and one that cannot get memory waits for it.
TEST_F(GalleryTest, ADecodeStopsWhenCancelledAndWaitsForItsShareOfMemory) {
  const std::string path = gallery.save_png("A", "wide", halves(400, 200));
  // Set before the load starts, so the first case needs no second thread. It is atomic because the
  // later case changes it while another thread reads it.
  std::atomic<bool> cancel{true};
  {
    test::LogCapture log;
    EXPECT_FALSE(gallery.load_picture(path, 100, &cancel).has_value());
    EXPECT_TRUE(log.contains("cancelled")) << log.text();
  }
  // The whole budget taken elsewhere: the load waits, and stops when it is cancelled.
  ASSERT_TRUE(gallery.decode_budget().acquire(DesktopGallery::kDecodeBudget, nullptr));
  cancel = false;
  // launch::async makes the load run on its own thread; a deferred one would not start until
  // get(). The lambda refers to local variables here, so the test has to collect the result before
  // they go away.
  auto waiting = std::async(std::launch::async, [&] { return gallery.load_picture(path, 100, &cancel); });
  // A timeout means the load has not returned: it is still waiting for memory and has neither
  // failed nor gone ahead without its share.
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  cancel = true;
  EXPECT_FALSE(waiting.get().has_value());
  // Gives back exactly what was acquired above. Otherwise the last load, which nobody cancels,
  // would wait without end.
  gallery.decode_budget().release(DesktopGallery::kDecodeBudget);
  cancel = false;
  EXPECT_TRUE(gallery.load_picture(path, 100, &cancel).has_value());
  // The test itself took the whole budget, so a peak of that same amount shows that the waiting
  // load was granted nothing on top of it.
  EXPECT_EQ(gallery.decode_budget().peak(), DesktopGallery::kDecodeBudget);
}

TEST(ScalePicture, AveragesBoxesWeightedByAlpha) {
  // Opaque red beside fully transparent green: one pixel of half-covered red, no green tint.
  const Picture two{2, 1, {255, 0, 0, 255, 0, 255, 0, 0}};
  const Picture one = scale_picture(two, 1, 1);
  ASSERT_EQ(one.rgba.size(), 4u);
  // Alpha is the plain mean, (255 + 0) / 2 = 127.5, rounded to 128. Each colour is weighted by its
  // alpha, so green counts as 255 * 0 and adds nothing, while red stays at 255.
  EXPECT_EQ(one.rgba, (std::vector<uint8_t>{255, 0, 0, 128}));
  // Opaque black and white average to grey.
  const Picture bw{2, 2, {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}};
  // Four equally opaque pixels average to (0 + 255 + 0 + 255) / 4 = 127.5, which rounds up to 128.
  EXPECT_EQ(scale_picture(bw, 1, 1).rgba, (std::vector<uint8_t>{128, 128, 128, 255}));
  // Bad input gives an empty picture, not a crash.
  EXPECT_TRUE(scale_picture(Picture{}, 4, 4).empty());
  EXPECT_TRUE(scale_picture(two, 0, 1).empty());
  // Claims 5 x 5, which needs 100 bytes, but holds 3.
  EXPECT_TRUE(scale_picture(Picture{5, 5, {1, 2, 3}}, 2, 2).empty());
}

TEST_F(GalleryTest, BadFilesLoadAsNothingWithALogLine) {
  // An incompressible picture so that cutting the file cuts its pixel data.
  Picture noise{64, 64, std::vector<uint8_t>(64 * 64 * 4)};
  std::mt19937 engine(5);
  for (auto& byte : noise.rgba) byte = static_cast<uint8_t>(engine());
  const std::string good = gallery.save_png("A", "noise", noise);
  const std::string bytes = test::read_bytes(good);
  // Makes sure the cut and the changed byte at the middle of the file fall well past the header,
  // in the pixel data.
  ASSERT_GT(bytes.size(), 4000u);

  std::string flipped = bytes;
  flipped[flipped.size() / 2] ^= 0x55;  // the compressed data's checksum no longer holds

  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // The first 40 bytes hold the signature, the IHDR chunk and 7 bytes of the next chunk, so the
  // file ends inside a chunk header. A picture of 100000 x 100000 would need 40 billion bytes as
  // RGBA, so it has to be refused from its claimed size, before memory is reserved.
  const Case kCases[] = {
      {"empty.png", "", "not a PNG"},
      {"garbage.png", "this is not a picture at all, just some words", "not a PNG"},
      {"header_only.png", bytes.substr(0, 40), "not a PNG"},
      {"truncated.png", bytes.substr(0, bytes.size() / 2), "truncated"},
      {"damaged.png", flipped, "damaged"},
      {"huge.png", png_claiming(100000, 100000), "too large"},
      {"wider_than_libpng_allows.png", png_claiming(0x7fffffff, 1), "not a PNG"},
      {"zero.png", png_claiming(0, 10), "not a PNG"},
  };
  for (const auto& c : kCases) {
    const fs::path path = dir.path() / c.name;
    test::write_bytes(path, c.bytes);
    test::LogCapture log;
    EXPECT_FALSE(gallery.load_picture(path.string(), 100).has_value()) << c.name;
    // The log has to name both the file and the reason, so that a user's report shows which
    // picture failed and why.
    EXPECT_TRUE(log.contains(path.string())) << c.name << ": " << log.text();
    EXPECT_TRUE(log.contains(c.reason)) << c.name << ": " << log.text();
  }
  // A folder given as a picture gets the same answer as a path that does not exist.
  for (const fs::path& missing : {dir.path() / "nope.png", dir.path()}) {
    test::LogCapture log;
    EXPECT_FALSE(gallery.load_picture(missing.string(), 100).has_value());
    EXPECT_TRUE(log.contains("no such file"));
  }
  // The good one still loads after all that.
  EXPECT_TRUE(gallery.load_picture(good, 0).has_value());
}

// ---- picking -----------------------------------------------------------------------------

TEST_F(GalleryTest, ListsPicturesOfTheBaseAndItsAlbumsNewestFirst) {
  const auto now = fs::file_time_type::clock::now();
  auto make = [&](const fs::path& relative, int minutes_ago) {
    const fs::path path = dir.path() / relative;
    fs::create_directories(path.parent_path());
    test::write_bytes(path, "x");
    // The times are set explicitly because files written one right after another can share a
    // timestamp, which would leave their order open. All are counted from the same now.
    fs::last_write_time(path, now - std::chrono::minutes(minutes_ago));
    return path.string();
  };
  const std::string old_loose = make("loose.png", 30);
  const std::string newest = make("Salon/b.png", 1);
  const std::string middle = make("Salon/a.PNG", 10);
  const std::string other_album = make("Trips/c.png", 20);
  // This file and the next three are the newest of all, so any of them listed by mistake would
  // come first. They cover a wrong extension, a hidden file, a hidden folder and a folder below an
  // album.
  make("Salon/notes.txt", 0);
  make("Salon/.hidden.png", 0);
  make(".cache/x.png", 0);
  make("Salon/deeper/too_deep.png", 0);
  EXPECT_EQ(gallery.list_pictures(),
            (std::vector<std::string>{newest, middle, other_album, old_loose}));
  EXPECT_TRUE(DesktopGallery(dir.path() / "missing").list_pictures().empty());
}

// A hostile folder: links lead out of the gallery, back into it, or to files that are not
// pictures at all; only plain files and folders inside the gallery count.
TEST_F(GalleryTest, ListsAndLoadsOnlyPlainFilesAndFoldersInsideTheGallery) {
  test::TempDir outside{"salon-outside"};
  // A real picture, so that following the link to it would succeed and show up as a failed check.
  const std::string secret = DesktopGallery(outside.path()).save_png("Private", "secret", solid(4, 4, 1, 2, 3));
  ASSERT_FALSE(secret.empty());
  const std::string own = gallery.save_png("Salon", "own", solid(4, 4, 9, 9, 9));
  ASSERT_FALSE(own.empty());
  fs::create_directory_symlink(outside.path(), dir.path() / "Elsewhere");
  // This link and the next lead back into the gallery. If the listing followed either, the one
  // picture would appear again under a second path.
  fs::create_directory_symlink(dir.path(), dir.path() / "Again");
  fs::create_directory_symlink(".", dir.path() / "Salon" / "dot");
  fs::create_symlink(secret, dir.path() / "linked.png");
  fs::create_symlink("/proc/self/mem", dir.path() / "mem.png");
  fs::create_symlink(dir.path() / "nowhere.png", dir.path() / "dangling.png");
  // Opening a pipe for reading normally blocks until somebody writes to it, so the kind of file
  // has to be settled without such an open, or the load would hang.
  ASSERT_EQ(mkfifo((dir.path() / "pipe.png").c_str(), 0600), 0);
  EXPECT_EQ(gallery.list_pictures(), (std::vector<std::string>{own}));
  for (const char* link : {"linked.png", "mem.png", "pipe.png"}) {
    test::LogCapture log;
    EXPECT_FALSE(gallery.load_picture((dir.path() / link).string(), 100).has_value()) << link;
    EXPECT_TRUE(log.contains("not a plain file")) << link << ": " << log.text();
  }
}

TEST_F(GalleryTest, FileNamesInTheLogCannotBreakTheLine) {
  // The name holds a line break and a terminal escape. Written raw, the first would split the log
  // line and the second could change the terminal's colours.
  const fs::path odd = dir.path() / "line\nbreak\x1b[31m.png";
  test::write_bytes(odd, "not a picture");
  test::LogCapture log;
  EXPECT_FALSE(gallery.load_picture(odd.string(), 100).has_value());
  EXPECT_TRUE(log.contains("line\\x0abreak\\x1b[31m.png")) << log.text();
  EXPECT_FALSE(log.contains("line\nbreak"));
}

TEST_F(GalleryTest, PickWaitsForItsAnswerAndAnswersOnce) {
  std::vector<std::string> answers;
  gallery.pick_picture([&](std::string path) { answers.push_back("first:" + path); });
  EXPECT_TRUE(gallery.picking());
  EXPECT_TRUE(answers.empty());

  // A second pick cancels the first.
  gallery.pick_picture([&](std::string path) { answers.push_back("second:" + path); });
  // Cancelling means calling the callback with an empty path, so a replaced pick still gets its
  // one answer, and gets it before pick_picture returns.
  EXPECT_EQ(answers, (std::vector<std::string>{"first:"}));

  gallery.answer_pick("/some/picture.png");
  EXPECT_FALSE(gallery.picking());
  {
    test::LogCapture log;
    gallery.answer_pick("/another.png");  // nothing waits: logged, no call
    EXPECT_TRUE(log.contains("no picture pick"));
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"first:", "second:/some/picture.png"}));

  // The callback may start the next pick at once.
  gallery.pick_picture([&](std::string path) {
    answers.push_back("third:" + path);
    // Works only if the gallery lets go of the current pick before it calls back. If it cleared
    // the pick afterwards, this new one would be lost and picking() below would be false.
    gallery.pick_picture([&](std::string p) { answers.push_back("fourth:" + p); });
  });
  gallery.answer_pick("");
  EXPECT_TRUE(gallery.picking());
  gallery.answer_pick("z");
  EXPECT_EQ(answers.back(), "fourth:z");
  EXPECT_EQ(answers[answers.size() - 2], "third:");
}

// ---- the Pictures folder -----------------------------------------------------------------

TEST(UserDirs, ParsesThePicturesLine) {
  const fs::path home = "/home/ann";
  struct Case {
    std::string text;
    std::optional<fs::path> expected;
  };
  // The key must match exactly, and the value must be quoted and either absolute or start with
  // $HOME followed by a slash or nothing, which is why "$HOMEtown" gives nullopt. When the key
  // appears twice the last line wins, so A followed by B gives B.
  const Case kCases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", fs::path("/home/ann/Pictures")},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n",
       fs::path("/home/ann/Bilder")},
      {"XDG_PICTURES_DIR=\"/data/photos\"", fs::path("/data/photos")},
      {"  XDG_PICTURES_DIR = \"$HOME/My \\\"Pics\\\"\"", fs::path("/home/ann/My \"Pics\"")},
      {"XDG_PICTURES_DIR=\"$HOME\"", fs::path("/home/ann")},
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"", fs::path("/home/ann/B")},
      {"XDG_PICTURES_DIR=\"$HOME/Images\"\r\n", fs::path("/home/ann/Images")},
      {"", std::nullopt},
      {"# XDG_PICTURES_DIR=\"$HOME/Commented\"", std::nullopt},
      {"XDG_PICTURES_DIR=\"relative/path\"", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOMEtown\"", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOME/unclosed", std::nullopt},
      {"XDG_PICTURES_DIR=$HOME/Pictures", std::nullopt},
      {"XDG_PICTURES_DIRX=\"$HOME/Pictures\"", std::nullopt},
      {"XDG_VIDEOS_DIR=\"$HOME/Videos\"", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(parse_user_dirs(c.text, home), c.expected) << c.text;
}

TEST(UserDirs, DefaultFolderFollowsTheSettingsFile) {
  test::TempDir dir{"salon-xdg"};
  const fs::path home = dir.path() / "home";
  const fs::path config = dir.path() / "config";
  fs::create_directories(config);
  // Points HOME at the temporary folder for the whole test, so the settings and pictures of the
  // person running it play no part.
  test::ScopedEnv home_env("HOME", home.string());
  {
    test::ScopedEnv config_env("XDG_CONFIG_HOME", config.string());
    // Has to run before the settings file is written two lines on, because it checks the fallback
    // used without one.
    EXPECT_EQ(default_pictures_folder(), home / "Pictures");  // no settings file yet
    test::write_bytes(config / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    EXPECT_EQ(default_pictures_folder(), home / "Fotos");
    EXPECT_EQ(DesktopGallery().base(), home / "Fotos");
    // A folder passed to the constructor wins over the settings file, which still names Fotos at
    // this point.
    EXPECT_EQ(DesktopGallery(dir.path() / "override").base(), dir.path() / "override");
  }
  // Without XDG_CONFIG_HOME (or with a relative one) the settings live in ~/.config.
  fs::create_directories(home / ".config");
  test::write_bytes(home / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/pics\"\n");
  {
    test::ScopedEnv config_env("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(default_pictures_folder(), fs::path("/srv/pics"));
  }
  {
    // A relative value counts as unset. The answer must again come from .config under HOME, and
    // that file names a different folder from the first one, so the two sources cannot be
    // confused.
    test::ScopedEnv config_env("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(default_pictures_folder(), fs::path("/srv/pics"));
  }
}

}  // namespace
}  // namespace eng
