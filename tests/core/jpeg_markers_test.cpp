#include "core/jpeg_markers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hdr_image.h"
#include "core/image_load.h"
#include "tests/support/exif_block_fixture.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/jpeg_readback.h"
#include "tests/support/temp_dir.h"
#include "tests/support/textured_jpeg.h"

namespace {

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }
std::string string_of(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

Jpeg_marker marker(uint8_t code, const std::string& body) { return {code, bytes_of(body)}; }

// w x h pixels of n bytes each, every byte distinct from its neighbours'.
std::string numbered(uint32_t w, uint32_t h, int n) {
  std::string s;
  for (uint32_t i = 0; i < w * h * uint32_t(n); ++i) s += char(i * 7 + 1);
  return s;
}

std::string turned(const std::string& pixels, uint32_t w, uint32_t h, int n, uint32_t turn) {
  Jpeg_pixels p;
  p.width = w;
  p.height = h;
  p.channels = n;
  p.data.assign(pixels.begin(), pixels.end());
  const Jpeg_pixels t = turned_pixels(p, turn);
  return std::string(t.data.begin(), t.data.end());
}

std::string jfif(uint16_t xd, uint16_t yd, uint8_t tw, uint8_t th, const std::string& rgb) {
  std::string s("JFIF\0\x01\x02\x01", 8);
  s += {char(xd >> 8), char(xd & 0xff), char(yd >> 8), char(yd & 0xff), char(tw), char(th)};
  return s + rgb;
}

std::string jfxx(uint8_t code, const std::string& rest) {
  return std::string("JFXX\0", 5) + char(code) + rest;
}

struct Jfif_case {
  const char* name;
  uint32_t turn;
  bool whole;
};

class JfifThumbnails : public ::testing::TestWithParam<Jfif_case> {};

// JFIF's own thumbnail (RGB) and the extension's (RGB, a palette, a JPEG) turn with the
// picture, their sizes too; the densities swap with a quarter turn. A picture that is no
// longer the whole stored one (a crop) loses them instead.
TEST_P(JfifThumbnails, TurnWithThePicture) {
  const Jfif_case& c = GetParam();
  const bool swap = c.turn >= 5;
  const std::string rgb = numbered(3, 2, 3), index = numbered(3, 2, 1);
  const std::string palette(768, '\x5a');
  const std::vector<Jpeg_marker> in = {
      marker(0xe0, jfif(72, 300, 3, 2, rgb)),
      marker(0xe0, jfxx(0x13, std::string("\x03\x02", 2) + rgb)),
      marker(0xe0, jfxx(0x11, std::string("\x03\x02", 2) + palette + index)),
      marker(0xe0, jfxx(0x10, "old jpeg")), marker(0xfe, "comment")};
  Marker_rewrite how;
  how.turn = c.turn;
  how.width = 40;
  how.height = 30;
  how.whole = c.whole;
  how.exif_thumbnail = [](const std::vector<uint8_t>& old) {
    return bytes_of("new from " + string_of(old));
  };
  const std::vector<Jpeg_marker> out = rewritten_markers(in, how);
  const std::string sizes = swap ? std::string("\x02\x03", 2) : std::string("\x03\x02", 2);
  std::vector<std::string> expected;
  if (c.whole) {
    expected = {
        jfif(swap ? 300 : 72, swap ? 72 : 300, sizes[0], sizes[1], turned(rgb, 3, 2, 3, c.turn)),
        jfxx(0x13, sizes + turned(rgb, 3, 2, 3, c.turn)),
        jfxx(0x11, sizes + palette + turned(index, 3, 2, 1, c.turn)),
        jfxx(0x10, "new from old jpeg"), "comment"};
  } else {
    expected = {jfif(swap ? 300 : 72, swap ? 72 : 300, 0, 0, ""), "comment"};
  }
  ASSERT_EQ(out.size(), expected.size());
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(string_of(out[i].data), expected[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Turns, JfifThumbnails,
                         ::testing::Values(Jfif_case{"clockwise", 6, true},
                                           Jfif_case{"mirrored", 2, true},
                                           Jfif_case{"transposed", 5, true},
                                           Jfif_case{"cropped_and_turned", 8, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Found by fuzzing: an extension thumbnail 0 pixels wide and 5 high had its no pixels
// turned through a null buffer.
TEST(JfifThumbnails, ExtensionThumbnailWithoutPixelsIsLeftAsItIs) {
  const Jpeg_marker empty = marker(0xe0, jfxx(0x13, std::string("\x00\x05", 2) + "rest"));
  Marker_rewrite how;
  how.turn = 6;
  const std::vector<Jpeg_marker> out = rewritten_markers({empty}, how);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].data, empty.data);
}

std::string xmp(const std::string& packet) {
  return std::string("http://ns.adobe.com/xap/1.0/") + '\0' + packet;
}

struct Xmp_case {
  const char* name;
  std::string packet, expected;
};

class XmpGeometry : public ::testing::TestWithParam<Xmp_case> {};

// The properties that describe the picture's geometry follow it, written either way XMP
// allows; every other byte stays.
TEST_P(XmpGeometry, FollowsThePicture) {
  Marker_rewrite how;
  how.turn = 6;
  how.width = 3000;
  how.height = 4000;
  const std::vector<Jpeg_marker> out =
      rewritten_markers({marker(0xe1, xmp(GetParam().packet))}, how);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(string_of(out[0].data), xmp(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, XmpGeometry,
    ::testing::Values(
        Xmp_case{"attributes",
                 "<rdf:Description tiff:Orientation=\"6\" exif:PixelXDimension=\"4000\" "
                 "exif:PixelYDimension='3000' xmp:Rating=\"6\"/>",
                 "<rdf:Description tiff:Orientation=\"1\" exif:PixelXDimension=\"3000\" "
                 "exif:PixelYDimension='4000' xmp:Rating=\"6\"/>"},
        Xmp_case{"spaced_attributes", "<d tiff:Orientation = \"8\" />",
                 "<d tiff:Orientation = \"1\" />"},
        Xmp_case{"elements",
                 "<tiff:Orientation>6</tiff:Orientation><exif:PixelXDimension>4000</"
                 "exif:PixelXDimension><exif:PixelYDimension>3000</exif:PixelYDimension>",
                 "<tiff:Orientation>1</tiff:Orientation><exif:PixelXDimension>3000</"
                 "exif:PixelXDimension><exif:PixelYDimension>4000</exif:PixelYDimension>"},
        Xmp_case{"other_names_alone",
                 "<d xtiff:Orientation=\"6\" tiff:OrientationNote=\"6\" "
                 "crs:tiff:Orientation=\"6\">tiff:Orientation 6</d>",
                 "<d xtiff:Orientation=\"6\" tiff:OrientationNote=\"6\" "
                 "crs:tiff:Orientation=\"6\">tiff:Orientation 6</d>"},
        Xmp_case{"unclosed", "<d tiff:Orientation=\"6", "<d tiff:Orientation=\"6"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmpGeometry, PacketThatWouldOutgrowItsMarkerStaysAsItIs) {
  // Near the 65533 bytes a marker holds, a longer value would not fit.
  std::string packet = "<d exif:PixelXDimension=\"4\"/>";
  packet += std::string(65533 - xmp(packet).size(), ' ');
  Marker_rewrite how;
  how.width = 3000;
  const std::vector<Jpeg_marker> out = rewritten_markers({marker(0xe1, xmp(packet))}, how);
  EXPECT_EQ(string_of(out[0].data), xmp(packet));
}

// The first EXIF block is the picture's; a thumbnail that cannot follow the picture (no
// maker, or none made) is cut loose rather than left showing the picture as it was.
TEST(ExifMarker, ThumbnailThatCannotFollowIsCut) {
  const std::string segment = exif_app1_segment("Canon", "EOS 5D", "thumb", false, 6, 40, 30);
  const Jpeg_marker exif = marker(0xe1, segment.substr(4));
  Marker_rewrite how;
  how.turn = 6;
  how.width = 30;
  how.height = 40;
  for (const bool maker : {false, true}) {
    if (maker)
      how.exif_thumbnail = [](const std::vector<uint8_t>&) { return std::vector<uint8_t>(); };
    const std::vector<Jpeg_marker> out = rewritten_markers({exif, exif}, how);
    ASSERT_EQ(out.size(), 2u);
    const std::string first = "\xff\xe1" + std::string(2, '\0') + string_of(out[0].data);
    EXPECT_EQ(ifd1_link(first), 0u);
    EXPECT_EQ(orientation_offset(first), orientation_offset(segment));
    EXPECT_EQ(first[size_t(orientation_offset(first))], '\x01');
    EXPECT_EQ(out[1].data, exif.data) << "a second EXIF block is no longer the picture's";
  }
}

// A coded stream's own markers give way to the carried ones; its tables and scans, and
// Adobe's marker (how its colours are coded), stay.
TEST(JpegWithMarkers, PutsTheMarkersBeforeTheCoding) {
  const std::vector<uint8_t> rgb(16 * 16 * 3, 90);
  Jpeg_layout layout;
  layout.width = layout.height = 16;
  layout.markers = {{0xe1, "own exif"}, {0xfe, "own comment"}};
  const std::string stream = jpeg_bytes(layout, rgb.data());
  const std::vector<Jpeg_marker> carried = {marker(0xe2, "icc"), marker(0xfe, "note")};
  const std::vector<uint8_t> out =
      jpeg_with_markers(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), carried);
  const Jpeg_facts facts = jpeg_facts(string_of(out));
  EXPECT_EQ(facts.markers, (std::vector<Marker_bytes>{{0xe2, "icc"}, {0xfe, "note"}}));
  const size_t tables = stream.find("\xff\xdb");
  ASSERT_NE(tables, std::string::npos);
  EXPECT_EQ(string_of(out).substr(out.size() - (stream.size() - tables)), stream.substr(tables));

  layout.components = 4;
  const std::vector<uint8_t> cmyk(16 * 16 * 4, 90);
  const std::string inks = jpeg_bytes(layout, cmyk.data());
  const std::vector<uint8_t> kept =
      jpeg_with_markers(reinterpret_cast<const uint8_t*>(inks.data()), inks.size(), {});
  EXPECT_TRUE(jpeg_facts(string_of(kept)).adobe);
  EXPECT_EQ(jpeg_pixels(string_of(kept)).data, jpeg_pixels(inks).data);
}

TEST(JpegWithMarkers, StreamsItCannotReadGiveNothing) {
  const std::vector<uint8_t> rgb(16 * 16 * 3, 90);
  Jpeg_layout layout;
  layout.width = layout.height = 16;
  const std::string good = jpeg_bytes(layout, rgb.data());
  const size_t sos = good.find("\xff\xda");
  std::string long_segment = good;
  long_segment[4] = '\x7f';  // the JFIF marker's length runs past the end
  std::string long_table = good;
  long_table[good.find("\xff\xdb") + 2] = '\x7f';  // and a table's, which is copied
  const std::string bad[] = {"",
                             "\xff\xd8",
                             "not a jpeg",
                             good.substr(0, sos),
                             long_segment,
                             long_table,
                             good.substr(0, 2) + "x" + good.substr(2)};
  for (const std::string& b : bad)
    EXPECT_TRUE(jpeg_with_markers(reinterpret_cast<const uint8_t*>(b.data()), b.size(), {}).empty())
        << b.size();
}

// The load keeps, from its one read, what a rewrite needs: every marker in order but
// Adobe's, each component's sampling, whether the file is progressive, the Orientation it
// turned the picture by and the stored size.
TEST(JpegMetadata, TheLoadKeepsTheMarkersAndTheCoding) {
  Temp_dir dir;
  const std::string segment = exif_app1_segment("Canon", "EOS 5D", "", false, 6);
  Jpeg_layout layout;
  layout.width = 40;
  layout.height = 24;
  layout.h_samp = 2;
  layout.v_samp = 1;
  layout.progressive = true;
  const std::string adobe("Adobe\0\x64\0\0\0\0\x01", 12);  // YCbCr, as the file is coded
  layout.markers = {
      {0xe1, segment.substr(4)}, {0xe2, "icc"}, {0xfe, "note"}, {0xee, adobe}, {0xee, "other"}};
  const std::vector<uint8_t> samples = textured_samples(40, 24, 3);
  ASSERT_TRUE(write_file_bytes(dir.file("a.jpg"), jpeg_bytes(layout, samples.data())));
  Hdr_image image;
  load_image(image, dir.file("a.jpg"), k_type_jpeg);
  const auto* record = dynamic_cast<const Jpeg_metadata*>(image.file_extras.carried.get());
  ASSERT_NE(record, nullptr);
  const std::vector<std::string> bodies = {string_of(record->markers[0].data).substr(0, 5),
                                           segment.substr(4), "icc", "note", "other"};
  ASSERT_EQ(record->markers.size(), bodies.size());
  EXPECT_EQ(record->markers[0].code, 0xe0);
  EXPECT_EQ(bodies[0], std::string("JFIF\0", 5));
  for (size_t i = 1; i < bodies.size(); ++i)
    EXPECT_EQ(string_of(record->markers[i].data), bodies[i]);
  ASSERT_EQ(record->sampling.size(), 3u);
  EXPECT_EQ(record->sampling[0].h, 2);
  EXPECT_EQ(record->sampling[0].v, 1);
  EXPECT_EQ(record->sampling[1].h, 1);
  EXPECT_TRUE(record->progressive);
  EXPECT_EQ(record->orientation, 6u);
  EXPECT_EQ(record->width, 40u);
  EXPECT_EQ(record->height, 24u);
  EXPECT_EQ(image.width(), 24);
}

}  // namespace
