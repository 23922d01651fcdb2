// A TIFF written back over itself keeps what it was (sample type, grey layout, lossless
// compression and predictor, orientation as read, its tags and side directories, also those
// libtiff does not know); a 16-bit photograph comes back code for code after a turn and
// rounded after an edit; Save As to another file writes the picture alone, a 16-bit
// photograph still as 16 bits.
#include "core/tiff_write.h"

#include <Imath/half.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/hdr_image.h"
#include "core/image_load.h"
#include "core/image_orient.h"
#include "core/image_save.h"
#include "core/tiff_read.h"
#include "tests/support/png_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiff_fixture.h"

namespace {

// After a quarter turn the width and height swap, so each rewritten file is expected 12 wide and
// 20 high; the two sizes differ so a missed turn shows up in the size checks.
constexpr uint32_t k_w = 20, k_h = 12;  // JPEG-compressed strips need multiples of 8 rows

// Deleter for the unique_ptr below, so a file opened in a test is closed on every exit, including
// an ASSERT that returns early.
struct Tiff_closer {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using Tiff_ptr = std::unique_ptr<TIFF, Tiff_closer>;

// Probes the header only for the type code, then loads with it, so each test reads the file the
// way its type decides; the probed width and height are not used.
Hdr_image load(const std::string& path) {
  uint32_t w = 0, h = 0, type = 0;
  read_tiff_header(path, w, h, type);
  Hdr_image image;
  load_image(image, path, type);
  return image;
}

// The first image of a file as libtiff reads it: its layout and contiguous samples.
struct Read_back {
  // Width and height are read without defaults; a file lacking them leaves 0, and so an empty byte
  // buffer.
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, format = 0, spp = 0, photometric = 0, compression = 0;
  // TIFFGetField leaves its output untouched when the tag is absent, so a file without a Predictor
  // reads as PREDICTOR_NONE; Orientation uses the defaulted call and so gives the TIFF default
  // when absent.
  uint16_t predictor = PREDICTOR_NONE, orientation = 0;
  // Every scanline of sample 0, concatenated: height rows of TIFFScanlineSize64 bytes each, in
  // host byte order as libtiff returns them.
  std::vector<uint8_t> bytes;
};

// Reads only through TIFFReadScanline, which libtiff refuses for tiled images, so a tiled result
// fails the per-row expectation; for separate planes it holds only plane 0, which the tests'
// byte-size checks would catch.
Read_back read_back(const std::string& path) {
  Read_back r;
  Tiff_ptr tif(TIFFOpen(path.c_str(), "r"));
  // EXPECT, not ASSERT, because gtest's ASSERT macros need a function returning void; on failure
  // the empty Read_back is returned instead.
  EXPECT_TRUE(tif) << path;
  if (!tif) return r;
  TIFF* t = tif.get();
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &r.width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &r.height);
  // The defaulted calls give the TIFF defaults when a tag is absent (one bit, unsigned samples,
  // one sample per pixel), so the comparisons below never see an unset zero.
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &r.bits);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &r.format);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &r.spp);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &r.photometric);
  TIFFGetField(t, TIFFTAG_COMPRESSION, &r.compression);
  TIFFGetField(t, TIFFTAG_PREDICTOR, &r.predictor);
  TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &r.orientation);
  const size_t row = size_t(TIFFScanlineSize64(t));
  r.bytes.resize(row * r.height);
  for (uint32_t y = 0; y < r.height; ++y)
    EXPECT_EQ(TIFFReadScanline(t, r.bytes.data() + row * y, y, 0), 1);
  return r;
}

// --- 16-bit photographs -------------------------------------------------------------------

// Every one of the 65536 codes, each once, in a 256 x 256 grey picture: on 0..255 in the
// image and back to 16 bits, each comes back, in its turned place.
TEST(TiffRewrite, EverySixteenBitCodeComesBackAfterATurn) {
  // 65536 one-sample pixels in a 256 x 256 picture hold each 16-bit code exactly once, so any code
  // lost or merged on the 8-bit scale shows as a mismatch.
  Temp_dir dir;
  const std::string path = dir.file("codes.tif");
  Tiff_layout l;
  l.width = l.height = 256;
  l.samples = 1;
  l.bits = 16;
  l.photometric = PHOTOMETRIC_MINISBLACK;
  l.compression = COMPRESSION_LZW;
  std::vector<uint16_t> codes(65536);
  for (uint32_t i = 0; i < codes.size(); ++i) codes[i] = uint16_t(i);
  write_tiff(path, l, codes.data());
  Hdr_image image = load(path);
  // A 16-bit grey TIFF still loads as the 8-bit TIFF type; only its values are on the 0..255
  // scale.
  ASSERT_EQ(image.type, uint32_t(k_type_tiff8));
  rotate_quarter_turns(image, 90);
  // Writes over the source path, so the file's own layout is what decides how it is written back.
  save_image_own_type(image, path);
  const Read_back r = read_back(path);
  ASSERT_EQ(r.bits, 16);
  ASSERT_EQ(r.spp, 1);
  // 65536 codes at 2 bytes each: the file must hold 131072 bytes of one 16-bit plane.
  ASSERT_EQ(r.bytes.size(), codes.size() * 2);
  std::vector<uint16_t> after(codes.size());
  // Copied straight into uint16_t because read_back keeps host byte order. Example: code 65535,
  // stored at (255, 255), must land at row 255, column 0, that is after[65280].
  std::memcpy(after.data(), r.bytes.data(), r.bytes.size());
  // Clockwise: the old (x, y) is now at (255 - y, x).
  for (uint32_t y = 0; y < 256; ++y)
    for (uint32_t x = 0; x < 256; ++x)
      ASSERT_EQ(after[x * 256 + (255 - y)], codes[y * 256 + x]) << "code at " << x << ", " << y;
}

// Values an edit made inexact (a resize, a crop's filter) go to the nearest code.
TEST(TiffRewrite, EditedSixteenBitValuesAreRounded) {
  Temp_dir dir;
  const std::string path = dir.file("edited.tif");
  Tiff_layout l;
  l.width = 4;
  l.height = 1;
  l.samples = 1;
  l.bits = 16;
  l.photometric = PHOTOMETRIC_MINISBLACK;
  const std::vector<uint16_t> codes = {1000, 2000, 3000, 4000};
  write_tiff(path, l, codes.data());
  Hdr_image image = load(path);
  // Values on the 0..255 scale, none of them an exact multiple of 1/257, so the 16-bit code must
  // be rounded rather than taken from the file.
  const float edited[4] = {100.3f, 100.002f, 254.999f, 0.001f};
  for (int x = 0; x < 4; ++x)
    for (int c = 0; c < 3; ++c) image(x, 0, 0, c) = edited[x];
  save_image_own_type(image, path);
  const Read_back r = read_back(path);
  ASSERT_EQ(r.bytes.size(), 8u);
  std::vector<uint16_t> after(4);
  std::memcpy(after.data(), r.bytes.data(), 8);
  // 100.3 * 257 = 25777.1; 100.002 * 257 = 25700.51; 254.999 * 257 = 65534.74.
  EXPECT_EQ(after, (std::vector<uint16_t>{25777, 25701, 65535, 0}));
}

// --- Layouts kept over a turn -------------------------------------------------------------

struct Layout_case {
  const char* name;
  uint32_t type;  // what the header probe gives
  // format is a SampleFormat code; photometric a Photometric code.
  uint16_t samples, bits, format, photometric;
  uint16_t compression, predictor = PREDICTOR_NONE;
  uint16_t planar = PLANARCONFIG_CONTIG;
  // 0 writes strips; otherwise the tile edge in pixels (16 in the one tiled case).
  uint32_t tile = 0;
  // Written back as:
  uint16_t out_samples = 0;  // 0: as read
  // When out_compression is 0 the compression and predictor are both expected as read; otherwise
  // both expected values come from these two fields.
  uint16_t out_compression = 0, out_predictor = PREDICTOR_NONE;
  bool lossless = true;  // the file's samples come back, turned
};

class TiffRewriteLayouts : public ::testing::TestWithParam<Layout_case> {};

// Samples of a layout, interleaved per pixel (or plane after plane): every value distinct,
// signed ones positive (a negative one is clamped on reading), a declared alpha opaque.
std::vector<uint8_t> stored_samples(const Layout_case& c, bool separate) {
  const uint64_t pixels = uint64_t(k_w) * k_h;
  const uint32_t bytes = c.bits / 8;
  std::vector<uint8_t> out(pixels * c.samples * bytes);
  for (uint64_t i = 0; i < pixels * c.samples; ++i) {
    const uint64_t pixel = i / c.samples, sample = i % c.samples;
    // Same rule as the ExtraSamples declaration in the test: four samples, or two that are not
    // RGB, carry an alpha in the last sample.
    const bool alpha = c.samples == 4 || (c.samples == 2 && c.photometric != PHOTOMETRIC_RGB);
    const bool opaque = alpha && sample == uint64_t(c.samples - 1);
    // Plane-major index: sample s of pixel p sits at s * 240 + p when planes are separate.
    const uint64_t at = separate ? sample * pixels + pixel : i;
    uint8_t* p = out.data() + at * bytes;
    if (c.format == SAMPLEFORMAT_IEEEFP) {
      const float v = opaque ? 1.f : float(i) * 0.37f;
      if (c.bits == 16) {
        const half h(v);
        std::memcpy(p, &h, 2);
      } else {
        std::memcpy(p, &v, 4);
      }
      continue;
    }
    const bool is_signed = c.format == SAMPLEFORMAT_INT;
    uint64_t v = 0;
    // Signed 8-bit stays below 120 and 16-bit below 32000, under each type's positive maximum.
    // Example: i = 40 gives 280 % 251 = 29 unsigned, 280 % 120 = 40 signed.
    if (c.bits == 8) v = opaque ? 255 : is_signed ? i * 7 % 120 : i * 7 % 251;
    if (c.bits == 16) v = opaque ? 65535 : is_signed ? i * 3001 % 32000 : (i * 40503 + 17) % 65536;
    // 32-bit integers have no opaque case: no 32-bit integer layout in the table has an alpha.
    if (c.bits == 32) v = (i * 2654435761u) % (1u << 24);  // within a float's integers
    std::memcpy(p, &v, bytes);                             // little-endian host: the low bytes
  }
  return out;
}

TEST_P(TiffRewriteLayouts, KeepsItsLayoutAfterATurn) {
  const Layout_case& c = GetParam();
  Temp_dir dir;
  const std::string path = dir.file("f.tif");
  Tiff_layout l;
  l.width = k_w;
  l.height = k_h;
  l.samples = c.samples;
  l.bits = c.bits;
  l.sample_format = c.format;
  l.photometric = c.photometric;
  l.compression = c.compression;
  l.predictor = c.predictor;
  l.planar = c.planar;
  l.tile = c.tile;
  // Declares the alpha that stored_samples makes opaque, so the loader sees an opaque alpha for
  // those layouts.
  if (c.samples == 4 || (c.samples == 2 && c.photometric != PHOTOMETRIC_RGB))
    l.extra_samples = {EXTRASAMPLE_UNASSALPHA};
  const bool separate = c.planar == PLANARCONFIG_SEPARATE;
  write_tiff(path, l, stored_samples(c, separate).data());

  Hdr_image image = load(path);
  ASSERT_EQ(image.type, c.type);
  rotate_quarter_turns(image, 90);
  // A copy taken before saving, so the reload is compared with the picture as it was handed to the
  // save.
  const Hdr_image saved(image);
  save_image_own_type(image, path);

  const Read_back r = read_back(path);
  // The expected sample count: only the RGBA case sets out_samples, to 3.
  const uint16_t out_samples = c.out_samples ? c.out_samples : c.samples;
  EXPECT_EQ(r.bits, c.bits) << "sample type";
  EXPECT_EQ(r.format, c.format) << "sample type";
  EXPECT_EQ(r.spp, out_samples);
  // White-is-zero grey keeps its photometric; any other one-sample file is expected as
  // black-is-zero, even the signed grey, and anything wider as RGB.
  EXPECT_EQ(r.photometric, c.photometric == PHOTOMETRIC_MINISWHITE ? c.photometric
                           : out_samples == 1                      ? PHOTOMETRIC_MINISBLACK
                                                                   : PHOTOMETRIC_RGB);
  EXPECT_EQ(r.compression, c.out_compression ? c.out_compression : c.compression);
  EXPECT_EQ(r.predictor, c.out_compression ? c.out_predictor : c.predictor);
  // The written file is turned: 12 wide and 20 high.
  ASSERT_EQ(r.width, k_h);
  ASSERT_EQ(r.height, k_w);
  // Read again, the picture is the one written.
  const Hdr_image again = load(path);
  // The reloaded picture must equal the saved one value for value, which is all a lossy source can
  // be held to.
  ASSERT_EQ(again.size(), saved.size());
  for (uint64_t i = 0; i < saved.size(); ++i) ASSERT_EQ(again[i], saved[i]) << "value " << i;
  if (!c.lossless) return;
  // And its samples are the file's own, turned: clockwise, the old (x, y) at (k_h-1-y, x).
  const std::vector<uint8_t> before = stored_samples(c, false);
  // Bytes per pixel in and out; for rgba8, 4 in and 3 out, so the memcmp below compares only the
  // colour bytes and the dropped alpha is not checked.
  const uint32_t px_in = uint32_t(c.samples) * c.bits / 8,
                 px_out = uint32_t(out_samples) * c.bits / 8;
  // For example rgb16: 240 pixels at 6 bytes give 1440 bytes, one contiguous plane, even from a
  // separate-plane source.
  ASSERT_EQ(r.bytes.size(), size_t(k_w) * k_h * px_out);
  for (uint32_t y = 0; y < k_h; ++y)
    for (uint32_t x = 0; x < k_w; ++x)
      ASSERT_EQ(std::memcmp(&r.bytes[(size_t(x) * k_h + (k_h - 1 - y)) * px_out],
                            &before[(size_t(y) * k_w + x) * px_in], px_out),
                0)
          << "pixel " << x << ", " << y;
}

// Short names so each table row fits on a line.
constexpr uint16_t U = SAMPLEFORMAT_UINT, I = SAMPLEFORMAT_INT, F = SAMPLEFORMAT_IEEEFP;
constexpr uint16_t RGB = PHOTOMETRIC_RGB, GREY = PHOTOMETRIC_MINISBLACK;
constexpr uint16_t HORIZONTAL = PREDICTOR_HORIZONTAL, FLOATING = PREDICTOR_FLOATINGPOINT;
constexpr uint32_t T8 = k_type_tiff8, TF = k_type_tiff_float;

// Fields are given in declaration order: name, type, samples, bits, format, photometric,
// compression, predictor, planar, tile, out_samples, out_compression, out_predictor, lossless. The
// RGBA case is written back with 3 samples, the JPEG case as Adobe Deflate with the horizontal
// predictor and no lossless check; the name lambda gives each case its test name.
INSTANTIATE_TEST_SUITE_P(
    Files, TiffRewriteLayouts,
    ::testing::Values(
        Layout_case{"rgb8_uncompressed", T8, 3, 8, U, RGB, COMPRESSION_NONE},
        Layout_case{"rgb8_lzw_predictor", T8, 3, 8, U, RGB, COMPRESSION_LZW, HORIZONTAL},
        Layout_case{"rgb8_packbits", T8, 3, 8, U, RGB, COMPRESSION_PACKBITS},
        Layout_case{"rgb8_old_deflate_code", T8, 3, 8, U, RGB, COMPRESSION_DEFLATE},
        Layout_case{"rgba8_opaque_lzw", T8, 4, 8, U, RGB, COMPRESSION_LZW, PREDICTOR_NONE,
                    PLANARCONFIG_CONTIG, 0, 3},
        Layout_case{"grey8_white_is_zero_lzw", T8, 1, 8, U, PHOTOMETRIC_MINISWHITE,
                    COMPRESSION_LZW},
        Layout_case{"grey16_white_is_zero", T8, 1, 16, U, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE},
        Layout_case{"grey8_signed", T8, 1, 8, I, GREY, COMPRESSION_NONE},
        Layout_case{"grey16_tiles_deflate_predictor", T8, 1, 16, U, GREY, COMPRESSION_ADOBE_DEFLATE,
                    HORIZONTAL, PLANARCONFIG_CONTIG, 16},
        Layout_case{"rgb16_planes_lzw", T8, 3, 16, U, RGB, COMPRESSION_LZW, PREDICTOR_NONE,
                    PLANARCONFIG_SEPARATE},
        Layout_case{"grey16_signed_lzw", TF, 1, 16, I, GREY, COMPRESSION_LZW},
        Layout_case{"rgb32_integer", TF, 3, 32, U, RGB, COMPRESSION_NONE},
        Layout_case{"float_deflate_float_predictor", TF, 3, 32, F, RGB, COMPRESSION_ADOBE_DEFLATE,
                    FLOATING},
        Layout_case{"grey_half_lzw_float_predictor", TF, 1, 16, F, GREY, COMPRESSION_LZW, FLOATING},
        // A lossy coding is not repeated: Deflate keeps the picture as decoded.
        Layout_case{"rgb8_jpeg", T8, 3, 8, U, RGB, COMPRESSION_JPEG, PREDICTOR_NONE,
                    PLANARCONFIG_CONTIG, 0, 0, COMPRESSION_ADOBE_DEFLATE, HORIZONTAL, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Orientation ----------------------------------------------------------------------------

struct Orientation_case {
  const char* name;
  bool palette;          // read through libtiff's colour conversion, else sample by sample
  uint16_t stored;       // the file's Orientation
  uint16_t written;      // the Orientation written back
  uint32_t first_shown;  // the stored pixel (index in stored order) the image shows first
};

// Fixture type binding Orientation_case to the orientation tests.
class TiffRewriteOrientation : public ::testing::TestWithParam<Orientation_case> {};

// The picture is read as the program shows it: libtiff turns a palette file's first four
// codes upright (the file is then written with 1); every other code and kind stays as
// stored, and the file keeps its code.
TEST_P(TiffRewriteOrientation, IsWrittenAsTheImageShowsIt) {
  const Orientation_case& c = GetParam();
  Temp_dir dir;
  const std::string path = dir.file("o.tif");
  Tiff_layout l;
  l.width = k_w;
  l.height = k_h;
  // A palette file has one index sample per pixel; the other kind is RGB with three.
  l.samples = c.palette ? 1 : 3;
  l.photometric = c.palette ? PHOTOMETRIC_PALETTE : RGB;
  const uint16_t stored = c.stored;
  // stored is captured by value, so the callback holds the orientation even after this scope's
  // locals change.
  l.tags = [stored](TIFF* t) { TIFFSetField(t, TIFFTAG_ORIENTATION, stored); };
  const uint64_t pixels = uint64_t(k_w) * k_h;
  std::vector<uint8_t> data(pixels * l.samples);
  // Every sample of pixel i holds i; with 240 pixels each value is below 256, so the value shown
  // first names the stored pixel it came from.
  for (uint64_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i / l.samples);  // by pixel
  if (c.palette)
    for (int ch = 0; ch < 3; ++ch)
      for (int i = 0; i < 256; ++i) l.colormap.push_back(uint16_t(i * 257));
  write_tiff(path, l, data.data());

  Hdr_image image = load(path);
  // Only channel 0 of the first pixel is checked; for palette upside-down it must be stored pixel
  // 239, for palette mirrored pixel 19, the end of the first row.
  EXPECT_EQ(image(0, 0, 0, 0), float(c.first_shown)) << "the picture as read";
  const Hdr_image shown(image);
  save_image_own_type(image, path);
  // The rewrite is turned or not as the code the file is written with says, which the reload below
  // confirms by matching the shown picture.
  EXPECT_EQ(read_back(path).orientation, c.written);
  const Hdr_image again = load(path);
  ASSERT_EQ(again.size(), shown.size());
  for (uint64_t i = 0; i < shown.size(); ++i) ASSERT_EQ(again[i], shown[i]) << "value " << i;
}

// Each row: name, palette, stored orientation, orientation written back, first stored pixel shown.
INSTANTIATE_TEST_SUITE_P(
    Files, TiffRewriteOrientation,
    ::testing::Values(Orientation_case{"samples_upside_down", false, ORIENTATION_BOTRIGHT,
                                       ORIENTATION_BOTRIGHT, 0},
                      Orientation_case{"palette_upside_down", true, ORIENTATION_BOTRIGHT,
                                       ORIENTATION_TOPLEFT, k_w* k_h - 1},
                      Orientation_case{"palette_mirrored", true, ORIENTATION_TOPRIGHT,
                                       ORIENTATION_TOPLEFT, k_w - 1},
                      Orientation_case{"palette_quarter_turned", true, ORIENTATION_RIGHTTOP,
                                       ORIENTATION_RIGHTTOP, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Tags ---------------------------------------------------------------------------------

// Tags libtiff has no name for, in the first directory and in the EXIF directory, go back
// as they were, beside the known ones.
TEST(TiffRewrite, TagsLibtiffDoesNotKnowComeBack) {
  Temp_dir dir;
  const std::string path = dir.file("private.tif");
  // Static, because TIFFFieldInfo takes a non-const char* name and the capture-less EXIF callback
  // can use only names with static storage.
  static char print_name[] = "PrintIM", private_name[] = "A maker's private tag";
  const std::vector<uint8_t> print = {'P', 'r', 'i', 'n', 't', 'I', 'M', 0, '0', '3', '0', '0'};
  Tiff_layout l;
  l.width = k_w;
  l.height = k_h;
  l.tags = [&](TIFF* t) {
    // Tag 50341, a count of any size passed with 32-bit width, undefined bytes, custom,
    // changeable, count passed: TIFFSetField then takes the count and a pointer.
    const TIFFFieldInfo field = {
        50341, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_UNDEFINED, FIELD_CUSTOM, 1, 1, print_name};
    TIFFMergeFieldInfo(t, &field, 1);
    TIFFSetField(t, 50341, uint32_t(print.size()), print.data());
  };
  l.exif_tags = [](TIFF* t) {
    // Tag 65000, one SHORT, count not passed: TIFFSetField takes the value alone.
    const TIFFFieldInfo field = {65000, 1, 1, TIFF_SHORT, FIELD_CUSTOM, 1, 0, private_name};
    TIFFMergeFieldInfo(t, &field, 1);
    TIFFSetField(t, 65000, 2);
    TIFFSetField(t, EXIFTAG_DATETIMEORIGINAL, "2024:01:02 03:04:05");
  };
  std::vector<uint8_t> data(size_t(k_w) * k_h * 3, 90);
  write_tiff(path, l, data.data());
  // Kept silenced through loading and saving and restored only after the reopen below, since each
  // read of the unknown tags would warn again.
  TIFFErrorHandler quiet = TIFFSetWarningHandler(nullptr);  // "unknown field" on reading
  Hdr_image image = load(path);
  // A counter-clockwise turn, so the tags are carried through a save whose pixels changed.
  rotate_quarter_turns(image, -90);
  save_image_own_type(image, path);

  Tiff_ptr tif(TIFFOpen(path.c_str(), "r"));
  TIFFSetWarningHandler(quiet);
  ASSERT_TRUE(tif);
  const TIFFField* print_field = TIFFFindField(tif.get(), 50341, TIFF_ANY);
  // Anonymous means libtiff met the tag on reading with no registered name, so it was written back
  // as the raw unknown tag rather than as a named field.
  ASSERT_TRUE(print_field && TIFFFieldIsAnonymous(print_field));
  uint32_t count = 0;
  const uint8_t* bytes = nullptr;
  ASSERT_TRUE(TIFFGetField(tif.get(), 50341, &count, &bytes));
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + count), print);
  uint64_t exif = 0;
  ASSERT_TRUE(TIFFGetField(tif.get(), TIFFTAG_EXIFIFD, &exif));
  // Switches the current directory to the EXIF one, so tag 65000 is looked up there and not in the
  // first directory.
  ASSERT_TRUE(TIFFReadEXIFDirectory(tif.get(), exif));
  const char* when = nullptr;
  ASSERT_TRUE(TIFFGetField(tif.get(), EXIFTAG_DATETIMEORIGINAL, &when));
  EXPECT_STREQ(when, "2024:01:02 03:04:05");
  const TIFFField* private_field = TIFFFindField(tif.get(), 65000, TIFF_ANY);
  ASSERT_TRUE(private_field && TIFFFieldIsAnonymous(private_field));
  uint32_t private_count = 0;
  const uint16_t* private_value = nullptr;
  // Read back as an anonymous field, which passes a count and a pointer, although it was set as a
  // single value.
  ASSERT_TRUE(TIFFGetField(tif.get(), 65000, &private_count, &private_value));
  ASSERT_EQ(private_count, 1u);
  EXPECT_EQ(private_value[0], 2);
}

// LogLuv files carry their tags through a rewrite too.
TEST(TiffRewrite, LogLuvKeepsItsTags) {
  Temp_dir dir;
  const std::string path = dir.file("logluv.tif");
  {
    // The EXIF directory is written first to learn its offset, then the main directory is built
    // pointing at it; closing at the end of this block writes that main directory.
    Tiff_ptr tif(TIFFOpen(path.c_str(), "w"));
    ASSERT_TRUE(tif);
    TIFF* t = tif.get();
    ASSERT_EQ(TIFFCreateEXIFDirectory(t), 0);
    TIFFSetField(t, EXIFTAG_DATETIMEORIGINAL, "2024:06:07 08:09:10");
    uint64_t exif = 0;
    ASSERT_TRUE(TIFFWriteCustomDirectory(t, &exif));
    TIFFFreeDirectory(t);
    ASSERT_EQ(TIFFCreateDirectory(t), 0);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, k_w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, k_h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_LOGLUV);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_SGILOG);
    // Float data format: each scanline is given as three floats per pixel.
    TIFFSetField(t, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 32);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, k_h);
    TIFFSetField(t, TIFFTAG_COPYRIGHT, "(c) a render farm");
    // Different resolutions, so the quarter turn below must swap them: 72 and 96 are expected back
    // as 96 and 72.
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 72.0);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 96.0);
    TIFFSetField(t, TIFFTAG_EXIFIFD, exif);
    std::vector<float> row(size_t(k_w) * 3, 0.5f);
    for (uint32_t y = 0; y < k_h; ++y) ASSERT_EQ(TIFFWriteScanline(t, row.data(), y, 0), 1);
  }
  Hdr_image image = load(path);
  // The LogLuv type, so the rewrite goes through the LogLuv path rather than the sample layouts.
  ASSERT_EQ(image.type, uint32_t(k_type_tiff_logluv));
  rotate_quarter_turns(image, 90);
  save_image_own_type(image, path);

  Tiff_ptr tif(TIFFOpen(path.c_str(), "r"));
  ASSERT_TRUE(tif);
  uint16_t photometric = 0;
  TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
  EXPECT_EQ(photometric, PHOTOMETRIC_LOGLUV);
  const char* copyright = nullptr;
  ASSERT_TRUE(TIFFGetField(tif.get(), TIFFTAG_COPYRIGHT, &copyright));
  EXPECT_STREQ(copyright, "(c) a render farm");
  float xres = 0, yres = 0;
  TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xres);
  TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &yres);
  EXPECT_EQ(xres, 96.f);
  EXPECT_EQ(yres, 72.f);
  uint64_t exif = 0;
  ASSERT_TRUE(TIFFGetField(tif.get(), TIFFTAG_EXIFIFD, &exif));
  ASSERT_TRUE(TIFFReadEXIFDirectory(tif.get(), exif));
  const char* when = nullptr;
  ASSERT_TRUE(TIFFGetField(tif.get(), EXIFTAG_DATETIMEORIGINAL, &when));
  EXPECT_STREQ(when, "2024:06:07 08:09:10");
}

// --- Save As --------------------------------------------------------------------------------

struct Save_as_case {
  const char* name;
  const char* source;     // "a.tif" or "a.png"
  uint16_t source_bits;   // 8 or 16
  uint32_t type;          // saved as
  uint16_t written_bits;  // what the new file holds
  uint16_t written_format;
};

// Fixture type binding Save_as_case to the Save As tests.
class TiffSaveAs : public ::testing::TestWithParam<Save_as_case> {};

// A new file is written as always (uncompressed RGB, no tags of the source) but a 16-bit
// TIFF photograph saved as TIFF keeps its 16 bits, code for code.
TEST_P(TiffSaveAs, WritesThePictureAlone) {
  const Save_as_case& c = GetParam();
  Temp_dir dir;
  const std::string source = dir.file(c.source), target = dir.file("new.tif");
  // 20 x 12 pixels of 3 samples: 720 samples.
  const uint64_t n = uint64_t(k_w) * k_h * 3;
  std::vector<uint16_t> codes(n);
  std::vector<uint8_t> bytes(n);
  for (uint64_t i = 0; i < n; ++i) {
    // 40503 is odd, so (i * 40503 + 17) mod 65536 never repeats within 65536 values; all 720 codes
    // differ.
    codes[i] = uint16_t((i * 40503 + 17) % 65536);
    bytes[i] = uint8_t(i * 7 % 251);
  }
  // Only one of the two buffers is written, chosen by the source depth.
  const void* data = c.source_bits == 16 ? static_cast<const void*>(codes.data()) : bytes.data();
  Hdr_image image;
  if (std::string(c.source) == "a.png") {
    Png_layout p;
    p.width = k_w;
    p.height = k_h;
    p.bits = c.source_bits;
    write_png(source, p, data);
    load_image(image, source, k_type_png);
  } else {
    Tiff_layout l;
    l.width = k_w;
    l.height = k_h;
    l.bits = c.source_bits;
    l.compression = COMPRESSION_LZW;
    // A tag on the source that the new file must not carry.
    l.tags = [](TIFF* t) { TIFFSetField(t, TIFFTAG_COPYRIGHT, "(c) someone"); };
    write_tiff(source, l, data);
    image = load(source);
  }
  // The target path differs from the source, so this is a Save As, not a rewrite over the file.
  save_image_as(image, target, c.type);

  const Read_back r = read_back(target);
  EXPECT_EQ(r.bits, c.written_bits);
  EXPECT_EQ(r.format, c.written_format);
  EXPECT_EQ(r.spp, 3);
  EXPECT_EQ(r.compression, COMPRESSION_NONE);
  Tiff_ptr tif(TIFFOpen(target.c_str(), "r"));
  ASSERT_TRUE(tif);
  const char* copyright = nullptr;
  EXPECT_FALSE(TIFFGetField(tif.get(), TIFFTAG_COPYRIGHT, &copyright)) << "no tags of the source";
  // Only 16-bit outputs are compared code for code; 8-bit and float outputs are checked for layout
  // alone.
  if (c.written_bits == 16) {
    ASSERT_EQ(r.bytes.size(), n * 2);
    EXPECT_EQ(std::memcmp(r.bytes.data(), codes.data(), n * 2), 0) << "code for code";
  }
}

// Only a 16-bit TIFF source saved as TIFF keeps 16 bits; a 16-bit PNG saved as TIFF is written
// with 8, and the float type writes 32-bit IEEE samples.
INSTANTIATE_TEST_SUITE_P(
    Files, TiffSaveAs,
    ::testing::Values(Save_as_case{"tiff16_as_tiff", "a.tif", 16, k_type_tiff8, 16, U},
                      Save_as_case{"tiff8_as_tiff", "a.tif", 8, k_type_tiff8, 8, U},
                      Save_as_case{"png16_as_tiff", "a.png", 16, k_type_tiff8, 8, U},
                      Save_as_case{"tiff16_as_float_tiff", "a.tif", 16, k_type_tiff_float, 32, F}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
