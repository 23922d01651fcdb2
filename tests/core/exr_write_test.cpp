// OpenEXR files written with the library's thread pool: the same bytes as on one thread,
// and read back equal by the program's reader and by OpenCV's. Written back over the file
// read, a file keeps its header, sample types, tiles, compression and line order.
#include "core/exr_write.h"

#include <gtest/gtest.h>

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfIntAttribute.h>
#include <OpenEXR/ImfPreviewImage.h>
#include <OpenEXR/ImfStandardAttributes.h>
#include <OpenEXR/ImfThreading.h>
#include <OpenEXR/ImfTileDescriptionAttribute.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/exr_header.h"
#include "core/hdr_image.h"
#include "core/image_crop.h"
#include "core/image_load.h"
#include "core/image_orient.h"
#include "core/image_save.h"
#include "tests/support/exr_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Values over many decades with per-pixel texture, over many 16-line compression blocks.
Hdr_image textured_hdr(uint32_t w, uint32_t h) {
  Hdr_image img(w, h, 1, 3, 0.f);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const uint32_t hash = (x * 73856093u) ^ (y * 19349663u) ^ (uint32_t(c) * 83492791u);
        img(x, y, 0, c) = std::pow(10.f, float(hash % 2000) / 100.f - 10.f);
      }
  img.type = k_type_new_hdr;
  return img;
}

class ExrThreads : public ::testing::Test {
 protected:
  void TearDown() override { Imf::setGlobalThreadCount(0); }
};

TEST_F(ExrThreads, ThreadedFileHasTheOneThreadBytesAndReadsBackEqual) {
  Temp_dir dir;
  const Hdr_image img = textured_hdr(301, 203);
  Imf::setGlobalThreadCount(0);
  write_exr(img, dir.file("one.exr"));
  start_exr_threads();
  Imf::setGlobalThreadCount(std::max(4, Imf::globalThreadCount()));
  write_exr(img, dir.file("pool.exr"));
  EXPECT_EQ(file_bytes(dir.file("pool.exr")), file_bytes(dir.file("one.exr")));

  Hdr_image back;
  load_image(back, dir.file("pool.exr"), k_type_exr);
  ASSERT_EQ(back.width(), img.width());
  ASSERT_EQ(back.height(), img.height());
  for (uint32_t y = 0; y < 203; ++y)
    for (uint32_t x = 0; x < 301; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(back(x, y, 0, c), img(x, y, 0, c)) << x << "," << y;

  // OpenCV reads OpenEXR only when asked to through its environment switch.
  setenv("OPENCV_IO_ENABLE_OPENEXR", "1", 1);
  const cv::Mat cv_back = cv::imread(dir.file("pool.exr"), cv::IMREAD_UNCHANGED);
  if (cv_back.empty()) GTEST_SKIP() << "this OpenCV build reads no OpenEXR";
  ASSERT_EQ(cv_back.type(), CV_32FC3);
  for (int y = 0; y < 203; ++y)
    for (int x = 0; x < 301; ++x) {
      const cv::Vec3f bgr = cv_back.at<cv::Vec3f>(y, x);
      ASSERT_EQ(bgr[2], img(x, y, 0, 0));
      ASSERT_EQ(bgr[1], img(x, y, 0, 1));
      ASSERT_EQ(bgr[0], img(x, y, 0, 2));
    }
}

// ---- Written back over the file it was read from ----

// Values distinct per pixel and channel, exact in half: a misplaced or rounded one shows.
std::vector<float> numbered(int w, int h, int channel) {
  std::vector<float> v(size_t(w) * size_t(h));
  for (size_t i = 0; i < v.size(); ++i) v[i] = float((i * 7 + size_t(channel) * 3) % 2048) / 8.f;
  return v;
}

Imf::Header header_of(int w, int h, Imf::PixelType type, const std::vector<std::string>& names,
                      Imf::Compression compression) {
  Imf::Header header(w, h);
  header.compression() = compression;
  for (const std::string& name : names) header.channels().insert(name, Imf::Channel(type));
  return header;
}

// Writes the channels of header, each numbered; returns nothing (the case keeps its header).
void write_numbered(const std::string& path, const Imf::Header& header) {
  const Imath::Box2i window = header.dataWindow();
  const int w = window.max.x - window.min.x + 1, h = window.max.y - window.min.y + 1;
  std::vector<std::vector<float>> values;
  std::vector<Exr_channel> channels;
  int i = 0;
  for (auto c = header.channels().begin(); c != header.channels().end(); ++c) {
    values.push_back(std::string(c.name()) == "A" ? std::vector<float>(size_t(w) * h, 1.f)
                                                  : numbered(w, h, i++));
  }
  i = 0;
  for (auto c = header.channels().begin(); c != header.channels().end(); ++c)
    channels.push_back({c.name(), values[size_t(i++)].data()});
  write_exr_with_header(path, header, channels);
}

// Attributes a photograph's header may carry, standard and not.
void add_attributes(Imf::Header& header) {
  Imf::addChromaticities(
      header, Imf::Chromaticities(Imath::V2f(0.7347f, 0.2653f), Imath::V2f(0.f, 1.f),
                                  Imath::V2f(0.0001f, -0.077f), Imath::V2f(0.32168f, 0.33767f)));
  Imf::addWhiteLuminance(header, 120.f);
  Imf::addOwner(header, "A. Photographer");
  Imf::addComments(header, "bracket 3 of 5");
  Imf::addCapDate(header, "2023:06:01 12:30:00");
  Imf::addUtcOffset(header, -7200.f);
  Imf::addLatitude(header, 47.5f);
  Imf::addExpTime(header, 0.004f);
  Imf::addAperture(header, 5.6f);
  Imf::addIsoSpeed(header, 200.f);
  header.insert("lens.focus", Imf::FloatAttribute(3.25f));
  header.insert("shot.name", Imf::StringAttribute("roof, east"));
  header.insert("shot.take", Imf::IntAttribute(12));
}

struct In_place_case {
  const char* name;
  std::function<Imf::Header()> header;  // of the file written first
  std::function<void(Hdr_image&)> edit;
  /// The channels written back and their types, in the file's (name) order.
  std::vector<std::pair<std::string, Imf::PixelType>> channels;
  /// Attributes other than the windows and channels that change.
  std::vector<std::string> changed = {};
  /// The windows written, when the case sets them.
  const char* display = nullptr;
  const char* data = nullptr;
};

std::string text(const Imath::Box2i& b) {
  return "(" + std::to_string(b.min.x) + "," + std::to_string(b.min.y) + ")-(" +
         std::to_string(b.max.x) + "," + std::to_string(b.max.y) + ")";
}

// A frame of 20 x 12 with 2 and 1 pixels of overscan on each side.
Imf::Header overscan_header() {
  Imf::Header h(Imath::Box2i(Imath::V2i(0, 0), Imath::V2i(19, 11)),
                Imath::Box2i(Imath::V2i(-2, -1), Imath::V2i(21, 12)));
  for (const char* name : {"R", "G", "B"}) h.channels().insert(name, Imf::Channel(Imf::HALF));
  return h;
}

void turn(Hdr_image& image, int degrees) { rotate_quarter_turns(image, degrees); }

class ExrInPlace : public ::testing::TestWithParam<In_place_case> {};

// Loaded, edited, saved over itself: the file keeps every attribute as read but what the
// edit changed, its compression, tiles and line order, and holds the edited picture exactly
// in the sample types expected.
TEST_P(ExrInPlace, KeepsTheHeaderAndTheSampleTypes) {
  const In_place_case& c = GetParam();
  Temp_dir dir;
  const std::string path = dir.file("f.exr");
  const Imf::Header written = c.header();
  write_numbered(path, written);
  Hdr_image image;
  load_image(image, path, k_type_exr);
  c.edit(image);
  save_image_own_type(image, path);

  Imf::InputFile file(path.c_str());
  const Imf::Header& header = file.header();
  std::vector<std::pair<std::string, Imf::PixelType>> channels;
  for (auto ch = header.channels().begin(); ch != header.channels().end(); ++ch)
    channels.emplace_back(ch.name(), ch.channel().type);
  EXPECT_EQ(channels, c.channels);
  std::map<std::string, std::string> before = exr_attributes(written),
                                     after = exr_attributes(header);
  for (const std::string& name : c.changed) before.erase(name), after.erase(name);
  for (const char* name : {"dataWindow", "displayWindow", "channels"})
    before.erase(name), after.erase(name);
  EXPECT_EQ(after, before);
  const Imath::Box2i window = header.dataWindow();
  EXPECT_EQ(window.max.x - window.min.x + 1, image.width());
  EXPECT_EQ(window.max.y - window.min.y + 1, image.height());
  if (c.display) {
    EXPECT_EQ(text(header.displayWindow()), c.display);
    EXPECT_EQ(text(window), c.data);
  }
  ASSERT_EQ(header.hasTileDescription(), written.hasTileDescription());
  if (header.hasTileDescription()) {
    EXPECT_EQ(header.tileDescription().xSize, written.tileDescription().xSize);
    EXPECT_EQ(header.tileDescription().ySize, written.tileDescription().ySize);
    EXPECT_EQ(header.tileDescription().mode, Imf::ONE_LEVEL);
  }
  if (header.channels().findChannel("A")) {
    const int64_t n = int64_t(image.width()) * image.height();
    std::vector<float> alpha(size_t(n), 0.f);
    Imf::FrameBuffer frame;
    frame.insert("A", Imf::Slice(Imf::FLOAT,
                                 reinterpret_cast<char*>(alpha.data() - window.min.x -
                                                         int64_t(window.min.y) * image.width()),
                                 sizeof(float), sizeof(float) * size_t(image.width())));
    file.setFrameBuffer(frame);
    file.readPixels(window.min.y, window.max.y);
    EXPECT_EQ(alpha, std::vector<float>(size_t(n), 1.f));
  }

  Hdr_image back;
  load_image(back, path, k_type_exr);
  ASSERT_EQ(back.width(), image.width());
  ASSERT_EQ(back.height(), image.height());
  for (uint64_t i = 0; i < image.size(); ++i) ASSERT_EQ(back.data()[i], image.data()[i]) << i;
}

const In_place_case k_in_place[] = {
    {"HalfWithAttributesTurned",
     [] {
       Imf::Header h = header_of(37, 21, Imf::HALF, {"R", "G", "B"}, Imf::ZIP_COMPRESSION);
       add_attributes(h);
       return h;
     },
     [](Hdr_image& i) { turn(i, 90); },
     {{"B", Imf::HALF}, {"G", Imf::HALF}, {"R", Imf::HALF}},
     {"screenWindowWidth"}},
    {"FloatDecreasingLinesMirrored",
     [] {
       Imf::Header h = header_of(19, 300, Imf::FLOAT, {"R", "G", "B"}, Imf::PIZ_COMPRESSION);
       h.lineOrder() = Imf::DECREASING_Y;
       return h;
     },
     [](Hdr_image& i) { flip_image(i, 'x'); },
     {{"B", Imf::FLOAT}, {"G", Imf::FLOAT}, {"R", Imf::FLOAT}}},
    // More lines than one converted strip holds, taken from the bottom up.
    {"HalfDecreasingLinesInStrips",
     [] {
       Imf::Header h = header_of(23, 700, Imf::HALF, {"R", "G", "B"}, Imf::ZIPS_COMPRESSION);
       h.lineOrder() = Imf::DECREASING_Y;
       return h;
     },
     [](Hdr_image& i) { flip_image(i, 'y'); },
     {{"B", Imf::HALF}, {"G", Imf::HALF}, {"R", Imf::HALF}}},
    {"HalfTilesInRandomOrderTurned",
     [] {
       Imf::Header h = header_of(45, 610, Imf::HALF, {"R", "G", "B"}, Imf::RLE_COMPRESSION);
       h.setTileDescription(Imf::TileDescription(16, 8, Imf::ONE_LEVEL));
       h.lineOrder() = Imf::RANDOM_Y;
       return h;
     },
     [](Hdr_image& i) { turn(i, 270); },
     {{"B", Imf::HALF}, {"G", Imf::HALF}, {"R", Imf::HALF}},
     {"screenWindowWidth"}},
    {"HalfTilesDecreasing",
     [] {
       Imf::Header h = header_of(30, 530, Imf::HALF, {"R", "G", "B"}, Imf::ZIP_COMPRESSION);
       h.setTileDescription(Imf::TileDescription(32, 32, Imf::ONE_LEVEL));
       h.lineOrder() = Imf::DECREASING_Y;
       return h;
     },
     [](Hdr_image& i) { turn(i, 180); },
     {{"B", Imf::HALF}, {"G", Imf::HALF}, {"R", Imf::HALF}}},
    // A value half cannot hold makes that channel float; the others stay half.
    {"HalfBeyondItsRangeBecomesFloat",
     [] {
       return header_of(9, 6, Imf::HALF, {"R", "G", "B"}, Imf::ZIP_COMPRESSION);
     },
     [](Hdr_image& i) { i(3, 2, 0, 0) = 70000.f; },
     {{"B", Imf::HALF}, {"G", Imf::HALF}, {"R", Imf::FLOAT}}},
    {"GreyStaysLuminance",
     [] { return header_of(11, 7, Imf::HALF, {"Y"}, Imf::RLE_COMPRESSION); },
     [](Hdr_image& i) { turn(i, 90); },
     {{"Y", Imf::HALF}},
     {"screenWindowWidth"}},
    {"GreyTintedBecomesRgb",
     [] { return header_of(11, 7, Imf::HALF, {"Y"}, Imf::RLE_COMPRESSION); },
     [](Hdr_image& i) { i(1, 1, 0, 2) = 0.5f; },
     {{"B", Imf::HALF}, {"G", Imf::HALF}, {"R", Imf::HALF}}},
    {"OpaqueAlphaStaysOne",
     [] {
       return header_of(8, 5, Imf::HALF, {"R", "G", "B", "A"}, Imf::ZIP_COMPRESSION);
     },
     [](Hdr_image& i) { turn(i, 180); },
     {{"A", Imf::HALF}, {"B", Imf::HALF}, {"G", Imf::HALF}, {"R", Imf::HALF}}},
    // Only the full-resolution level is read, and written.
    {"MipmapKeepsItsTilesAtFullResolution",
     [] {
       Imf::Header h = header_of(40, 24, Imf::HALF, {"R", "G", "B"}, Imf::ZIP_COMPRESSION);
       h.setTileDescription(Imf::TileDescription(8, 8, Imf::MIPMAP_LEVELS));
       return h;
     },
     [](Hdr_image& i) { flip_image(i, 'y'); },
     {{"B", Imf::HALF}, {"G", Imf::HALF}, {"R", Imf::HALF}},
     {"tiles"}},
    // The crop's part of the data window, in the frame as it was.
    {"CropTakesItsPartOfTheDataWindow",
     overscan_header,
     [](Hdr_image& i) {
       crop_image(i, Crop_bounds{4, 3, 13, 9});
     },
     {{"B", Imf::HALF}, {"G", Imf::HALF}, {"R", Imf::HALF}},
     {},
     "(0,0)-(19,11)",
     "(2,2)-(11,8)"},
    {"ResizeScalesBothWindows",
     overscan_header,
     [](Hdr_image& i) {
       i.resize(12, 7, -100, -100, 1);  // nearest samples: still exact in half
       i.file_extras.geometry.resample();
     },
     {{"B", Imf::HALF}, {"G", Imf::HALF}, {"R", Imf::HALF}},
     {},
     "(0,0)-(9,5)",
     "(-1,-1)-(10,5)"},
};

INSTANTIATE_TEST_SUITE_P(Files, ExrInPlace, ::testing::ValuesIn(k_in_place),
                         [](const auto& info) { return std::string(info.param.name); });

// The viewer saves with its display exposure divided out of values it multiplied by it: a
// half value may come back a float step off (65504 * 0.7 / 0.7 is 65504.004), and is still
// written as the half it was.
TEST(ExrInPlaceExposure, HalvesComeBackFromTheViewersScalingExact) {
  Temp_dir dir;
  const std::string path = dir.file("f.exr");
  write_numbered(path, header_of(16, 4, Imf::HALF, {"R", "G", "B"}, Imf::ZIP_COMPRESSION));
  Hdr_image image;
  load_image(image, path, k_type_exr);
  image(5, 1, 0, 1) = 65504.f;  // the largest half
  const Hdr_image loaded = image;
  image *= 0.7f;
  image /= 0.7f;
  ASSERT_GT(image(5, 1, 0, 1), 65504.f);
  save_image_own_type(image, path);
  Imf::InputFile file(path.c_str());
  EXPECT_EQ(file.header().channels().findChannel("G")->type, Imf::HALF);
  Hdr_image back;
  load_image(back, path, k_type_exr);
  for (uint64_t i = 0; i < loaded.size(); ++i) ASSERT_EQ(back.data()[i], loaded.data()[i]) << i;
}

// Saved under another name, a file is the plain new file: float R, G, B scanlines, ZIP,
// windows at the origin, none of the header read.
TEST(ExrElsewhere, AnotherFileIsWrittenPlain) {
  Temp_dir dir;
  Imf::Header read = header_of(30, 20, Imf::HALF, {"R", "G", "B"}, Imf::PIZ_COMPRESSION);
  read.setTileDescription(Imf::TileDescription(8, 8, Imf::ONE_LEVEL));
  read.dataWindow() = Imath::Box2i(Imath::V2i(5, 5), Imath::V2i(34, 24));
  add_attributes(read);
  write_numbered(dir.file("f.exr"), read);
  Hdr_image image;
  load_image(image, dir.file("f.exr"), k_type_exr);
  rotate_quarter_turns(image, 90);
  save_image_as(image, dir.file("other.exr"), k_type_exr);
  const Imf::Header plain(20, 30);
  Imf::InputFile file(dir.file("other.exr").c_str());
  std::map<std::string, std::string> expected = exr_attributes(plain);
  expected.erase("channels");
  std::map<std::string, std::string> written = exr_attributes(file.header());
  written.erase("channels");
  EXPECT_EQ(written, expected);
  for (const char* name : {"R", "G", "B"}) {
    ASSERT_NE(file.header().channels().findChannel(name), nullptr);
    EXPECT_EQ(file.header().channels().findChannel(name)->type, Imf::FLOAT);
  }
  EXPECT_EQ(image.file_extras.carried, nullptr) << "the image now stands for a plain file";
}

// The header's preview turns with the picture (a 4 x 2 preview whose red is x, green y).
TEST(ExrInPlacePreview, TurnsWithThePicture) {
  Temp_dir dir;
  const std::string path = dir.file("preview.exr");
  Imf::Header header = header_of(40, 20, Imf::HALF, {"R", "G", "B"}, Imf::ZIP_COMPRESSION);
  Imf::PreviewImage preview(4, 2);
  for (unsigned y = 0; y < 2; ++y)
    for (unsigned x = 0; x < 4; ++x) preview.pixel(x, y) = Imf::PreviewRgba(uint8_t(x), uint8_t(y));
  header.setPreviewImage(preview);
  write_numbered(path, header);
  Hdr_image image;
  load_image(image, path, k_type_exr);
  rotate_quarter_turns(image, 90);
  save_image_own_type(image, path);
  Imf::InputFile file(path.c_str());
  ASSERT_TRUE(file.header().hasPreviewImage());
  const Imf::PreviewImage& turned = file.header().previewImage();
  ASSERT_EQ(turned.width(), 2u);
  ASSERT_EQ(turned.height(), 4u);
  // Clockwise: the old (x, y) is now at (1 - y, x).
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 2; ++x) {
      EXPECT_EQ(turned.pixel(x, y).r, y) << x << "," << y;
      EXPECT_EQ(turned.pixel(x, y).g, 1 - x) << x << "," << y;
    }
}

// The first part of a multi-part file, saved over it once its other parts may go, is a
// sound single-part file (no block count left from the parts).
TEST(ExrInPlaceParts, FirstPartIsWrittenAlone) {
  Temp_dir dir;
  const std::string path = dir.file("parts.exr");
  Exr_layout layout;
  layout.width = 6;
  layout.height = 4;
  layout.half = true;
  layout.compress = false;  // a block per line: turned, the part holds 6 blocks, not 4
  const std::vector<float> r = numbered(6, 4, 0), g = numbered(6, 4, 1), b = numbered(6, 4, 2);
  write_exr_parts(path, layout, {{"R", r.data()}, {"G", g.data()}, {"B", b.data()}}, 3);
  Hdr_image image;
  load_image(image, path, k_type_exr);
  rotate_quarter_turns(image, 90);
  save_image_own_type(image, path);
  Exr_window window;
  int32_t parts = 0;
  ASSERT_EQ(check_exr_header(path, window, UINT64_MAX, &parts), Exr_header_check::sound);
  EXPECT_EQ(parts, 1);
  Hdr_image back;
  load_image(back, path, k_type_exr);
  ASSERT_EQ(back.size(), image.size());
  for (uint64_t i = 0; i < image.size(); ++i) ASSERT_EQ(back.data()[i], image.data()[i]) << i;
  Imf::InputFile file(path.c_str());
  EXPECT_EQ(file.header().channels().findChannel("R")->type, Imf::HALF);
}

}  // namespace
