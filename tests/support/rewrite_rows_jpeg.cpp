// The in-place rewrite table's JPEG rows. Columns: the coding (components, sampling,
// progressive), each marker kept byte for byte or turned with the picture (EXIF: its
// Orientation, size and thumbnail; XMP: the same properties; JFIF: its densities), and the
// pixels: turned in their DCT blocks (the coefficients of a reference transform) where the
// size allows, else decoded and encoded again at quality 100 with the coding kept.
#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/hdr_image.h"
#include "tests/support/exif_block_fixture.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/jpeg_readback.h"
#include "tests/support/rewrite_rows.h"
#include "tests/support/textured_jpeg.h"

namespace {

constexpr int k_app0 = 0xe0, k_app1 = 0xe1, k_app2 = 0xe2, k_app5 = 0xe5, k_app13 = 0xed,
              k_com = 0xfe;

struct Jpeg_case {
  const char* name;
  uint32_t w, h;
  int components;
  int h_samp, v_samp;  // luma's, for colour files
  bool progressive;
  int orientation;  // the EXIF Orientation tag's value; 0: no tag
  bool markers;     // JFIF densities, EXIF with thumbnail, XMP, extended XMP, ICC in three
                    // chunks, IPTC, a comment and an unknown APP5
  uint32_t thumb_w, thumb_h;
  int degrees;  // turned clockwise, unless axis is set
  char axis;
  uint32_t turn;  // the written picture is the stored one shown by this EXIF code
  bool lossless;  // turned in its blocks; otherwise decoded and encoded again
  const char* refusal;
};

std::string xmp_packet(int orientation, uint32_t w, uint32_t h) {
  return std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
         "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
         "rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
         "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
         "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" xmp:Rating=\"4\" tiff:Orientation=\"" +
         std::to_string(orientation) + "\" exif:PixelXDimension=\"" + std::to_string(w) +
         "\"><exif:PixelYDimension>" + std::to_string(h) +
         "</exif:PixelYDimension><dc:subject><rdf:Bag><rdf:li>harbour</rdf:li></rdf:Bag>"
         "</dc:subject></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

std::string extended_xmp() {
  const std::string part = "<x:xmpmeta><rdf:RDF>a long history of edits</rdf:RDF></x:xmpmeta>";
  std::string body =
      std::string("http://ns.adobe.com/xmp/extension/") + '\0' + "0123456789ABCDEF0123456789ABCDEF";
  body += std::string("\0\0\0", 3) + char(part.size());  // the whole length
  body += std::string(4, '\0');                          // this part's offset
  return body + part;
}

std::string icc_chunk(int seq) {
  std::string body = std::string("ICC_PROFILE") + '\0' + char(seq) + char(3);
  for (int i = 0; i < 700; ++i) body += char((i * 31 + seq * 7) & 0xff);
  return body;
}

std::string iptc() {
  const std::string caption = "Boats in the harbour at dawn";
  std::string record = std::string("\x1c\x02\x78", 3) + char(0) + char(caption.size()) + caption;
  if (record.size() % 2) record += '\0';
  std::string body = std::string("Photoshop 3.0") + '\0' + "8BIM" + std::string("\x04\x04", 2) +
                     std::string(2, '\0') + std::string(2, '\0') + char(0) + char(record.size());
  return body + record;
}

// The stored picture's thumbnail: a 4:2:0 JPEG of smooth ramps running three ways, as a
// camera's small preview is smooth; any misplaced pixel shows.
std::string thumbnail(const Jpeg_case& s) {
  Jpeg_layout layout;
  layout.width = s.thumb_w;
  layout.height = s.thumb_h;
  layout.quality = 90;
  std::vector<uint8_t> rgb;
  for (uint32_t y = 0; y < s.thumb_h; ++y)
    for (uint32_t x = 0; x < s.thumb_w; ++x)
      rgb.insert(rgb.end(),
                 {uint8_t(30 + 8 * x), uint8_t(20 + 12 * y), uint8_t(220 - 4 * x - 5 * y)});
  return jpeg_bytes(layout, rgb.data());
}

std::string write_file(const Jpeg_case& s, const Temp_dir& dir) {
  Jpeg_layout layout;
  layout.width = s.w;
  layout.height = s.h;
  layout.components = s.components;
  layout.h_samp = s.h_samp;
  layout.v_samp = s.v_samp;
  layout.progressive = s.progressive;
  if (s.markers) {
    layout.density_unit = 1;
    layout.x_density = 72;
    layout.y_density = 300;
    const std::string exif = exif_app1_segment("Canon", "EOS 5D", thumbnail(s), false,
                                               s.orientation, uint16_t(s.w), uint16_t(s.h));
    layout.markers = {{k_app1, exif.substr(4)},
                      {k_app1, xmp_packet(s.orientation, s.w, s.h)},
                      {k_app1, extended_xmp()},
                      {k_app2, icc_chunk(1)},
                      {k_app2, icc_chunk(2)},
                      {k_app2, icc_chunk(3)},
                      {k_app13, iptc()},
                      {k_com, "Shot from the pier; keep this note."},
                      {k_app5, std::string("maker data\0\x01\xff", 13)}};
  }
  const std::vector<uint8_t> samples = textured_samples(s.w, s.h, s.components);
  const std::string path = dir.file(std::string(s.name) + ".jpg");
  if (!write_file_bytes(path, jpeg_bytes(layout, samples.data())))
    throw std::runtime_error("cannot write " + path);
  return path;
}

::testing::AssertionResult pixels_match(const Jpeg_pixels& expected, const Jpeg_pixels& actual,
                                        int tolerance, double fraction) {
  if (expected.width != actual.width || expected.height != actual.height ||
      expected.channels != actual.channels)
    return ::testing::AssertionFailure()
           << "size " << actual.width << "x" << actual.height << "x" << actual.channels
           << ", expected " << expected.width << "x" << expected.height << "x" << expected.channels;
  size_t off = 0;
  for (size_t i = 0; i < expected.data.size(); ++i)
    if (std::abs(int(expected.data[i]) - int(actual.data[i])) > tolerance) ++off;
  if (double(off) > fraction * double(expected.data.size()))
    return ::testing::AssertionFailure() << off << " of " << expected.data.size() << " values off";
  return ::testing::AssertionSuccess();
}

std::string exif_value(ExifData* exif, ExifIfd ifd, ExifTag tag) {
  ExifEntry* e = exif_content_get_entry(exif->ifd[ifd], tag);
  char text[64];
  return e ? exif_entry_get_value(e, text, sizeof text) : "";
}

// The EXIF block: Orientation 1, the written size, the thumbnail turned with the picture
// (losslessly turned files) or made anew from it (files encoded again).
void check_exif(const Jpeg_case& s, const std::string& before, const std::string& after, uint32_t w,
                uint32_t h) {
  ExifData* exif = exif_data_new_from_data(reinterpret_cast<const unsigned char*>(after.data()),
                                           unsigned(after.size()));
  ASSERT_NE(exif, nullptr);
  EXPECT_EQ(exif_value(exif, EXIF_IFD_0, EXIF_TAG_MAKE), "Canon");
  EXPECT_EQ(exif_value(exif, EXIF_IFD_0, EXIF_TAG_MODEL), "EOS 5D");
  EXPECT_EQ(exif_value(exif, EXIF_IFD_0, EXIF_TAG_ORIENTATION), s.orientation ? "Top-left" : "");
  EXPECT_EQ(exif_value(exif, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), std::to_string(w));
  EXPECT_EQ(exif_value(exif, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), std::to_string(h));
  ASSERT_GT(exif->size, 0u) << "the thumbnail was dropped";
  const Jpeg_pixels thumb =
      jpeg_pixels(std::string(reinterpret_cast<const char*>(exif->data), exif->size));
  exif_data_unref(exif);
  if (s.lossless) {
    ExifData* old = exif_data_new_from_data(reinterpret_cast<const unsigned char*>(before.data()),
                                            unsigned(before.size()));
    ASSERT_NE(old, nullptr);
    const Jpeg_pixels stored =
        jpeg_pixels(std::string(reinterpret_cast<const char*>(old->data), old->size));
    exif_data_unref(old);
    // Turned in its blocks where its own size allows, else encoded again at quality 90.
    EXPECT_TRUE(pixels_match(turned_pixels(stored, s.turn), thumb, 8, 0));
  } else {
    // Made from the written picture, within the cameras' 160 x 160 box.
    const uint32_t side = std::min(160u, std::max(w, h));
    EXPECT_EQ(thumb.width, w >= h ? side : side * w / h);
    EXPECT_EQ(thumb.height, w >= h ? side * h / w : side);
  }
}

void check(const Jpeg_case& s, const std::string& path, const std::string& before) {
  const std::string after = read_file_bytes(path);
  const Jpeg_facts src = jpeg_facts(before), out = jpeg_facts(after);
  const bool swap = s.turn >= 5;
  const uint32_t w = swap ? src.height : src.width, h = swap ? src.width : src.height;
  ASSERT_EQ(out.width, w);
  ASSERT_EQ(out.height, h);

  // Coding: components, sampling (turned with a quarter turn), progressive.
  ASSERT_EQ(out.components, src.components);
  EXPECT_EQ(out.progressive, src.progressive);
  EXPECT_EQ(out.h_samp, swap ? src.v_samp : src.h_samp);
  EXPECT_EQ(out.v_samp, swap ? src.h_samp : src.v_samp);

  // Markers: all of them, in order; byte for byte but where they describe the geometry.
  ASSERT_EQ(out.markers.size(), src.markers.size());
  for (size_t i = 0; i < src.markers.size(); ++i) {
    const Marker_bytes& m = src.markers[i];
    ASSERT_EQ(out.markers[i].code, m.code) << "marker " << i;
    std::string expected = m.data;
    if (m.code == k_app0 && m.data.compare(0, 5, std::string("JFIF\0", 5)) == 0 && swap) {
      std::swap(expected[8], expected[10]);
      std::swap(expected[9], expected[11]);
    } else if (m.code == k_app1 && m.data.compare(0, 6, std::string("Exif\0\0", 6)) == 0) {
      check_exif(s, m.data, out.markers[i].data, w, h);
      continue;
    } else if (m.data == xmp_packet(s.orientation, s.w, s.h)) {
      expected = xmp_packet(1, w, h);
    }
    EXPECT_EQ(out.markers[i].data, expected) << "marker " << i;
  }

  // Pixels.
  if (s.lossless) {
    EXPECT_EQ(dequantised(jpeg_coefficients(after)), turned_dct(jpeg_coefficients(before), s.turn));
  } else {
    EXPECT_EQ(jpeg_coefficients(after).components[0].quant[0], 1u) << "not quality 100";
    EXPECT_TRUE(
        pixels_match(turned_pixels(jpeg_pixels(before), s.turn), jpeg_pixels(after), 24, 0.03));
  }
}

const Jpeg_case k_cases[] = {
    // name, size, components, sampling, progressive, orientation, markers, thumbnail,
    // degrees, axis, turn, lossless, refusal
    {"jpeg_420_markers_whole_mcus_lossless", 48, 32, 3, 2, 2, false, 0, true, 24, 16, 90, 0, 6,
     true, nullptr},
    {"jpeg_422_markers_partial_mcu_reencoded", 40, 20, 3, 2, 1, false, 0, true, 20, 10, 90, 0, 6,
     false, nullptr},
    {"jpeg_exif_thumbnail_of_partial_mcus_mirrored", 48, 32, 3, 2, 2, false, 1, true, 20, 12, 0,
     'x', 2, true, nullptr},
    {"jpeg_orientation_6_lossless", 48, 32, 3, 2, 2, false, 6, true, 24, 16, 90, 0, 3, true,
     nullptr},
    {"jpeg_444_progressive_lossless", 40, 24, 3, 1, 1, true, 0, true, 20, 12, 0, 'y', 4, true,
     nullptr},
    {"jpeg_420_progressive_reencoded", 44, 28, 3, 2, 2, true, 0, true, 22, 14, -90, 0, 8, false,
     nullptr},
    {"jpeg_grey_reencoded", 30, 20, 1, 1, 1, false, 0, true, 15, 10, 90, 0, 6, false, nullptr},
    {"jpeg_cmyk_lossless", 32, 16, 4, 1, 1, false, 0, false, 0, 0, 90, 0, 6, true, nullptr},
    {"jpeg_cmyk_partial_mcu_refused", 32, 19, 4, 1, 1, false, 0, false, 0, 0, 90, 0, 6, false,
     "its CMYK colours"},
};

}  // namespace

std::vector<Rewrite_row> jpeg_rewrite_rows() {
  std::vector<Rewrite_row> rows;
  for (const Jpeg_case& s : k_cases) {
    Rewrite_row row;
    row.name = s.name;
    row.type = k_type_jpeg;
    row.write = [s](const Temp_dir& dir) { return write_file(s, dir); };
    row.degrees = s.degrees;
    row.axis = s.axis;
    if (s.refusal)
      row.refusal = s.refusal;
    else
      row.check = [s](const std::string& path, const std::string& before) {
        check(s, path, before);
      };
    rows.push_back(std::move(row));
  }
  return rows;
}
