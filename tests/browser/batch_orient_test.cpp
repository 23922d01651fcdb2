/*
 * Checks the batch turns, rotate_files and flip_files, against fixture files written into
 * temporary folders. Each test runs a batch and looks at its count of files turned, the alerts a
 * Scripted_messages captures, the bytes left on disk and the progress events a File_view_recorder
 * logs. The pixel tests reload the turned file and compare it with the picture loaded beforehand
 * and turned by hand, for four formats and four turns. The others give the batch files it must
 * refuse or get past (corrupt, cut short, vanished, unwritable, or holding more than a rewrite
 * keeps) and require the old bytes to stay and the batch to go on.
 */
#include "browser/batch_orient.h"

#include <gtest/gtest.h>
#include <libexif/exif-data.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/exif_thumbnail.h"
#include "core/hdr_image.h"
#include "core/image_load.h"
#include "tests/support/exif_block_fixture.h"
#include "tests/support/exr_fixture.h"
#include "tests/support/file_view_recorder.h"
#include "tests/support/image_compare.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/png_fixture.h"
#include "tests/support/read_only_dir.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/selected_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/textured_jpeg.h"
#include "tests/support/tiff_fixture.h"

namespace {

constexpr uint32_t k_w = 32, k_h = 16;  // whole JPEG blocks after either turn

// Interleaved 8-bit RGB in flat 8 x 8 blocks, each block a different colour, so that the
// picture has no symmetry and survives JPEG re-encoding almost exactly.
std::vector<uint8_t> block_pattern() {
  std::vector<uint8_t> rgb(k_w * k_h * 3);
  for (uint32_t y = 0; y < k_h; ++y)
    for (uint32_t x = 0; x < k_w; ++x) {
      // Blocks are numbered row by row, four to a row, 0..7. Pixel (9, 10) is in block 1 * 4 + 1 =
      // 5 and gets red 170, green 95 and blue 485 % 200 + 20 = 105. Red steps by 28 and green by
      // 25 per block, so no two blocks share a colour and no value leaves 0..255 for blocks 0..7.
      const uint32_t block = (y / 8) * (k_w / 8) + x / 8;
      uint8_t* p = &rgb[(y * k_w + x) * 3];
      p[0] = uint8_t(30 + block * 28);
      p[1] = uint8_t(220 - block * 25);
      p[2] = uint8_t((block * 97) % 200 + 20);
    }
  return rgb;
}

// Every entry is declared 32 x 16, the fixtures' size; the CMYK file 19 rows high is still listed
// at that size.
Selected_file entry(const std::string& path, uint32_t type) {
  return selected_file(path, type, k_w, k_h);
}

// The picture before the batch and the file after it are both read through this loader with the
// same type, so the comparison sees only what the batch changed.
Hdr_image load(const std::string& path, uint32_t type) {
  Hdr_image img;
  load_image(img, path, type);
  return img;
}

// The oracle: the expected picture built pixel by pixel from the original.
Hdr_image rotated_by_hand(const Hdr_image& src, int degrees) {
  const int w = src.width(), h = src.height();
  // The output is h wide and w high. For 90 degrees out(x, y) = src(y, h - 1 - x): on a 32 x 16
  // source out(0, 0) takes src(0, 15), the bottom-left corner, so the turn is clockwise. Any other
  // angle is read as -90, where out(0, 0) takes src(31, 0), the top-right corner.
  Hdr_image out(h, w, 1, 3, 0.f);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < w; ++y)
      for (int x = 0; x < h; ++x)
        out(x, y, 0, c) = degrees == 90 ? src(y, h - 1 - x, 0, c) : src(w - 1 - y, x, 0, c);
  return out;
}

Hdr_image flipped_by_hand(const Hdr_image& src, char axis) {
  const int w = src.width(), h = src.height();
  // Axis 'x' mirrors the columns, so on 32 columns out(0, y) = src(31, y); any other axis mirrors
  // the rows.
  Hdr_image out(w, h, 1, 3, 0.f);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        out(x, y, 0, c) = axis == 'x' ? src(w - 1 - x, y, 0, c) : src(x, h - 1 - y, 0, c);
  return out;
}

// Writes the block pattern as a.png in dir and returns its path. The TIFF, EXR and JPEG writers
// below do the same under their own extension, and because the names are fixed, two pictures of
// one format need two folders.
std::string write_png_file(const Temp_dir& dir) {
  const std::vector<uint8_t> rgb = block_pattern();
  Png_layout layout;
  layout.width = k_w;
  layout.height = k_h;
  write_png(dir.file("a.png"), layout, rgb.data());
  return dir.file("a.png");
}

std::string write_tiff_file(const Temp_dir& dir) {
  const std::vector<uint8_t> rgb = block_pattern();
  Tiff_layout layout;
  layout.width = k_w;
  layout.height = k_h;
  write_tiff(dir.file("a.tif"), layout, rgb.data());
  return dir.file("a.tif");
}

std::string write_exr_file(const Temp_dir& dir) {
  // Values no 8-bit or half format could hold: every float must come back exactly.
  static std::vector<float> planes[3];
  // R runs from 0.001 to 0.512 in steps of 0.001, while G and B lie near 123456.7 and 246913.4,
  // beyond half's largest value. The planes are static, so they outlive the call.
  for (int c = 0; c < 3; ++c) {
    planes[c].resize(k_w * k_h);
    for (uint32_t i = 0; i < k_w * k_h; ++i)
      planes[c][i] = 1e-3f * float(i + 1) * float(c + 1) + 123456.7f * float(c);
  }
  Exr_layout layout;
  layout.width = k_w;
  layout.height = k_h;
  write_exr(dir.file("a.exr"), layout,
            {{"R", planes[0].data()}, {"G", planes[1].data()}, {"B", planes[2].data()}});
  return dir.file("a.exr");
}

std::string write_jpeg_file(const Temp_dir& dir) {
  const std::vector<uint8_t> rgb = block_pattern();
  write_jpeg(dir.file("thumb.jpg"), k_w, k_h, 3, rgb.data(), 95);
  // The encoded picture is used twice: as the file's own data, and as the thumbnail inside an EXIF
  // APP1 segment with a camera make and model placed at the front. So the thumbnail is 32 x 16
  // like the picture. A failed write is recorded as a test failure, but the path is still
  // returned.
  const std::string thumb = read_file_bytes(dir.file("thumb.jpg"));
  EXPECT_TRUE(write_file_bytes(
      dir.file("a.jpg"), with_leading_segment(thumb, exif_app1_segment("Canon", "EOS 5D", thumb))));
  return dir.file("a.jpg");
}

// One format under test: how to write its fixture, the loader type, and the limits passed to
// images_match, which are the defaults for the lossless formats.
struct Format_case {
  const char* name;
  uint32_t type;
  std::function<std::string(const Temp_dir&)> write;
  Compare_limits limits;
};

const Format_case k_formats[] = {
    {"png", k_type_png, write_png_file, {}},
    {"tiff8", k_type_tiff8, write_tiff_file, {}},
    {"exr", k_type_exr, write_exr_file, {}},
    // Re-encoding smears colour edges by up to a dozen levels; neighbouring blocks differ
    // by 25 levels or more, so a misplaced block still fails.
    {"jpeg", k_type_jpeg, write_jpeg_file, {20, 0, 0.01}},
};

// One turn: rotate_files with degrees when rotate is set, otherwise flip_files with axis. The
// unused field is 0.
struct Op_case {
  const char* name;
  bool rotate;
  int degrees;
  char axis;
};

const Op_case k_ops[] = {{"left", true, -90, 0},
                         {"right", true, 90, 0},
                         {"vertical", false, 0, 'y'},
                         {"horizontal", false, 0, 'x'}};

class BatchOrient : public ::testing::TestWithParam<std::tuple<Format_case, Op_case>> {};

TEST_P(BatchOrient, MovesEveryPixelAndKeepsTheFormat) {
  const Format_case& format = std::get<0>(GetParam());
  const Op_case& op = std::get<1>(GetParam());
  Temp_dir dir;
  Scripted_messages messages;
  const std::string path = format.write(dir);
  const Hdr_image before = load(path, format.type);
  File_view_recorder view(dir.path());
  const int done = op.rotate ? rotate_files({entry(path, format.type)}, op.degrees)
                             : flip_files({entry(path, format.type)}, op.axis);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(messages.alerts.empty());
  const Hdr_image after = load(path, format.type);
  const Hdr_image expected =
      op.rotate ? rotated_by_hand(before, op.degrees) : flipped_by_hand(before, op.axis);
  EXPECT_TRUE(images_match(expected, after, format.limits));
  // For one file the progress is begin with the count and the verb, step 0, an update naming the
  // turn and the path (such as 'rotated -90 <path>' or 'flipped y <path>'), then end.
  const std::string update = op.rotate ? "rotated " + std::to_string(op.degrees) + " " + path
                                       : std::string("flipped ") + op.axis + " " + path;
  const std::vector<std::string> events = {
      std::string("begin 1 ") + (op.rotate ? "Rotating..." : "Flipping..."), "step 0", update,
      "end"};
  EXPECT_EQ(view.events, events);
}

// Every format with every turn, 16 tests, named like jpeg_left or exr_horizontal.
INSTANTIATE_TEST_SUITE_P(FormatsAndOps, BatchOrient,
                         ::testing::Combine(::testing::ValuesIn(k_formats),
                                            ::testing::ValuesIn(k_ops)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// Reads the Make tag of IFD 0 with libexif. It returns empty when the file has no EXIF data or no
// such tag; the 64-byte buffer bounds the text, and the data is released before returning.
std::string exif_make(const std::string& path) {
  ExifData* exif = exif_data_new_from_file(path.c_str());
  if (!exif) return "";
  std::string make;
  if (ExifEntry* e = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_MAKE)) {
    char value[64];
    make = exif_entry_get_value(e, value, sizeof value);
  }
  exif_data_unref(exif);
  return make;
}

// The EXIF block stays first, and its thumbnail turns with the picture (it used to be cut).
TEST(BatchOrientJpeg, KeepsExifAndTurnsTheThumbnail) {
  Temp_dir dir;
  Scripted_messages messages;
  const std::string path = write_jpeg_file(dir);
  File_view_recorder view;
  ASSERT_EQ(rotate_files({entry(path, k_type_jpeg)}, 90), 1);
  const std::string out = read_file_bytes(path);
  // The size guard keeps the substr below in range.
  ASSERT_GT(out.size(), 6u);
  // The file must still begin with the start-of-image marker followed at once by an APP1 marker.
  EXPECT_EQ(out.substr(0, 4), "\xff\xd8\xff\xe1");
  EXPECT_EQ(exif_make(path), "Canon");
  EXPECT_EQ(load(path, k_type_jpeg).width(), int(k_h));
  // libexif keeps the thumbnail's JPEG bytes in data and size. After the picture's turn the
  // thumbnail must decode as 16 wide and 32 high.
  ExifData* exif = exif_data_new_from_file(path.c_str());
  ASSERT_NE(exif, nullptr);
  std::vector<uint8_t> rgb;
  uint32_t w = 0, h = 0;
  const bool decoded = decode_jpeg_rgb_memory(exif->data, exif->size, rgb, w, h);
  exif_data_unref(exif);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(w, k_h);
  EXPECT_EQ(h, k_w);
}

// A camera file with a JFIF segment before its EXIF block, taken sideways (Orientation 6):
// every turn keeps both in their order, the block byte for byte but for an Orientation of 1
// (the pixels themselves are turned now) and its thumbnail, which turns with them.
class BatchOrientExif : public ::testing::TestWithParam<Op_case> {};

TEST_P(BatchOrientExif, KeepsTheBlockAfterJfifWithOrientationNormal) {
  const Op_case& op = GetParam();
  Temp_dir dir;
  Scripted_messages messages;
  const std::string path = dir.file("a.jpg");
  const std::string segment = write_camera_jpeg(path, k_w, k_h, 6);
  const std::string before = read_file_bytes(path);
  // Bytes 4 and 5 hold the big-endian length of the segment after the start marker (the JFIF one),
  // and that length counts its own two bytes. So 4 + length is where the EXIF segment begins: a
  // length of 16 gives 20, with markers in bytes 0..3 and the JFIF segment in 4..19.
  const size_t jfif = 4 + (size_t(uint8_t(before[4])) << 8 | uint8_t(before[5]));
  File_view_recorder view;
  const int done = op.rotate ? rotate_files({entry(path, k_type_jpeg)}, op.degrees)
                             : flip_files({entry(path, k_type_jpeg)}, op.axis);
  ASSERT_EQ(done, 1);
  const std::string out = read_file_bytes(path);
  // Everything before the EXIF segment, the start marker and the JFIF segment, must be unchanged.
  EXPECT_EQ(out.substr(0, jfif), before.substr(0, jfif));
  ASSERT_GT(out.size(), jfif + 4);
  // The EXIF segment's own length sits after its two marker bytes, and length + 2 takes in the
  // marker too. Only the part before the thumbnail is compared, against the camera's segment with
  // Orientation set to 1.
  const size_t length = size_t(uint8_t(out[jfif + 2])) << 8 | uint8_t(out[jfif + 3]);
  EXPECT_EQ(exif_before_thumbnail(out.substr(jfif, length + 2)),
            exif_before_thumbnail(with_orientation_normal(segment)));
}

// Each of the four turns, named after it.
INSTANTIATE_TEST_SUITE_P(Ops, BatchOrientExif, ::testing::ValuesIn(k_ops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BatchOrient, CorruptFileInTheMiddleIsAlertedAndSkipped) {
  Temp_dir dir;
  Scripted_messages messages;
  const std::string first = write_png_file(dir);
  const std::string third = write_tiff_file(dir);
  const std::string bad = dir.file("bad.png");
  // The PNG signature followed by a few words of text: the file is typed as PNG but cannot be
  // decoded.
  ASSERT_TRUE(write_file_bytes(bad, "\x89PNG\r\n\x1a\nnot really"));
  const Hdr_image first_before = load(first, k_type_png), third_before = load(third, k_type_tiff8);
  File_view_recorder view;
  // Only the two good files count.
  EXPECT_EQ(
      rotate_files({entry(first, k_type_png), entry(bad, k_type_png), entry(third, k_type_tiff8)},
                   -90),
      2);
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0], "Cannot rotate '" + bad + "'. Image data seems to be corrupted.");
  EXPECT_EQ(read_file_bytes(bad), std::string("\x89PNG\r\n\x1a\nnot really"));
  EXPECT_TRUE(images_match(rotated_by_hand(first_before, -90), load(first, k_type_png)));
  EXPECT_TRUE(images_match(rotated_by_hand(third_before, -90), load(third, k_type_tiff8)));
  // The bad file still gets its step but no update, so step 1 is followed straight by step 2.
  const std::vector<std::string> events = {
      "begin 3 Rotating...",  "step 0", "rotated -90 " + first, "step 1", "step 2",
      "rotated -90 " + third, "end"};
  EXPECT_EQ(view.events, events);
}

// A tile that fails to follow its turned file stays inside the batch: the file is turned
// and counted, one alert, and the next file is turned too.
TEST(BatchOrient, TileThatFailsToFollowIsAlertedAndTheBatchGoesOn) {
  Temp_dir dir;
  Scripted_messages messages;
  const std::string first = write_png_file(dir);
  const std::string second = write_tiff_file(dir);
  const Hdr_image first_before = load(first, k_type_png);
  File_view_recorder view;
  // Every notice that a file was rotated throws, as a failing tile would.
  view.answers().file_rotated = [](const std::string&, int) {
    throw std::runtime_error("tile failed");
  };
  int done = 0;
  EXPECT_NO_THROW(done = rotate_files({entry(first, k_type_png), entry(second, k_type_tiff8)}, 90));
  EXPECT_EQ(done, 2);
  EXPECT_TRUE(images_match(rotated_by_hand(first_before, 90), load(first, k_type_png)));
  // Both files are turned and counted, and each throw becomes an alert with the exception's text,
  // one per file.
  EXPECT_EQ(messages.alerts, std::vector<std::string>(2, "tile failed"));
}

// libjpeg decodes a file cut short "successfully", filling the rest grey; writing that
// back would replace the photograph's lower part for good.
TEST(BatchOrient, JpegCutShortIsAlertedOnceAndKeepsItsBytes) {
  Temp_dir dir;
  Scripted_messages messages;
  const std::vector<uint8_t> rgb = block_pattern();
  write_jpeg(dir.file("whole.jpg"), k_w, k_h, 3, rgb.data());
  const std::string bytes = read_file_bytes(dir.file("whole.jpg"));
  const std::string cut = dir.file("cut.jpg");
  // The cut copy is written under its own name. cut_in_scan is applied again at the end for the
  // comparison, so the file must hold exactly those bytes.
  ASSERT_TRUE(write_file_bytes(cut, cut_in_scan(bytes)));
  File_view_recorder view;
  // Nothing is turned, and the only alert calls the data corrupted.
  EXPECT_EQ(rotate_files({entry(cut, k_type_jpeg)}, 90), 0);
  EXPECT_EQ(messages.alerts, std::vector<std::string>{"Cannot rotate '" + cut +
                                                      "'. Image data seems to be corrupted."});
  EXPECT_EQ(read_file_bytes(cut), cut_in_scan(bytes));
}

TEST(BatchOrient, UnreadableFlipNamesTheFile) {
  Temp_dir dir;
  Scripted_messages messages;
  const std::string bad = dir.file("bad.exr");
  // A few bytes of text under an .exr name cannot be read as EXR; the alert must use the verb
  // flip.
  ASSERT_TRUE(write_file_bytes(bad, "v/1 and no more"));
  File_view_recorder view;
  EXPECT_EQ(flip_files({entry(bad, k_type_exr)}, 'x'), 0);
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0], "Cannot flip '" + bad + "'. Image data seems to be corrupted.");
}

// A file deleted or moved by another program since its tile was made: said so by name
// (not called corrupted), its tile taken out of the grid, and the batch goes on.
TEST(BatchOrient, VanishedFileIsToldAndItsTileLeavesTheGrid) {
  Temp_dir dir;
  Scripted_messages messages;
  const std::string first = write_png_file(dir);
  // gone.exr is named in the selection but never written.
  const std::string gone = dir.file("gone.exr");
  File_view_recorder view(dir.path());
  EXPECT_EQ(flip_files({entry(gone, k_type_exr), entry(first, k_type_png)}, 'x'), 1);
  EXPECT_EQ(messages.alerts, std::vector<std::string>{"The file '" + gone + "' no longer exists."});
  // The missing file's step is followed by its tile's removal rather than an update, and the next
  // file is still flipped.
  const std::vector<std::string> events = {
      "begin 2 Flipping...", "step 0", "removed " + gone, "step 1", "flipped x " + first, "end"};
  EXPECT_EQ(view.events, events);
}

// Pictures in 32 x 16 whose files hold more than the writers keep.
std::string write_rgba_png(const Temp_dir& dir, uint8_t alpha) {
  const std::vector<uint8_t> rgb = block_pattern();
  std::vector<uint8_t> rgba;
  for (size_t i = 0; i < rgb.size(); i += 3)
    rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], i == 30 ? alpha : uint8_t(255)});
  Png_layout layout;
  layout.width = k_w;
  layout.height = k_h;
  layout.channels = 4;
  write_png(dir.file("a.png"), layout, rgba.data());
  return dir.file("a.png");
}

std::string write_png16(const Temp_dir& dir) {
  const std::vector<uint8_t> rgb = block_pattern();
  std::vector<uint16_t> wide(rgb.begin(), rgb.end());
  // Each level v becomes v * 257 + 3, so 30 gives 7713. The + 3 makes the two bytes of a sample
  // differ, so the samples are not widened 8-bit values. No level in the pattern exceeds 226, so
  // the result stays within 16 bits.
  for (uint16_t& v : wide) v = uint16_t(v * 257 + 3);
  Png_layout layout;
  layout.width = k_w;
  layout.height = k_h;
  layout.bits = 16;
  write_png(dir.file("a.png"), layout, wide.data());
  return dir.file("a.png");
}

std::string write_rgba_exr(const Temp_dir& dir) {
  // R, G and B share one plane of 2.5, and only pixel 5's alpha is 0. Both vectors are static, so
  // they outlive the call.
  static std::vector<float> colour(k_w * k_h, 2.5f), alpha(k_w * k_h, 1.f);
  alpha[5] = 0.f;
  Exr_layout layout;
  layout.width = k_w;
  layout.height = k_h;
  write_exr(
      dir.file("a.exr"), layout,
      {{"R", colour.data()}, {"G", colour.data()}, {"B", colour.data()}, {"A", alpha.data()}});
  return dir.file("a.exr");
}

std::string write_rgba_tiff(const Temp_dir& dir) {
  const std::vector<uint8_t> rgb = block_pattern();
  std::vector<uint8_t> rgba;
  for (size_t i = 0; i < rgb.size(); i += 3)
    rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], uint8_t(i / 3 % 2 ? 0 : 255)});
  Tiff_layout layout;
  layout.width = k_w;
  layout.height = k_h;
  layout.samples = 4;
  layout.extra_samples = {EXTRASAMPLE_UNASSALPHA};
  write_tiff(dir.file("a.tif"), layout, rgba.data());
  return dir.file("a.tif");
}

std::string write_depth_exr(const Temp_dir& dir) {
  // A Z channel beside R, G and B, all reading the same plane of 2.5.
  static std::vector<float> colour(k_w * k_h, 2.5f);
  Exr_layout layout;
  layout.width = k_w;
  layout.height = k_h;
  write_exr(
      dir.file("a.exr"), layout,
      {{"R", colour.data()}, {"G", colour.data()}, {"B", colour.data()}, {"Z", colour.data()}});
  return dir.file("a.exr");
}

// Luminance with chroma: read as RGB, and written back as RGB without loss.
std::string write_luminance_chroma_exr(const Temp_dir& dir) {
  const std::vector<uint8_t> rgb = block_pattern();
  std::vector<float> rgba;
  for (size_t i = 0; i < rgb.size(); i += 3)
    rgba.insert(rgba.end(), {rgb[i] / 255.f, rgb[i + 1] / 255.f, rgb[i + 2] / 255.f, 1.f});
  Exr_layout layout;
  layout.width = k_w;
  layout.height = k_h;
  // The colours are the block pattern scaled to 0..1 with alpha 1, stored in the luminance and
  // chroma form named "YC".
  write_exr_luminance(dir.file("a.exr"), layout, rgba.data(), "YC");
  return dir.file("a.exr");
}

std::string write_two_page_tiff(const Temp_dir& dir) {
  const std::vector<uint8_t> rgb = block_pattern();
  Tiff_layout layout;
  layout.width = k_w;
  layout.height = k_h;
  // The loss case expects everything after the first page to be dropped by a rewrite, so this file
  // is refused.
  layout.pages = 2;
  write_tiff(dir.file("a.tif"), layout, rgb.data());
  return dir.file("a.tif");
}

// Inks are kept only by a lossless turn: 8 x 8 blocks must fill the picture.
std::string write_cmyk_jpeg(const Temp_dir& dir, uint32_t height) {
  // Four samples per pixel. At height 16 both sides are multiples of 8; at 19 the last row of
  // blocks is partial, which is the case refused.
  const std::vector<uint8_t> cmyk = textured_samples(k_w, height, 4);
  write_jpeg(dir.file("a.jpg"), k_w, height, 4, cmyk.data());
  return dir.file("a.jpg");
}

// A file that holds more than a rewrite keeps, or that looks so but must still be turned. loss is
// the phrase the alert must end with.
struct Loss_case {
  const char* name;
  uint32_t type;
  std::function<std::string(const Temp_dir&)> write;
  const char* loss;  // null: nothing is lost and the file is turned
};

// Ten files. The wholly opaque PNG, the 16-bit PNG, the luminance-chroma EXR and the whole-block
// CMYK JPEG must be turned; the other six are refused.
const Loss_case k_losses[] = {
    {"png_with_a_clear_pixel", k_type_png, [](const Temp_dir& d) { return write_rgba_png(d, 0); },
     "its transparency (alpha channel)"},
    {"png_wholly_opaque", k_type_png, [](const Temp_dir& d) { return write_rgba_png(d, 255); },
     nullptr},
    {"png_16_bit", k_type_png, write_png16, nullptr},
    {"exr_with_a_clear_pixel", k_type_exr, write_rgba_exr, "its transparency (alpha channel)"},
    {"tiff_half_clear", k_type_tiff8, write_rgba_tiff, "its transparency (alpha channel)"},
    {"exr_with_depth", k_type_exr, write_depth_exr, "its other channels (Z)"},
    {"exr_luminance_chroma", k_type_exr, write_luminance_chroma_exr, nullptr},
    {"tiff_two_pages", k_type_tiff8, write_two_page_tiff, "its pages after the first"},
    {"jpeg_cmyk_whole_blocks", k_type_jpeg,
     [](const Temp_dir& d) { return write_cmyk_jpeg(d, k_h); }, nullptr},
    {"jpeg_cmyk_partial_blocks", k_type_jpeg,
     [](const Temp_dir& d) { return write_cmyk_jpeg(d, k_h + 3); }, "its CMYK colours"},
};

class BatchOrientLoss : public ::testing::TestWithParam<std::tuple<Loss_case, Op_case>> {};

// Rewritten in place without a question, a file must not come back holding less: a logo
// drawn in its alpha channel would turn into a white picture.
TEST_P(BatchOrientLoss, FileThatWouldLoseDataIsAlertedAndKeepsItsBytes) {
  const Loss_case& c = std::get<0>(GetParam());
  const Op_case& op = std::get<1>(GetParam());
  Temp_dir dir;
  Scripted_messages messages;
  const std::string path = c.write(dir);
  const std::string bytes = read_file_bytes(path);
  File_view_recorder view;
  const std::vector<Selected_file> files = {entry(path, c.type)};
  const int done = op.rotate ? rotate_files(files, op.degrees) : flip_files(files, op.axis);
  // Without a loss the file is turned: it is counted, gives no alert, and its bytes change. Only
  // the change is checked, not the picture.
  if (!c.loss) {
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(messages.alerts.empty());
    EXPECT_NE(read_file_bytes(path), bytes);
    return;
  }
  // With a loss nothing is written. The count is 0, one alert names the verb, the path and the
  // loss, the old bytes stay, and the progress has no update between step 0 and end.
  EXPECT_EQ(done, 0);
  const std::string verb = op.rotate ? "rotate" : "flip";
  EXPECT_EQ(messages.alerts,
            std::vector<std::string>{"Cannot " + verb + " '" + path +
                                     "'. Writing it back would lose " + c.loss + "."});
  EXPECT_EQ(read_file_bytes(path), bytes);
  EXPECT_EQ(view.events, (std::vector<std::string>{
                             "begin 1 " + std::string(op.rotate ? "Rotating..." : "Flipping..."),
                             "step 0", "end"}));
}

// Each loss case with a right turn and a vertical flip (k_ops[1] and k_ops[2]), 20 tests in all.
INSTANTIATE_TEST_SUITE_P(Files, BatchOrientLoss,
                         ::testing::Combine(::testing::ValuesIn(k_losses),
                                            ::testing::Values(k_ops[1], k_ops[2])),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// Alerts recorded among the view's events, to see them come after the progress.
class Alert_log : public Scripted_messages {
 public:
  // Keeps a reference to the recorder, which must be declared before this object and outlive it,
  // as in the test below.
  explicit Alert_log(File_view_recorder& view) : m_view(view) {}
  // Adds "alert" to the view's events before passing the text on, so an alert's place among the
  // progress events can be seen.
  void alert(const std::string& text) override {
    m_view.events.push_back("alert");
    Scripted_messages::alert(text);
  }

 private:
  File_view_recorder& m_view;
};

// A mixed folder: the batch goes on past the files it refuses and names them all in one
// alert once its progress is over, each with why; an unreadable file is still told when
// it is met.
TEST(BatchOrient, RefusedFilesAreNamedInOneAlertAfterTheProgress) {
  // Six folders because the writers use fixed names: a, b and e would all be a.png in one folder.
  Temp_dir clear, plain, pages, logl, bad_dir, clear_too;
  File_view_recorder view;
  Alert_log messages(view);
  const std::string a = write_rgba_png(clear, 0);
  const std::string b = write_png_file(plain);
  const std::string c = write_two_page_tiff(pages);
  std::vector<float> y(k_w * k_h, 0.5f);
  const std::string d = logl.file("l.tif");
  // A LogL TIFF of constant luminance 0.5, a type the batch cannot write.
  write_tiff_logl(d, k_w, k_h, y.data());
  const std::string bad = bad_dir.file("bad.png");
  ASSERT_TRUE(write_file_bytes(bad, "\x89PNG\r\n\x1a\nnot really"));
  const std::string e = write_rgba_png(clear_too, 0);
  std::vector<std::string> bytes;
  // The bytes of the four files to be refused, kept to check that they are left alone.
  for (const std::string& path : {a, c, d, e}) bytes.push_back(read_file_bytes(path));

  // Only b is turned.
  EXPECT_EQ(rotate_files({entry(a, k_type_png), entry(b, k_type_png), entry(c, k_type_tiff8),
                          entry(d, k_type_tiff_logl), entry(bad, k_type_png), entry(e, k_type_png)},
                         90),
            1);
  // Two alerts: the corrupt file's, given when it is met, then one summary naming the four refused
  // files under their reasons. Both transparent PNGs share one heading, although c and d come
  // between them.
  ASSERT_EQ(messages.alerts.size(), 2u);
  EXPECT_EQ(messages.alerts[0], "Cannot rotate '" + bad + "'. Image data seems to be corrupted.");
  EXPECT_EQ(messages.alerts[1],
            "Cannot rotate 4 files; each was left as it is.\n"
            "\nWriting it back would lose its transparency (alpha channel):\n'" +
                a + "'\n'" + e +
                "'\n"
                "\nWriting it back would lose its pages after the first:\n'" +
                c +
                "'\n"
                "\nFiles of this type cannot be written:\n'" +
                d + "'");
  // The refused files' steps 0, 2, 3 and 5 show nothing. The corrupt file's alert comes at its
  // step 4, and the summary comes only after end.
  const std::vector<std::string> events = {"begin 6 Rotating...",
                                           "step 0",
                                           "step 1",
                                           "rotated 90 " + b,
                                           "step 2",
                                           "step 3",
                                           "step 4",
                                           "alert",
                                           "step 5",
                                           "end",
                                           "alert"};
  EXPECT_EQ(view.events, events);
  size_t i = 0;
  for (const std::string& path : {a, c, d, e}) EXPECT_EQ(read_file_bytes(path), bytes[i++]);
}

TEST(BatchOrient, LogLTiffIsRefusedAndKeepsItsBytes) {
  Temp_dir dir;
  Scripted_messages messages;
  std::vector<float> y(k_w * k_h, 0.5f);
  write_tiff_logl(dir.file("l.tif"), k_w, k_h, y.data());
  const std::string bytes = read_file_bytes(dir.file("l.tif"));
  File_view_recorder view;
  // The lone LogL file is refused with an alert naming it, and its bytes are kept.
  EXPECT_EQ(rotate_files({entry(dir.file("l.tif"), k_type_tiff_logl)}, 90), 0);
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_NE(messages.alerts[0].find(dir.file("l.tif")), std::string::npos);
  EXPECT_EQ(read_file_bytes(dir.file("l.tif")), bytes);
}

TEST(BatchOrient, FileInReadOnlyFolderKeepsItsBytes) {
  Temp_dir dir;
  Scripted_messages messages;
  // A subfolder, so that the folder itself can be made read-only.
  const std::string folder = dir.file("ro/");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  // write_png_file writes a.png into the folder it is given, so the picture is made in a separate
  // temporary folder and copied in.
  const Temp_dir source;
  const std::string made = write_png_file(source);
  ASSERT_TRUE(write_file_bytes(folder + "a.png", read_file_bytes(made)));
  // The file itself is writable; only the folder is protected.
  ASSERT_EQ(chmod((folder + "a.png").c_str(), 0644), 0);
  const std::string bytes = read_file_bytes(folder + "a.png");
  File_view_recorder view;
  {
    // The folder is read-only only within this block, and the test is skipped where that cannot be
    // done. The bytes and the alert count are checked after the block.
    Read_only_dir ro(folder);
    if (!ro.active()) GTEST_SKIP() << "cannot make a folder read-only here";
    EXPECT_EQ(flip_files({entry(folder + "a.png", k_type_png)}, 'y'), 0);
  }
  EXPECT_EQ(read_file_bytes(folder + "a.png"), bytes);
  EXPECT_EQ(messages.alerts.size(), 1u);
}

// A write-protected file in a writable folder: renaming a new file over it would work,
// but would undo the protection the user set.
TEST(BatchOrient, WriteProtectedFileKeepsItsBytes) {
  Temp_dir dir;
  Scripted_messages messages;
  const std::string path = write_png_file(dir);
  // Read-only for everyone, in a folder anyone may write, so replacing the file by a rename would
  // succeed.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string bytes = read_file_bytes(path);
  // Under root the batch runs with another effective user id so that mode 0444 holds. Root is
  // taken back right after the batch, before any check.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(seteuid(65534), 0);  // root may write any file
  }
  File_view_recorder view;
  const int done = rotate_files({entry(path, k_type_png)}, 90);
  if (root) {
    ASSERT_EQ(seteuid(0), 0);
  }
  // Refused: not counted, bytes kept, and one alert naming the file.
  EXPECT_EQ(done, 0);
  EXPECT_EQ(read_file_bytes(path), bytes);
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_NE(messages.alerts[0].find(path), std::string::npos);
}

TEST(BatchOrient, EmptySelectionDoesNothing) {
  File_view_recorder view;
  // An empty list turns nothing and reports no progress at all, not even begin or end.
  EXPECT_EQ(rotate_files({}, 90), 0);
  EXPECT_EQ(flip_files({}, 'x'), 0);
  EXPECT_TRUE(view.events.empty());
}

}  // namespace
