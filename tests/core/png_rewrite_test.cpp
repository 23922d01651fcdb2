// A PNG written back over the file it was read from keeps what that file carried: every
// ancillary chunk byte for byte where it stood (those that describe the pixels' place
// turned with them), its 16-bit samples exactly, its grey; written anywhere else it is the
// picture alone, as always.
#include <gtest/gtest.h>
#include <libexif/exif-data.h>
#include <png.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/exif_record.h"
#include "core/exif_thumbnail.h"
#include "core/hdr_image.h"
#include "core/image_crop.h"
#include "core/image_load.h"
#include "core/image_orient.h"
#include "core/image_save.h"
#include "core/png_metadata.h"
#include "core/png_write.h"
#include "tests/support/exif_block_fixture.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/png_carrying.h"
#include "tests/support/png_fixture.h"
#include "tests/support/png_readback.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t k_w = 12, k_h = 5;

// Every value distinct and without symmetry: a misplaced pixel shows.
std::vector<uint8_t> numbered(size_t count) {
  std::vector<uint8_t> v(count);
  for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 7 % 251);
  return v;
}

std::string write_carrying_png(const Temp_dir& dir) {
  Png_layout layout;
  layout.width = k_w;
  layout.height = k_h;
  add_every_chunk(layout, k_w, k_h);
  const std::vector<uint8_t> rgb = numbered(size_t(k_w) * k_h * 3);
  write_png(dir.file("carrying.png"), layout, rgb.data());
  return dir.file("carrying.png");
}

// The chunks other than the header, the image data and the end.
std::vector<Png_file_chunk> ancillary(const std::string& path) {
  std::vector<Png_file_chunk> out;
  for (Png_file_chunk& c : png_file_chunks(read_file_bytes(path)))
    if (c.name != "IHDR" && c.name != "IDAT" && c.name != "IEND") out.push_back(std::move(c));
  return out;
}

uint32_t exif_short_or_long(ExifData* data, ExifIfd ifd, ExifTag tag) {
  ExifEntry* e = exif_content_get_entry(data->ifd[ifd], tag);
  if (!e) return 0;
  const ExifByteOrder order = exif_data_get_byte_order(data);
  return e->format == EXIF_FORMAT_SHORT  ? exif_get_short(e->data, order)
         : e->format == EXIF_FORMAT_LONG ? exif_get_long(e->data, order)
                                         : 0;
}

struct Edit_case {
  const char* name;
  std::function<void(Hdr_image&)> edit;
  uint32_t width, height;  // of the picture written
  bool moved;              // turned or mirrored: Orientation 1
  bool swapped;            // a quarter turn: the density's axes swap
};

const Edit_case k_edits[] = {
    {"none", [](Hdr_image&) {}, k_w, k_h, false, false},
    {"rotate_right", [](Hdr_image& i) { rotate_quarter_turns(i, 90); }, k_h, k_w, true, true},
    {"rotate_left", [](Hdr_image& i) { rotate_quarter_turns(i, -90); }, k_h, k_w, true, true},
    {"half_turn", [](Hdr_image& i) { rotate_quarter_turns(i, 180); }, k_w, k_h, true, false},
    {"flip", [](Hdr_image& i) { flip_image(i, 'x'); }, k_w, k_h, true, false},
    {"crop",
     [](Hdr_image& i) {
       crop_image(i, Crop_bounds{2, 1, 9, 3});
     },
     8, 3, false, false},
};

class PngRewrite : public ::testing::TestWithParam<Edit_case> {};

TEST_P(PngRewrite, KeepsEveryChunkWhereItStood) {
  const Edit_case& c = GetParam();
  Temp_dir dir;
  const std::string path = write_carrying_png(dir);
  const std::vector<Png_file_chunk> before = ancillary(path);
  const std::string names_before = png_chunk_names(png_file_chunks(read_file_bytes(path)));
  for (const char* name : {"iCCP", "gAMA", "cHRM", "sBIT", "bKGD", "sCAL", "pHYs", "eXIf", "iTXt",
                           "zTXt", "vlTs", "vlTU", "tIME", "vlTa"})
    ASSERT_NE(png_chunk_data(before, name), "") << name;
  Hdr_image image;
  load_image(image, path, k_type_png);
  c.edit(image);
  const std::time_t start = std::time(nullptr);
  save_image_own_type(image, path);
  const std::time_t end = std::time(nullptr);
  const std::vector<Png_file_chunk> after = ancillary(path);

  // In the same order, but the private chunk that is not safe to copy: the format forbids
  // an editor that rewrote the pixels to keep it.
  std::vector<Png_file_chunk> expected;
  for (const Png_file_chunk& b : before)
    if (b.name != "vlTU") expected.push_back(b);
  ASSERT_EQ(png_chunk_names(after), png_chunk_names(expected));
  // Each before or after the image data, as it stood.
  std::string names = names_before;
  names.erase(names.find(" vlTU"), 5);
  EXPECT_EQ(png_chunk_names(png_file_chunks(read_file_bytes(path))), names);
  ASSERT_NE(png_chunk_names(before), png_chunk_names(expected));  // the fixture has one
  for (size_t i = 0; i < after.size(); ++i) {
    const std::string& name = after[i].name;
    const std::string& was = expected[i].data;
    const std::string& now = after[i].data;
    if (name == "sCAL") {
      EXPECT_EQ(now, std::string(1, '\1') + (c.swapped ? "0.5" : "0.25") + '\0' +
                         (c.swapped ? "0.25" : "0.5"));
    } else if (name == "pHYs") {
      EXPECT_EQ(now, c.swapped ? was.substr(4, 4) + was.substr(0, 4) + was.substr(8) : was);
    } else if (name == "tIME") {
      ASSERT_EQ(now.size(), 7u);
      std::tm t{};
      t.tm_year = (uint8_t(now[0]) << 8 | uint8_t(now[1])) - 1900;
      t.tm_mon = now[2] - 1, t.tm_mday = now[3], t.tm_hour = now[4], t.tm_min = now[5];
      t.tm_sec = now[6];
      const std::time_t written = timegm(&t);
      EXPECT_GE(written, start);
      EXPECT_LE(written, end);
    } else if (name == "eXIf") {
      // The same size, and only the values of three entries differ.
      ASSERT_EQ(now.size(), was.size());
      size_t differ = 0;
      for (size_t k = 0; k < now.size(); ++k) differ += now[k] != was[k];
      EXPECT_LE(differ, 3u * 4u);
      const std::string body = "Exif" + std::string(2, '\0') + now;
      const Exif_record exif(exif_data_new_from_data(
          reinterpret_cast<const unsigned char*>(body.data()), unsigned(body.size())));
      ASSERT_TRUE(exif);
      EXPECT_EQ(exif_short_or_long(exif.get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION),
                c.moved ? 1u : 6u);
      EXPECT_EQ(exif_short_or_long(exif.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), c.width);
      EXPECT_EQ(exif_short_or_long(exif.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION),
                c.height);
      char make[32] = {};
      exif_entry_get_value(exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_MAKE), make,
                           sizeof make);
      EXPECT_STREQ(make, "Veltrum");
    } else {
      EXPECT_EQ(now, was) << name;
    }
  }
  // And as libpng reads them.
  const Png_samples_read pixels = read_png_samples(path);
  EXPECT_EQ(pixels.width, c.width);
  EXPECT_EQ(pixels.height, c.height);
  EXPECT_EQ(pixels.colour_type, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(pixels.bit_depth, 8);
}

INSTANTIATE_TEST_SUITE_P(Edits, PngRewrite, ::testing::ValuesIn(k_edits),
                         [](const auto& info) { return std::string(info.param.name); });

// Written anywhere but over its own file the picture goes alone, as it always did; the
// image then stands for the new file.
TEST(PngRewriteElsewhere, SaveAsAnotherFileCarriesNothing) {
  Temp_dir dir;
  const std::string path = write_carrying_png(dir);
  const std::string bytes = read_file_bytes(path);
  Hdr_image image;
  load_image(image, path, k_type_png);
  rotate_quarter_turns(image, 90);
  save_image_as(image, dir.file("copy.png"), k_type_png);
  EXPECT_EQ(png_chunk_names(png_file_chunks(read_file_bytes(dir.file("copy.png")))),
            "IHDR IDAT IEND");
  EXPECT_EQ(read_file_bytes(path), bytes);
  EXPECT_EQ(image.file_extras.carried, nullptr);
  // Written over the copy now, it still carries nothing it did not read from there.
  save_image_own_type(image, dir.file("copy.png"));
  EXPECT_EQ(png_chunk_names(png_file_chunks(read_file_bytes(dir.file("copy.png")))),
            "IHDR IDAT IEND");
}

// The stored layouts a rewrite meets and how each comes back: 16-bit stays 16-bit, grey
// stays grey, every sample where the turn put it.
struct Layout_case {
  const char* name;
  int channels;  // 0: palette
  int bits;
  int colour_type, bit_depth;  // written back
};

const Layout_case k_layouts[] = {
    {"rgb16", 3, 16, PNG_COLOR_TYPE_RGB, 16},
    {"grey16", 1, 16, PNG_COLOR_TYPE_GRAY, 16},
    {"rgba16_opaque", 4, 16, PNG_COLOR_TYPE_RGB, 16},
    {"grey8", 1, 8, PNG_COLOR_TYPE_GRAY, 8},
    {"grey_alpha8_opaque", 2, 8, PNG_COLOR_TYPE_GRAY, 8},
    {"grey2", 1, 2, PNG_COLOR_TYPE_GRAY, 8},
    {"rgb8", 3, 8, PNG_COLOR_TYPE_RGB, 8},
    {"palette", 0, 8, PNG_COLOR_TYPE_RGB, 8},
};

class PngRewriteLayout : public ::testing::TestWithParam<Layout_case> {};

// Every 16-bit code in every channel: 256 x 256 pixels, three different orders.
uint16_t code(uint32_t x, uint32_t y, int c) {
  const uint32_t i = y * 256 + x;
  return uint16_t(c == 0 ? i : c == 1 ? 65535 - i : i * 40503u);
}

TEST_P(PngRewriteLayout, TurnedSamplesComeBackExactly) {
  const Layout_case& c = GetParam();
  Temp_dir dir;
  const uint32_t w = 256, h = c.bits == 16 ? 256 : 64;
  Png_layout layout;
  layout.width = w;
  layout.height = h;
  layout.bits = c.bits;
  const int per_pixel = c.channels == 0 ? 1 : c.channels;
  layout.channels = per_pixel;
  std::vector<uint16_t> wide(size_t(w) * h * per_pixel);
  std::vector<uint8_t> narrow(wide.size());
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (int k = 0; k < per_pixel; ++k) {
        const size_t at = (size_t(y) * w + x) * per_pixel + k;
        const bool alpha = per_pixel % 2 == 0 && k == per_pixel - 1;
        wide[at] = alpha ? 65535 : code(x, y, k);
        narrow[at] = alpha ? 255 : uint8_t(c.bits == 2 ? (x + y) % 4 : (x * 3 + y * 5 + k) % 256);
      }
  if (c.channels == 0) {
    for (int i = 0; i < 256; ++i)
      layout.palette.insert(layout.palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
  }
  const std::string path = dir.file("a.png");
  write_png(path, layout, c.bits == 16 ? static_cast<const void*>(wide.data()) : narrow.data());
  Hdr_image image;
  load_image(image, path, k_type_png);
  rotate_quarter_turns(image, 90);
  save_image_own_type(image, path);

  const Png_samples_read out = read_png_samples(path);
  ASSERT_EQ(out.colour_type, c.colour_type);
  ASSERT_EQ(out.bit_depth, c.bit_depth);
  ASSERT_EQ(out.width, h);
  ASSERT_EQ(out.height, w);
  const int out_channels = out.channels;
  // Clockwise: the old (x, y) is now at (h - 1 - y, x).
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (int k = 0; k < out_channels; ++k) {
        const size_t src = (size_t(y) * w + x) * per_pixel;
        uint32_t expected;
        if (c.channels == 0)
          expected = layout.palette[narrow[src] * 3 + k];
        else if (c.bits == 16)
          expected = wide[src + k];
        else if (c.bits == 2)
          expected = narrow[src + k] * 85u;
        else
          expected = narrow[src + k];
        const size_t dst = (size_t(x) * h + (h - 1 - y)) * out_channels + k;
        ASSERT_EQ(out.samples[dst], expected) << "pixel " << x << ", " << y << " channel " << k;
      }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PngRewriteLayout, ::testing::ValuesIn(k_layouts),
                         [](const auto& info) { return std::string(info.param.name); });

// After an edit that makes values inexact (a resize), 16-bit samples are the nearest to the
// values; out of range and NaN end at the limits, as in 8-bit files.
TEST(PngRewriteSamples, SixteenBitSamplesAreRoundedFromInexactValues) {
  Temp_dir dir;
  const std::vector<float> values = {0.f,   0.0019f, 0.002f, 100.5f / 257.f, 1.4f,   254.99f,
                                     255.f, 300.f,   -3.f,   std::nanf(""),  127.3f, 1e-30f};
  Hdr_image image(uint32_t(values.size()), 1, 1, 3, 0.f);
  for (size_t i = 0; i < values.size(); ++i)
    for (int c = 0; c < 3; ++c) image(int(i), 0, 0, c) = values[i];
  Png_metadata carried;
  carried.bits = 16;
  std::FILE* file = std::fopen(dir.file("a.png").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  write_png_image(image, file, dir.file("a.png"), &carried);
  std::fclose(file);
  const Png_samples_read out = read_png_samples(dir.file("a.png"));
  ASSERT_EQ(out.bit_depth, 16);
  const std::vector<uint16_t> expected = {0, 0, 1, 101, 360, 65532, 65535, 65535, 0, 0, 32716, 0};
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(out.samples[i * 3], expected[i]) << i;
}

// A grey file whose planes no longer agree is written in colour: its background and
// significant bits follow in colour form, and its grey profile, which no colour file may
// carry, is left out.
TEST(PngRewriteSamples, GreyThatBecameColourIsWrittenAsRgb) {
  Temp_dir dir;
  Png_layout layout;
  layout.width = k_w;
  layout.height = k_h;
  layout.channels = 1;
  add_every_chunk(layout, k_w, k_h);
  const std::vector<uint8_t> grey = numbered(size_t(k_w) * k_h);
  const std::string path = dir.file("grey.png");
  write_png(path, layout, grey.data());
  Hdr_image image;
  load_image(image, path, k_type_png);
  image(3, 2, 0, 0) += 1.f;
  save_image_own_type(image, path);
  const Png_samples_read out = read_png_samples(path);
  EXPECT_EQ(out.colour_type, PNG_COLOR_TYPE_RGB);
  const std::vector<Png_file_chunk> chunks = ancillary(path);
  EXPECT_EQ(png_chunk_data(chunks, "iCCP"), "");
  EXPECT_EQ(png_chunk_data(chunks, "sBIT"), std::string(3, char(7)));
  EXPECT_EQ(png_chunk_data(chunks, "bKGD"), std::string("\0\x28\0\x28\0\x28", 6));
  EXPECT_NE(png_chunk_data(chunks, "iTXt"), "");
  // Unchanged, the same file stays grey with its profile.
  write_png(path, layout, grey.data());
  load_image(image, path, k_type_png);
  save_image_own_type(image, path);
  EXPECT_EQ(read_png_samples(path).colour_type, PNG_COLOR_TYPE_GRAY);
  EXPECT_NE(png_chunk_data(ancillary(path), "iCCP"), "");
  EXPECT_EQ(png_chunk_data(ancillary(path), "sBIT"), std::string(1, char(7)));
}

// A palette file is written back as RGB: its background, an index into the palette, becomes
// that entry's colour.
TEST(PngRewriteSamples, PaletteBackgroundBecomesItsColour) {
  Temp_dir dir;
  Png_layout layout;
  layout.width = 4;
  layout.height = 2;
  layout.palette = {10, 20, 30, 200, 150, 100};
  layout.before_data = [](png_structp png, png_infop info) {
    png_color_16 background{};
    background.index = 1;
    png_set_bKGD(png, info, &background);
  };
  const std::vector<uint8_t> index = {0, 1, 0, 1, 1, 0, 1, 0};
  const std::string path = dir.file("p.png");
  write_png(path, layout, index.data());
  Hdr_image image;
  load_image(image, path, k_type_png);
  save_image_own_type(image, path);
  EXPECT_EQ(png_chunk_data(ancillary(path), "bKGD"), std::string("\0\xc8\0\x96\0\x64", 6));
}

// A chunk larger than libpng keeps by default (8 MB), an XMP packet with a long edit
// history say, is kept whole.
TEST(PngRewriteSamples, ChunkLargerThanLibpngsDefaultLimitIsKept) {
  Temp_dir dir;
  const std::string history(9'000'000, 'h');
  Png_layout layout;
  layout.width = 4;
  layout.height = 3;
  layout.before_data = [&history](png_structp png, png_infop info) {
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("History");
    text.text = const_cast<char*>(history.c_str());
    png_set_text(png, info, &text, 1);
  };
  const std::vector<uint8_t> rgb = numbered(4 * 3 * 3);
  const std::string path = dir.file("big.png");
  write_png(path, layout, rgb.data());
  Hdr_image image;
  load_image(image, path, k_type_png);
  rotate_quarter_turns(image, 90);
  save_image_own_type(image, path);
  EXPECT_EQ(png_chunk_data(ancillary(path), "tEXt"), "History" + std::string(1, '\0') + history);
}

// A file whose EXIF data holds a thumbnail gets one of the turned picture.
TEST(PngRewriteSamples, ExifThumbnailIsRemadeFromThePictureWritten) {
  Temp_dir dir;
  // 32 x 16: the left half black, the right half white; its old thumbnail all grey.
  const uint32_t w = 32, h = 16;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) rgb[(size_t(y) * w + x) * 3 + c] = x < w / 2 ? 0 : 255;
  const std::vector<uint8_t> flat(16 * 8 * 3, 128);
  write_jpeg(dir.file("thumb.jpg"), 16, 8, 3, flat.data());
  const std::string segment =
      exif_app1_segment("Veltrum", "Test", read_file_bytes(dir.file("thumb.jpg")));
  const std::string exif = segment.substr(10);  // the TIFF data
  Png_layout layout;
  layout.width = w;
  layout.height = h;
  layout.before_data = [exif](png_structp png, png_infop info) {
    png_set_eXIf_1(png, info, png_uint_32(exif.size()),
                   reinterpret_cast<png_bytep>(const_cast<char*>(exif.data())));
  };
  const std::string path = dir.file("t.png");
  write_png(path, layout, rgb.data());
  Hdr_image image;
  load_image(image, path, k_type_png);
  rotate_quarter_turns(image, 90);  // the black half goes to the top
  save_image_own_type(image, path);

  const std::string body = "Exif" + std::string(2, '\0') + png_chunk_data(ancillary(path), "eXIf");
  const Exif_record record(exif_data_new_from_data(
      reinterpret_cast<const unsigned char*>(body.data()), unsigned(body.size())));
  ASSERT_TRUE(record && record->data && record->size > 0);
  uint32_t tw = 0, th = 0;
  std::vector<uint8_t> thumb;
  ASSERT_TRUE(decode_jpeg_rgb_memory(record->data, record->size, thumb, tw, th));
  ASSERT_EQ(tw, h);
  ASSERT_EQ(th, w);
  EXPECT_LT(thumb[(size_t(2) * tw + tw / 2) * 3], 40);        // top: black
  EXPECT_GT(thumb[(size_t(th - 3) * tw + tw / 2) * 3], 215);  // bottom: white
  char make[32] = {};
  exif_entry_get_value(exif_content_get_entry(record->ifd[EXIF_IFD_0], EXIF_TAG_MAKE), make,
                       sizeof make);
  EXPECT_STREQ(make, "Veltrum");
}

}  // namespace
