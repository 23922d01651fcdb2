#include "core/exr_read.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/hdr_image.h"
#include "core/image_errors.h"
#include "core/image_load.h"
#include "tests/support/exr_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

struct Planes {
  std::vector<float> r, g, b;
};

Planes ramp(int w, int h) {
  Planes p;
  for (int i = 0; i < w * h; ++i) {
    p.r.push_back(float(i));
    p.g.push_back(float(i) * 0.5f + 0.25f);
    p.b.push_back(1000.f - float(i));
  }
  return p;
}

struct Window_case {
  const char* name;
  int origin_x, origin_y;
  bool half;
  int height = 5;             // taller than a compression block: read and clamped block by block
  bool negative_red = false;  // red written as -(i + 1): the clamp must turn it to 0
};

class ExrWindows : public ::testing::TestWithParam<Window_case> {};

TEST_P(ExrWindows, FirstPixelLandsAtOrigin) {
  const Window_case& c = GetParam();
  Temp_dir dir;
  const int w = 7, h = c.height;
  Planes p = ramp(w, h);
  if (c.negative_red)
    for (float& v : p.r) v = -(v + 1.f);
  const std::string path = dir.file("a.exr");
  write_exr(path, {w, h, c.origin_x, c.origin_y, c.half, true},
            {{"R", p.r.data()}, {"G", p.g.data()}, {"B", p.b.data()}});
  Hdr_image img;
  load_image(img, path, k_type_exr);
  ASSERT_EQ(img.width(), w);
  ASSERT_EQ(img.height(), h);
  ASSERT_EQ(img.spectrum(), 3);
  EXPECT_EQ(img.type, uint32_t(k_type_exr));
  const int n = w * h;
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(img.data()[i], c.negative_red ? 0.f : p.r[i]) << i;
    ASSERT_EQ(img.data()[i + n], p.g[i]) << i;
    ASSERT_EQ(img.data()[i + 2 * n], p.b[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    All, ExrWindows,
    ::testing::Values(Window_case{"origin", 0, 0, false}, Window_case{"offset", 10, 20, false},
                      Window_case{"negative", -30, -4, false},
                      Window_case{"offset_half", 10, 20, true},
                      Window_case{"tall_offset", 3, -7, false, 41},
                      // The clamp counts rows from the window's top.
                      Window_case{"negative_red_below_origin", 0, 50, false, 5, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Luminance files read as the library's RGBA interface presents them: grey from Y alone,
// RGB from Y with its half-resolution chroma RY and BY; alpha is checked, not shown.
struct Luminance_case {
  const char* name;
  const char* channels;  // the RGBA interface's option: "Y", "YA", "YC", "YCA"
  int width, height, origin_x, origin_y;
  bool tiled = false;
  bool compress = true;  // PIZ, 32 lines a block: taller files cross blocks
};

class ExrLuminance : public ::testing::TestWithParam<Luminance_case> {};

TEST_P(ExrLuminance, ReadsAsTheLibrarysRgbaInterface) {
  const Luminance_case& c = GetParam();
  Temp_dir dir;
  const std::string path = dir.file("l.exr");
  // Smooth colours over 0.01..4, alpha 1 but one pixel at 0.5.
  const int n = c.width * c.height;
  std::vector<float> rgba;
  for (int i = 0; i < n; ++i) {
    const float x = float(i % c.width) / float(c.width), y = float(i / c.width) / float(c.height);
    rgba.insert(rgba.end(), {0.01f + 4 * x * y, 0.5f + x, 2.f - y, i == n / 2 ? 0.5f : 1.f});
  }
  Exr_layout layout;
  layout.width = c.width;
  layout.height = c.height;
  layout.origin_x = c.origin_x;
  layout.origin_y = c.origin_y;
  layout.compress = c.compress;
  write_exr_luminance(path, layout, rgba.data(), c.channels, c.tiled);

  // The reference: the whole file through the RGBA interface at once.
  Imf::RgbaInputFile file(path.c_str());
  const Imath::Box2i window = file.dataWindow();
  std::vector<Imf::Rgba> expected(static_cast<size_t>(n));
  file.setFrameBuffer(Imf::ComputeBasePointer(expected.data(), window), 1, size_t(c.width));
  file.readPixels(window.min.y, window.max.y);

  Hdr_image img;
  load_image(img, path, k_type_exr);
  ASSERT_EQ(img.width(), c.width);
  ASSERT_EQ(img.height(), c.height);
  ASSERT_EQ(img.spectrum(), 3);
  const std::string which = c.channels;
  const bool chroma = which.find('C') != std::string::npos;
  float spread = 0.f;  // between red and blue: colour is there
  for (int i = 0; i < n; ++i) {
    const float want[] = {float(expected[size_t(i)].r), float(expected[size_t(i)].g),
                          float(expected[size_t(i)].b)};
    for (int ch = 0; ch < 3; ++ch)
      ASSERT_EQ(img.data()[i + ch * n], std::max(want[ch], 0.f))
          << "pixel " << i << " channel " << ch;
    ASSERT_GT(img.data()[i], 0.f) << i;
    spread = std::max(spread, std::fabs(img.data()[i] - img.data()[i + 2 * n]));
  }
  if (chroma)
    EXPECT_GT(spread, 1.f);
  else
    EXPECT_EQ(spread, 0.f);
  EXPECT_EQ(img.file_extras.transparent, which.find('A') != std::string::npos);
  EXPECT_TRUE(img.file_extras.other_channels.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ExrLuminance,
    ::testing::Values(Luminance_case{"Y", "Y", 7, 5, 0, 0},
                      Luminance_case{"YA_offset", "YA", 9, 40, 10, -20},
                      Luminance_case{"YC", "YC", 8, 6, 0, 0},
                      Luminance_case{"YCA_offset", "YCA", 36, 34, -6, 4},
                      // Read in blocks of 32 lines: the chroma filter reaches across them.
                      Luminance_case{"YC_tall", "YC", 30, 100, 2, 2},
                      Luminance_case{"YC_uncompressed_tall", "YC", 12, 40, 0, 0, false, false},
                      Luminance_case{"Y_tiled", "Y", 40, 37, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A luminance-only file of floats keeps every value exactly, in all three channels.
TEST(ExrRead, LuminanceOnlyFloatsAreExactGrey) {
  Temp_dir dir;
  std::vector<float> y;
  for (int i = 0; i < 7 * 41; ++i) y.push_back(1.f + float(i) * 1.0009765625f);
  const std::string path = dir.file("y.exr");
  write_exr(path, {7, 41, 3, -9}, {{"Y", y.data()}});
  Hdr_image img;
  load_image(img, path, k_type_exr);
  ASSERT_EQ(img.size(), y.size() * 3);
  const uint64_t n = y.size();
  for (uint64_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(img.data()[i + c * n], y[i]) << i;
}

// Without R, G, B or Y the file has no picture the program shows: black, the rest told.
TEST(ExrRead, FileWithoutColourChannelsReadsBlack) {
  Temp_dir dir;
  const std::vector<float> z(12, 3.f);
  const std::string path = dir.file("z.exr");
  write_exr(path, {4, 3}, {{"Z", z.data()}});
  Hdr_image img;
  load_image(img, path, k_type_exr);
  ASSERT_EQ(img.size(), 36u);
  for (uint64_t i = 0; i < img.size(); ++i) ASSERT_EQ(img.data()[i], 0.f);
  EXPECT_EQ(img.file_extras.other_channels, std::vector<std::string>{"Z"});
}

TEST(ExrRead, InfinityAndNegativeValuesAreClampedNanPasses) {
  Temp_dir dir;
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> r = {inf, -2.f, 1.f}, g = {-inf, 5.f, 1e38f},
                           b = {0.f, -0.f, std::nanf("")};
  const std::string path = dir.file("inf.exr");
  write_exr(path, {3, 1}, {{"R", r.data()}, {"G", g.data()}, {"B", b.data()}});
  Hdr_image img;
  load_image(img, path, k_type_exr);
  EXPECT_EQ(img(0, 0, 0, 0), std::numeric_limits<float>::max());
  EXPECT_EQ(img(0, 0, 0, 1), 0.f);
  EXPECT_EQ(img(1, 0, 0, 0), 0.f);
  EXPECT_EQ(img(1, 0, 0, 1), 5.f);
  EXPECT_EQ(img(2, 0, 0, 1), 1e38f);
  EXPECT_TRUE(std::isnan(img(2, 0, 0, 2)));  // NaN passes the clamp
  for (uint64_t i = 0; i < img.size(); ++i) EXPECT_FALSE(img.data()[i] < 0.f);
}

TEST(ExrRead, LibraryMessageAloneOnFailure) {
  Temp_dir dir;
  const std::string path = dir.file("none.exr");
  try {
    Hdr_image img;
    read_exr(img, path);
    ADD_FAILURE();
  } catch (const Read_error& e) {
    // The library's own message, which names the file itself.
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  const std::string junk = dir.file("junk.exr");
  write_file_bytes(junk, "not an exr file at all");
  Hdr_image img;
  EXPECT_THROW(read_exr(img, junk), Read_error);
}

}  // namespace

namespace {

TEST(ExrLimits, HugeDataWindowIsRefusedBeforeAllocating) {
  Temp_dir dir;
  const std::string path = dir.file("huge.exr");
  {
    // A header claiming 10^10 pixels; no pixels are written.
    const Imath::Box2i window(Imath::V2i(0, 0), Imath::V2i(99999, 99999));
    Imf::Header header(window, window);
    header.compression() = Imf::ZIP_COMPRESSION;
    header.channels().insert("R", Imf::Channel(Imf::HALF));
    Imf::OutputFile out(path.c_str(), header);
  }
  try {
    Hdr_image img;
    read_exr(img, path);
    ADD_FAILURE();
  } catch (const Read_error& e) {
    EXPECT_EQ(std::string(e.what()), "Image too large in file: " + path);
  }
}

}  // namespace
