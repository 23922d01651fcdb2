/*
 * Checks how EXIF APP1 segments are read from, rewritten in and inserted into JPEG files. The
 * tests build JPEGs on disk: a libjpeg baseline image, plus segments spliced in by segment() and
 * after_segments(). Then read_exif_segment, set_orientation_normal and insert_exif_segment must
 * give byte-exact results. Any file they cannot use must yield an empty block or false and stay
 * unchanged.
 */
#include "core/exif_segment.h"

#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/image_errors.h"
#include "tests/support/exif_block_fixture.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

std::string as_string(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
std::vector<uint8_t> as_bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A small baseline JPEG as libjpeg writes it (starts FF D8 FF E0, the JFIF segment).
std::string plain_jpeg(const Temp_dir& dir) {
  // 16·8 pixels of three bytes each, all set to 100; the picture only has to be a valid JPEG.
  std::vector<uint8_t> rgb(16 * 8 * 3, 100);
  write_jpeg(dir.file("plain.jpg"), 16, 8, 3, rgb.data());
  return read_file_bytes(dir.file("plain.jpg"));
}

// The block comes back byte for byte, including its marker and length bytes, not just the body.
TEST(ReadExifSegment, LeadingApp1IsReturnedWhole) {
  Temp_dir dir;
  const std::string segment = exif_app1_segment("Canon", "EOS 5D", "thumbnail bytes");
  ASSERT_TRUE(write_file_bytes(dir.file("a.jpg"), with_leading_segment(plain_jpeg(dir), segment)));
  const std::vector<uint8_t> block = read_exif_segment(dir.file("a.jpg"));
  EXPECT_EQ(as_string(block), segment);
}

// The name becomes the test name through the lambda below, so it may hold only letters, digits and
// underscores.
struct Bad_start {
  const char* name;
  std::string bytes;
};

class ReadExifSegmentRefuses : public ::testing::TestWithParam<Bad_start> {};

TEST_P(ReadExifSegmentRefuses, GivesNoBlock) {
  Temp_dir dir;
  ASSERT_TRUE(write_file_bytes(dir.file("a.jpg"), GetParam().bytes));
  EXPECT_TRUE(read_exif_segment(dir.file("a.jpg")).empty());
}

// Each literal is given its size, because the bytes contain zeros that would otherwise end the
// string early.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadExifSegmentRefuses,
    ::testing::Values(
        Bad_start{"App1_after_jfif_runs_past_end",
                  std::string("\xff\xd8\xff\xe0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0"
                              "\xff\xe1\x00\x08Exif\0\0",
                              30)},
        Bad_start{"Shorter_than_six_bytes", std::string("\xff\xd8\xff\xe1\x00", 5)},
        Bad_start{"Length_zero", std::string("\xff\xd8\xff\xe1\x00\x00rest", 10)},
        Bad_start{"Length_one", std::string("\xff\xd8\xff\xe1\x00\x01rest", 10)},
        Bad_start{"Length_past_end", std::string("\xff\xd8\xff\xe1\x10\x00Exif\0\0", 12)},
        Bad_start{"Not_a_jpeg", std::string("\x89PNG\r\n\x1a\n", 8)}),
    [](const ::testing::TestParamInfo<Bad_start>& info) { return std::string(info.param.name); });

// A segment of the given marker with the body.
std::string segment(uint8_t marker, const std::string& body) {
  // The length field counts its own two bytes plus the body, big-endian: a 28-byte body gives 30,
  // written as bytes 0 and 30.
  std::string s("\xff", 1);
  s += char(marker);
  s += char((body.size() + 2) >> 8);
  s += char((body.size() + 2) & 0xff);
  return s + body;
}

// The JPEG with the extra bytes inserted after its first n segments (n = 1: after JFIF).
std::string after_segments(const std::string& jpeg, int n, const std::string& extra) {
  // Starts past the two start-of-image bytes and adds 2 marker bytes plus the length field per
  // segment, so a length of 16 moves at from 2 to 20. The JPEG must hold at least n segments,
  // since no bounds are checked.
  size_t at = 2;
  for (int k = 0; k < n; ++k)
    at += 2 + (size_t(uint8_t(jpeg[at + 2])) << 8 | uint8_t(jpeg[at + 3]));
  return jpeg.substr(0, at) + extra + jpeg.substr(at);
}

struct Layout_case {
  const char* name;
  int after;           // segments of the plain JPEG (JFIF, then the first table) before it
  std::string before;  // further segments between those and the EXIF block
  // Whether read_exif_segment must return the block or nothing.
  bool found;
};

// gtest prints a failing parameter with this, so the case name shows instead of raw bytes.
void PrintTo(const Layout_case& c, std::ostream* os) { *os << c.name; }

class ReadExifSegmentAmongSegments : public ::testing::TestWithParam<Layout_case> {};

// Many cameras and editors put a JFIF segment, an ICC profile or XMP before the EXIF
// block; it is found among the application segments that lead the file, but not after
// the first other segment.
TEST_P(ReadExifSegmentAmongSegments, FindsTheExifBlockByteExact) {
  Temp_dir dir;
  const std::string exif = exif_app1_segment("Canon", "EOS 5D", "thumbnail bytes", false, 6);
  const Layout_case& c = GetParam();
  const std::string jpeg = plain_jpeg(dir);
  // Confirms the layout the comment above plain_jpeg states, so after = 1 skips exactly the JFIF
  // segment.
  ASSERT_EQ(jpeg.substr(0, 4), "\xff\xd8\xff\xe0");
  ASSERT_TRUE(write_file_bytes(dir.file("a.jpg"), after_segments(jpeg, c.after, c.before + exif)));
  // When the block is not expected, the whole result must be empty, not some other segment.
  EXPECT_EQ(as_string(read_exif_segment(dir.file("a.jpg"))), c.found ? exif : std::string());
}

// Only the last case places the block after a segment outside the leading application segments,
// and only that case expects nothing.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ReadExifSegmentAmongSegments,
    ::testing::Values(
        Layout_case{"after_jfif", 1, "", true},
        Layout_case{"after_jfif_and_icc_profile", 1,
                    segment(0xe2, std::string("ICC_PROFILE\0\x01\x01profile", 21)), true},
        Layout_case{"after_xmp", 1, segment(0xe1, "http://ns.adobe.com/xap/1.0/"), true},
        Layout_case{"after_fill_bytes", 1, "\xff\xff", true},
        Layout_case{"after_quantisation_table", 2, "", false}),
    [](const ::testing::TestParamInfo<Layout_case>& info) { return std::string(info.param.name); });

TEST(ReadExifSegment, FileWithoutExifGivesNoBlock) {
  Temp_dir dir;
  const std::string jpeg = plain_jpeg(dir);
  // plain_jpeg already wrote plain.jpg, so that file is checked directly. The XMP-only file then
  // shows that an APP1 without the EXIF header is passed over.
  EXPECT_TRUE(read_exif_segment(dir.file("plain.jpg")).empty());
  const std::string xmp_only =
      after_segments(jpeg, 1, segment(0xe1, "http://ns.adobe.com/xap/1.0/"));
  ASSERT_TRUE(write_file_bytes(dir.file("xmp.jpg"), xmp_only));
  EXPECT_TRUE(read_exif_segment(dir.file("xmp.jpg")).empty());
}

TEST(ReadExifSegment, MissingFileGivesNoBlock) {
  Temp_dir dir;
  EXPECT_TRUE(read_exif_segment(dir.file("none.jpg")).empty());
}

TEST(ReadExifSegment, LengthTwoIsAnEmptySegment) {
  Temp_dir dir;
  ASSERT_TRUE(
      write_file_bytes(dir.file("a.jpg"), std::string("\xff\xd8\xff\xe1\x00\x02\xff\xd9", 8)));
  // A length of two means an empty body; the block is just the four bytes of marker and length.
  EXPECT_EQ(as_string(read_exif_segment(dir.file("a.jpg"))), std::string("\xff\xe1\x00\x02", 4));
}

class SetOrientationNormal : public ::testing::TestWithParam<bool> {};

TEST_P(SetOrientationNormal, ChangesOnlyTheOrientationValue) {
  const std::string segment = exif_app1_segment("Nikon", "D800", "thumb", GetParam(), 8);
  const int64_t at = orientation_offset(segment);
  ASSERT_GT(at, 0);
  std::vector<uint8_t> block = as_bytes(segment);
  set_orientation_normal(block);
  std::string expected = segment;
  // In Motorola order the value 1 is stored high byte first (0, 1); in Intel order it is stored as
  // 1, 0. Every other byte must stay as it was.
  expected[size_t(at)] = GetParam() ? '\0' : '\1';
  expected[size_t(at) + 1] = GetParam() ? '\1' : '\0';
  EXPECT_EQ(as_string(block), expected);
  // Skips the four bytes of marker and length so libexif sees the body from its header on.
  ExifData* exif = exif_data_new_from_data(block.data() + 4, unsigned(block.size() - 4));
  ASSERT_NE(exif, nullptr);
  ExifEntry* e = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(exif_get_short(e->data, exif_data_get_byte_order(exif)), 1);
  exif_data_unref(exif);

  // Without the tag, or without a usable header, nothing changes.
  const std::string none = exif_app1_segment("Nikon", "D800", "thumb", GetParam());
  // A segment without the orientation tag, and one cut to 12 bytes, must both come back unchanged.
  for (const std::string& b : {none, segment.substr(0, 12)}) {
    std::vector<uint8_t> v = as_bytes(b);
    set_orientation_normal(v);
    EXPECT_EQ(as_string(v), b);
  }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, SetOrientationNormal, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Motorola" : "Intel");
                         });

TEST(InsertExifSegment, PutsTheBlockRightAfterStartOfImage) {
  Temp_dir dir;
  const std::string jpeg = plain_jpeg(dir);
  const std::string segment = exif_app1_segment("Canon", "EOS 5D", "thumbnail bytes");
  ASSERT_TRUE(insert_exif_segment(dir.file("plain.jpg"), as_bytes(segment)));
  const std::string out = read_file_bytes(dir.file("plain.jpg"));
  // The file grows by exactly the segment, and everything after the original start-of-image
  // follows unchanged.
  ASSERT_EQ(out.size(), jpeg.size() + segment.size());
  EXPECT_EQ(out.substr(0, 4), "\xff\xd8\xff\xe1");
  // A zero link means no second IFD follows, so the old thumbnail is no longer referenced.
  EXPECT_EQ(ifd1_link(out.substr(2, segment.size())), 0u);
  EXPECT_EQ(out.substr(2 + segment.size()), jpeg.substr(2));

  ExifData* exif = exif_data_new_from_file(dir.file("plain.jpg").c_str());
  ASSERT_NE(exif, nullptr);
  ExifEntry* make = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_MAKE);
  ASSERT_NE(make, nullptr);
  char value[64];
  EXPECT_STREQ(exif_entry_get_value(make, value, sizeof value), "Canon");
  // exif->size counts thumbnail bytes, so zero shows the thumbnail was dropped.
  EXPECT_EQ(exif->size, 0u) << "old thumbnail must be gone";
  exif_data_unref(exif);
}

TEST(InsertExifSegment, LeavesFilesItCannotUse) {
  Temp_dir dir;
  const std::vector<uint8_t> block = as_bytes(exif_app1_segment("A", "B"));
  const std::string already = with_leading_segment(plain_jpeg(dir), as_string(block));
  // A file that already leads with an EXIF block, a non-JPEG and a bare start-of-image are each
  // refused, and the file must be left byte-identical.
  const std::string cases[] = {already, "not a jpeg at all", std::string("\xff\xd8", 2)};
  for (const std::string& bytes : cases) {
    ASSERT_TRUE(write_file_bytes(dir.file("x.jpg"), bytes));
    EXPECT_FALSE(insert_exif_segment(dir.file("x.jpg"), block));
    EXPECT_EQ(read_file_bytes(dir.file("x.jpg")), bytes);
  }
  EXPECT_FALSE(insert_exif_segment(dir.file("missing.jpg"), block));
  // An empty block is refused even for a usable file.
  EXPECT_FALSE(insert_exif_segment(dir.file("x.jpg"), {}));
}

}  // namespace
