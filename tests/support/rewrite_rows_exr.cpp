// The in-place rewrite table's OpenEXR rows: a half tiled file with chromaticities and text
// and number attributes, windows of overscan and of a crop turned and mirrored in their
// frame, and a luminance-chroma file that comes back as RGB. Each is read back with the
// OpenEXR library: sample types, tiles, compression, every attribute and the pixels.
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfStandardAttributes.h>
#include <OpenEXR/ImfTileDescriptionAttribute.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "core/hdr_image.h"
#include "core/image_load.h"
#include "tests/support/exr_fixture.h"
#include "tests/support/rewrite_rows.h"

namespace {

using Channel_types = std::vector<std::pair<std::string, Imf::PixelType>>;

// Values distinct per pixel and channel, exact in half.
std::vector<float> numbered(int w, int h, int channel) {
  std::vector<float> v(size_t(w) * size_t(h));
  for (size_t i = 0; i < v.size(); ++i) v[i] = float((i * 5 + size_t(channel) * 11) % 1024) / 4.f;
  return v;
}

// Writes R, G and B numbered with header.
std::string write_rgb(const Temp_dir& dir, const char* name, const Imf::Header& header) {
  const Imath::Box2i window = header.dataWindow();
  const int w = window.max.x - window.min.x + 1, h = window.max.y - window.min.y + 1;
  const std::vector<float> r = numbered(w, h, 0), g = numbered(w, h, 1), b = numbered(w, h, 2);
  write_exr_with_header(dir.file(name), header,
                        {{"R", r.data()}, {"G", g.data()}, {"B", b.data()}});
  return dir.file(name);
}

std::string text(const Imath::Box2i& b) {
  return "(" + std::to_string(b.min.x) + "," + std::to_string(b.min.y) + ")-(" +
         std::to_string(b.max.x) + "," + std::to_string(b.max.y) + ")";
}

// What the file written holds against the file before (its bytes): the channels and their
// types, the same attributes but for the windows, the channels and those changed, and the
// picture read before, mirrored (axis 'x') or else turned clockwise, value for value.
void expect_rewritten(const std::string& path, const std::string& before,
                      const Channel_types& channels, std::vector<std::string> changed, char axis) {
  Temp_dir dir;
  const std::string original = dir.file("before.exr");
  ASSERT_TRUE(write_file_bytes(original, before));
  Imf::InputFile old_file(original.c_str()), new_file(path.c_str());
  Channel_types written;
  for (auto c = new_file.header().channels().begin(); c != new_file.header().channels().end(); ++c)
    written.emplace_back(c.name(), c.channel().type);
  EXPECT_EQ(written, channels);
  std::map<std::string, std::string> was = exr_attributes(old_file.header());
  std::map<std::string, std::string> is = exr_attributes(new_file.header());
  changed.insert(changed.end(), {"dataWindow", "displayWindow", "channels"});
  for (const std::string& name : changed) was.erase(name), is.erase(name);
  EXPECT_EQ(is, was);

  Hdr_image read, after;
  load_image(read, original, k_type_exr);
  load_image(after, path, k_type_exr);
  const int w = read.width(), h = read.height();
  ASSERT_EQ(after.width(), axis ? w : h);
  ASSERT_EQ(after.height(), axis ? h : w);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        // Clockwise: the old (x, y) is now at (h - 1 - y, x); mirrored: at (w - 1 - x, y).
        const float now = axis ? after(w - 1 - x, y, 0, c) : after(h - 1 - y, x, 0, c);
        ASSERT_EQ(now, read(x, y, 0, c)) << x << "," << y << "," << c;
      }
}

Rewrite_row half_tiled_with_attributes() {
  Rewrite_row row;
  row.name = "exr_half_tiled_piz_chromaticities_string_float";
  row.type = k_type_exr;
  row.write = [](const Temp_dir& dir) {
    Imf::Header header(45, 28);
    header.compression() = Imf::PIZ_COMPRESSION;
    header.setTileDescription(Imf::TileDescription(16, 8, Imf::ONE_LEVEL));
    for (const char* name : {"R", "G", "B"})
      header.channels().insert(name, Imf::Channel(Imf::HALF));
    // ACES AP0 primaries: the numbers mean nothing without them.
    Imf::addChromaticities(
        header, Imf::Chromaticities(Imath::V2f(0.7347f, 0.2653f), Imath::V2f(0.f, 1.f),
                                    Imath::V2f(0.0001f, -0.077f), Imath::V2f(0.32168f, 0.33767f)));
    Imf::addOwner(header, "A. Photographer");
    header.insert("lens.focus", Imf::FloatAttribute(3.25f));
    return write_rgb(dir, "tiled.exr", header);
  };
  row.check = [](const std::string& path, const std::string& before) {
    expect_rewritten(path, before, {{"B", Imf::HALF}, {"G", Imf::HALF}, {"R", Imf::HALF}},
                     {"screenWindowWidth"}, 0);
    Imf::InputFile file(path.c_str());
    ASSERT_TRUE(file.header().hasTileDescription());
    EXPECT_EQ(file.header().tileDescription().xSize, 16u);
    EXPECT_EQ(file.header().tileDescription().ySize, 8u);
    EXPECT_EQ(file.header().compression(), Imf::PIZ_COMPRESSION);
    ASSERT_TRUE(Imf::hasChromaticities(file.header()));
    EXPECT_EQ(Imf::chromaticities(file.header()).blue, Imath::V2f(0.0001f, -0.077f));
    EXPECT_EQ(text(file.header().displayWindow()), "(0,0)-(27,44)");
    // The screen window is as wide as the picture was high (28 / 45 of 1).
    EXPECT_FLOAT_EQ(file.header().screenWindowWidth(), 28.f / 45.f);
  };
  return row;
}

// A 20 x 12 frame with a window of data: overscan around it, or a crop inside it.
// Turned clockwise, or mirrored about axis 'x'.
Rewrite_row framed(const char* name, Imath::Box2i data, char axis, const char* display_after,
                   const char* data_after) {
  Rewrite_row row;
  row.name = name;
  row.type = k_type_exr;
  row.axis = axis;
  row.write = [data](const Temp_dir& dir) {
    Imf::Header header(Imath::Box2i(Imath::V2i(0, 0), Imath::V2i(19, 11)), data);
    header.compression() = Imf::ZIP_COMPRESSION;
    for (const char* c : {"R", "G", "B"}) header.channels().insert(c, Imf::Channel(Imf::FLOAT));
    return write_rgb(dir, "framed.exr", header);
  };
  const std::string display_text = display_after, data_text = data_after;
  row.check = [=](const std::string& path, const std::string& before) {
    expect_rewritten(
        path, before, {{"B", Imf::FLOAT}, {"G", Imf::FLOAT}, {"R", Imf::FLOAT}},
        axis ? std::vector<std::string>{} : std::vector<std::string>{"screenWindowWidth"}, axis);
    Imf::InputFile file(path.c_str());
    EXPECT_EQ(text(file.header().displayWindow()), display_text);
    EXPECT_EQ(text(file.header().dataWindow()), data_text);
  };
  return row;
}

Rewrite_row luminance_chroma() {
  Rewrite_row row;
  row.name = "exr_luminance_chroma_becomes_half_rgb";
  row.type = k_type_exr;
  row.write = [](const Temp_dir& dir) {
    Exr_layout layout;
    layout.width = 10;
    layout.height = 6;
    std::vector<float> rgba;
    for (int i = 0; i < 60; ++i)
      rgba.insert(rgba.end(), {0.05f * float(i % 10), 0.1f * float(i / 10), 0.5f, 1.f});
    write_exr_luminance(dir.file("yc.exr"), layout, rgba.data(), "YC");
    return dir.file("yc.exr");
  };
  row.check = [](const std::string& path, const std::string& before) {
    expect_rewritten(path, before, {{"B", Imf::HALF}, {"G", Imf::HALF}, {"R", Imf::HALF}},
                     {"screenWindowWidth"}, 0);
    Imf::InputFile file(path.c_str());
    EXPECT_EQ(file.header().compression(), Imf::PIZ_COMPRESSION);
  };
  return row;
}

}  // namespace

std::vector<Rewrite_row> exr_rewrite_rows() {
  const auto box = [](int x0, int y0, int x1, int y1) {
    return Imath::Box2i(Imath::V2i(x0, y0), Imath::V2i(x1, y1));
  };
  return {
      half_tiled_with_attributes(),
      // Overscan of 2 columns and 1 row each side: after a clockwise turn the old bottom
      // row of overscan is the left column, the old left columns the top rows.
      framed("exr_overscan_window_turned", box(-2, -1, 21, 12), 0, "(0,0)-(11,19)",
             "(-1,-2)-(12,21)"),
      framed("exr_crop_window_mirrored", box(3, 2, 9, 6), 'x', "(0,0)-(19,11)", "(10,2)-(16,6)"),
      luminance_chroma(),
  };
}
