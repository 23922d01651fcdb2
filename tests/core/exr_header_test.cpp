// OpenEXR headers checked before the pixel reader opens a file: the damaged files of the
// library's own collection are refused at once by every way the program reads one, and
// sound files keep their windows.
#include "core/exr_header.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfTileDescriptionAttribute.h>
#include <OpenEXR/ImfTiledOutputFile.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/exr_read.h"
#include "core/hdr_image.h"
#include "core/header_probe.h"
#include "core/image_errors.h"
#include "core/image_load.h"
#include "core/thumbnail_pixels.h"
#include "tests/support/exr_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// The Read_error text the call ends with ("" when it returns).
std::string read_error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const Read_error& e) {
    return e.what();
  }
  return "";
}

// Every way the program reads an OpenEXR file ends with text; the header check says check.
void expect_every_reader_refuses(const std::string& path, const std::string& text,
                                 Exr_header_check check = Exr_header_check::damaged) {
  Exr_window window;
  EXPECT_EQ(check_exr_header(path, window, UINT64_MAX), check);
  uint32_t w = 0, h = 0;
  EXPECT_EQ(read_error_of([&] { read_exr_header(path, w, h); }), text) << "header probe";
  EXPECT_EQ(read_error_of([&] {
              Hdr_image image;
              load_image(image, path, k_type_exr);
            }),
            text)
      << "loader";
  EXPECT_EQ(read_error_of([&] { thumbnail_by_full_load(path, k_type_exr, w, h); }), text)
      << "thumbnail";
}

struct Damaged_case {
  const char* file;
  const char* fault;  // what the pixel reader did with it
};

class DamagedExr : public ::testing::TestWithParam<Damaged_case> {};

TEST_P(DamagedExr, RefusedAtOnceByTheProbeTheLoaderAndTheThumbnail) {
  const std::string path = std::string(VELTRUM_TEST_DATA) + "/damaged-exr/" + GetParam().file;
  SCOPED_TRACE(GetParam().fault);
  expect_every_reader_refuses(path, "Cannot read openexr header from file: " + path);
}

INSTANTIATE_TEST_SUITE_P(
    Collection, DamagedExr,
    ::testing::Values(
        Damaged_case{"damaged-1.exr", "a window of 2^31 lines: a per-line table of 16 GiB"},
        Damaged_case{"damaged-2.exr", "a sampling that asks the probe for 128 GiB"},
        Damaged_case{"damaged-3.exr", "an unnamed channel whose PIZ data never ends decoding"},
        Damaged_case{"damaged-4.exr", "the same window in half floats: 128 GiB"},
        Damaged_case{"damaged-5.exr", "a rip-mapped tile layout of 520 million lines"},
        Damaged_case{"damaged-6.exr", "attributes of unknown types, slow under the sanitizer"},
        Damaged_case{"damaged-7.exr", "deep data 8 million pixels wide, composited forever"}),
    [](const auto& info) {
      std::string name = info.param.file;
      for (char& c : name)
        if (c == '-' || c == '.') c = '_';
      return name;
    });

// Deep files (any number of samples per pixel) are sound but not pictures the program reads:
// every reader says so, at any size, and the probe does not take them for damaged ones.
struct Deep_case {
  const char* name;
  bool tiled;
  int width, height, origin_x, origin_y;
};

class DeepExr : public ::testing::TestWithParam<Deep_case> {};

TEST_P(DeepExr, EveryReaderSaysItHoldsDeepData) {
  const Deep_case& c = GetParam();
  Temp_dir dir;
  const std::string path = dir.file("deep.exr");
  Exr_layout layout;
  layout.width = c.width;
  layout.height = c.height;
  layout.origin_x = c.origin_x;
  layout.origin_y = c.origin_y;
  write_exr_deep(path, layout, c.tiled);
  expect_every_reader_refuses(path, path + " holds deep data, which this program does not read.",
                              Exr_header_check::deep);
  Exr_window window;
  EXPECT_EQ(check_exr_header(path, window, 1), Exr_header_check::deep) << "whatever its size";
}

INSTANTIATE_TEST_SUITE_P(Layouts, DeepExr,
                         ::testing::Values(Deep_case{"Scanline", false, 7, 5, 0, 0},
                                           Deep_case{"Tiled", true, 9, 6, 0, 0},
                                           Deep_case{"ScanlineOffsetWindow", false, 3, 40, -2, 9},
                                           Deep_case{"TiledOffsetWindow", true, 17, 3, 5, -4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sound header whose window is then made to claim 2^31 lines, about the origin as in
// damaged-1.exr: the blocks of pixel data it declares could never fit in the file, so no
// reader sizes a table or an image by it.
TEST(ExrHeader, WindowLargerThanTheFileCanHoldIsRefused) {
  Temp_dir dir;
  const std::string path = dir.file("tall.exr");
  const float one = 1.f;
  Exr_layout layout;
  layout.width = layout.height = 1;
  layout.compress = false;
  write_exr(path, layout, {{"R", &one}});
  std::string bytes = read_file_bytes(path);
  static const char k_window[] = "dataWindow\0box2i";
  const size_t at = bytes.find(std::string(k_window, sizeof k_window));
  ASSERT_NE(at, std::string::npos);
  // Name, type, 4 bytes of size, then min x, min y, max x, max y (little-endian).
  const int32_t min_y = -0x3ffffffd, max_y = 0x3ffffffe;
  std::memcpy(&bytes[at + sizeof k_window + 4 + 4], &min_y, 4);
  std::memcpy(&bytes[at + sizeof k_window + 4 + 12], &max_y, 4);
  ASSERT_TRUE(write_file_bytes(path, bytes));
  expect_every_reader_refuses(path, "Cannot read openexr header from file: " + path);
}

// Scanline and tiled files keep their exact windows, negative corners included, and load.
TEST(ExrHeader, SoundFilesGiveTheirWindowAndLoad) {
  Temp_dir dir;
  const std::vector<float> values(5 * 4, 0.5f);
  const std::string scanline = dir.file("scan.exr"), tiled = dir.file("tiled.exr");
  Exr_layout layout;
  layout.width = 5;
  layout.height = 4;
  layout.origin_x = -3;
  layout.origin_y = 7;
  write_exr(scanline, layout, {{"R", values.data()}, {"G", values.data()}, {"B", values.data()}});
  {
    const Imath::Box2i box(Imath::V2i(-3, 7), Imath::V2i(1, 10));
    Imf::Header header(box, box);
    header.channels().insert("R", Imf::Channel(Imf::FLOAT));
    header.setTileDescription(Imf::TileDescription(2, 2, Imf::ONE_LEVEL));
    Imf::TiledOutputFile out(tiled.c_str(), header);
    Imf::FrameBuffer frame;
    frame.insert("R",
                 Imf::Slice(Imf::FLOAT,
                            reinterpret_cast<char*>(const_cast<float*>(values.data()) + 3 - 7 * 5),
                            sizeof(float), 5 * sizeof(float)));
    out.setFrameBuffer(frame);
    out.writeTiles(0, out.numXTiles() - 1, 0, out.numYTiles() - 1);
  }
  for (const std::string& path : {scanline, tiled}) {
    SCOPED_TRACE(path);
    Exr_window window;
    ASSERT_EQ(check_exr_header(path, window, 20), Exr_header_check::sound);
    EXPECT_EQ(check_exr_header(path, window, 19), Exr_header_check::too_large);
    EXPECT_EQ(window.min_x, -3);
    EXPECT_EQ(window.min_y, 7);
    EXPECT_EQ(window.max_x, 1);
    EXPECT_EQ(window.max_y, 10);
    Hdr_image image;
    load_image(image, path, k_type_exr);
    EXPECT_EQ(image.width(), 5);
    EXPECT_EQ(image.height(), 4);
    EXPECT_EQ(image(4, 3, 0, 0), 0.5f);
  }
}

}  // namespace
