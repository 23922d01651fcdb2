// EXIF data brought up to date with a picture written anew, read back with libexif: the
// Orientation becomes 1, the pixel dimensions the picture's, the thumbnail a new one, in
// either byte order, and nothing else changes; broken data is never read or written
// outside its bounds.
#include "core/exif_rewrite.h"

#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/exif_record.h"
#include "core/exif_segment.h"
#include "core/exif_thumbnail.h"
#include "core/hdr_image.h"
#include "tests/support/exif_block_fixture.h"
#include "tests/support/exif_entries_fixture.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// The TIFF data of a block from exif_block_with: Make, Orientation 8, and the dimensions as
// a SHORT and a LONG.
std::vector<uint8_t> tiff_data(Exif_test_entry::Kind x_kind, Exif_test_entry::Kind y_kind) {
  const std::string block = exif_block_with({
      {Exif_test_entry::ascii, 0, 0x010f, "Maker"},
      {Exif_test_entry::short_value, 0, 0x0112, "", 8},
      {x_kind, 2, 0xa002, "", 4000},
      {y_kind, 2, 0xa003, "", 3000},
  });
  return std::vector<uint8_t>(block.begin() + 6, block.end());
}

Exif_record record_of(const std::vector<uint8_t>& tiff) {
  std::vector<uint8_t> body = {'E', 'x', 'i', 'f', 0, 0};
  body.insert(body.end(), tiff.begin(), tiff.end());
  return Exif_record(exif_data_new_from_data(body.data(), unsigned(body.size())));
}

// The entry's value and its format (SHORT or LONG), 0 when absent.
uint32_t value(const Exif_record& r, ExifIfd ifd, ExifTag tag, ExifFormat* format = nullptr) {
  ExifEntry* e = exif_content_get_entry(r->ifd[ifd], tag);
  if (!e) return 0;
  if (format) *format = e->format;
  const ExifByteOrder order = exif_data_get_byte_order(r.get());
  return e->format == EXIF_FORMAT_SHORT  ? exif_get_short(e->data, order)
         : e->format == EXIF_FORMAT_LONG ? exif_get_long(e->data, order)
                                         : 0;
}

struct Size_case {
  const char* name;
  Exif_test_entry::Kind x_kind, y_kind;
  uint32_t width, height;
  ExifFormat x_format, y_format;  // after
};

const Size_case k_sizes[] = {
    {"short_and_long", Exif_test_entry::short_value, Exif_test_entry::long_value, 3000, 4000,
     EXIF_FORMAT_SHORT, EXIF_FORMAT_LONG},
    {"long_and_short", Exif_test_entry::long_value, Exif_test_entry::short_value, 12, 7,
     EXIF_FORMAT_LONG, EXIF_FORMAT_SHORT},
    // A SHORT cannot hold 70000: the entry becomes a LONG in place.
    {"short_too_small", Exif_test_entry::short_value, Exif_test_entry::short_value, 70000, 65535,
     EXIF_FORMAT_LONG, EXIF_FORMAT_SHORT},
};

class ExifRewrite : public ::testing::TestWithParam<Size_case> {};

TEST_P(ExifRewrite, OrientationAndDimensionsChangeAndNothingElse) {
  const Size_case& c = GetParam();
  const std::vector<uint8_t> before = tiff_data(c.x_kind, c.y_kind);
  std::vector<uint8_t> data = before;
  Exif_rewrite rewrite;
  rewrite.orientation_normal = true;
  rewrite.width = c.width;
  rewrite.height = c.height;
  rewrite_exif(data, 0, rewrite);
  ASSERT_EQ(data.size(), before.size());
  const Exif_record r = record_of(data);
  ASSERT_TRUE(r);
  EXPECT_EQ(value(r, EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1u);
  ExifFormat x_format = EXIF_FORMAT_UNDEFINED, y_format = EXIF_FORMAT_UNDEFINED;
  EXPECT_EQ(value(r, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, &x_format), c.width);
  EXPECT_EQ(value(r, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, &y_format), c.height);
  EXPECT_EQ(x_format, c.x_format);
  EXPECT_EQ(y_format, c.y_format);
  // Three entries' type and value fields at most (the count stays 1).
  size_t differ = 0;
  for (size_t i = 0; i < data.size(); ++i) differ += data[i] != before[i];
  EXPECT_LE(differ, 3u * 6u);
  char make[16] = {};
  exif_entry_get_value(exif_content_get_entry(r->ifd[EXIF_IFD_0], EXIF_TAG_MAKE), make,
                       sizeof make);
  EXPECT_STREQ(make, "Maker");

  // Asked for nothing, nothing changes.
  std::vector<uint8_t> untouched = before;
  rewrite_exif(untouched, 0, Exif_rewrite());
  EXPECT_EQ(untouched, before);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExifRewrite, ::testing::ValuesIn(k_sizes),
                         [](const auto& info) { return std::string(info.param.name); });

// In either byte order, inside a JPEG's APP1 segment: the thumbnail is replaced by one
// appended after the data, which libexif then finds; the Orientation there is reset too.
TEST(ExifRewriteThumbnail, NewThumbnailIsFoundWhereTheOldOneWas) {
  Temp_dir dir;
  const std::vector<uint8_t> grey(8 * 8 * 3, 90);
  write_jpeg(dir.file("old.jpg"), 8, 8, 3, grey.data());
  const std::string old_thumb = read_file_bytes(dir.file("old.jpg"));
  for (bool big_endian : {false, true}) {
    const std::string segment = exif_app1_segment("Maker", "Model", old_thumb, big_endian, 6);
    std::vector<uint8_t> data(segment.begin(), segment.end());
    EXPECT_TRUE(exif_has_thumbnail(data, 10));
    Hdr_image picture(40, 20, 1, 3, 200.f);
    const std::vector<uint8_t> thumb = exif_thumbnail_jpeg(picture, 16);
    Exif_rewrite rewrite;
    rewrite.orientation_normal = true;
    rewrite.thumbnail = &thumb;
    rewrite_exif(data, 10, rewrite);
    EXPECT_EQ(std::string(data.begin(), data.begin() + ptrdiff_t(segment.size())).substr(0, 10),
              segment.substr(0, 10));
    const Exif_record r(exif_data_new_from_data(data.data() + 4, unsigned(data.size() - 4)));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size, thumb.size());
    EXPECT_TRUE(std::equal(thumb.begin(), thumb.end(), r->data));
    EXPECT_EQ(value(r, EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1u);
    // The new thumbnail: the picture fitted into the box, its colour kept.
    std::vector<uint8_t> rgb;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(decode_jpeg_rgb_memory(r->data, r->size, rgb, w, h));
    EXPECT_EQ(w, 16u);
    EXPECT_EQ(h, 8u);
    EXPECT_NEAR(rgb[0], 200, 3);
  }
  // Data without a thumbnail gets none.
  const std::string bare = exif_app1_segment("Maker", "Model");
  std::vector<uint8_t> data(bare.begin(), bare.end());
  EXPECT_FALSE(exif_has_thumbnail(data, 10));
  const std::vector<uint8_t> thumb = {0xff, 0xd8, 0xff, 0xd9};
  Exif_rewrite rewrite;
  rewrite.thumbnail = &thumb;
  rewrite_exif(data, 10, rewrite);
  EXPECT_EQ(std::string(data.begin(), data.end()), bare);
}

// Every cut of valid data, and offsets and counts that point outside it: nothing is read or
// written outside the data (the sanitizers watch), and the data keeps its size.
TEST(ExifRewriteBounds, BrokenDataStaysInsideItsBounds) {
  Temp_dir dir;
  const std::vector<uint8_t> grey(8 * 8 * 3, 90);
  write_jpeg(dir.file("old.jpg"), 8, 8, 3, grey.data());
  const std::string segment =
      exif_app1_segment("Maker", "Model", read_file_bytes(dir.file("old.jpg")), false, 3);
  const std::vector<uint8_t> whole(segment.begin() + 10, segment.end());
  const std::vector<uint8_t> thumb = {0xff, 0xd8, 0xff, 0xd9};
  Exif_rewrite rewrite;
  rewrite.orientation_normal = true;
  rewrite.width = 5;
  rewrite.height = 6;
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    std::vector<uint8_t> data(whole.begin(), whole.begin() + ptrdiff_t(cut));
    rewrite_exif(data, 0, rewrite);
    EXPECT_EQ(data.size(), cut);
    rewrite.thumbnail = &thumb;
    rewrite_exif(data, 0, rewrite);  // a thumbnail cut off is not replaced
    EXPECT_EQ(data.size(), cut);
    rewrite.thumbnail = nullptr;
  }
  // Each 32-bit field in turn set to values that point outside.
  for (size_t at = 0; at + 4 <= whole.size(); at += 2)
    for (uint32_t v : {0xffffffffu, 0xfffffff0u, uint32_t(whole.size()), 0x7fffu}) {
      std::vector<uint8_t> data = whole;
      for (int i = 0; i < 4; ++i) data[at + i] = uint8_t(v >> (8 * i));
      rewrite.thumbnail = &thumb;
      rewrite_exif(data, 0, rewrite);
      EXPECT_TRUE(data.size() == whole.size() || data.size() > whole.size() + thumb.size() - 1);
    }
  std::vector<uint8_t> empty;
  rewrite_exif(empty, 0, rewrite);
  rewrite_exif(empty, 10, rewrite);
  EXPECT_TRUE(empty.empty());
}

std::string as_string(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
std::vector<uint8_t> as_bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Where a JPEG's EXIF marker body ("Exif\0\0", then the TIFF data) has its TIFF data.
constexpr size_t k_body_tiff_start = 6;

class CutIfdLink : public ::testing::TestWithParam<bool> {};

TEST_P(CutIfdLink, ClearsOnlyTheLinkToIfd1) {
  const std::string segment = exif_app1_segment("Nikon", "D800", "thumb", GetParam());
  ASSERT_NE(ifd1_link(segment), 0u) << "fixture must link IFD1";
  std::vector<uint8_t> block = as_bytes(segment);
  cut_ifd_link(block, k_exif_block_tiff_start);
  const std::string cut = as_string(block);
  EXPECT_EQ(ifd1_link(cut), 0u);
  const size_t at = size_t(ifd1_link_offset(segment));
  EXPECT_EQ(cut.substr(0, at), segment.substr(0, at));
  EXPECT_EQ(cut.substr(at + 4), segment.substr(at + 4));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, CutIfdLink, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Motorola" : "Intel");
                         });

// Blocks whose header or offsets are unusable must come back unchanged (and never be
// written outside, which the sanitizer build checks).
TEST(CutIfdLink, UnusableBlocksStayUnchanged) {
  const std::string good = exif_app1_segment("A", "B", "thumb");
  std::vector<std::string> bad;
  bad.push_back(good.substr(0, 12));  // too short for a TIFF header
  std::string order = good;
  order[10] = 'X';
  bad.push_back(order);
  std::string magic = good;
  magic[12] = 43;
  bad.push_back(magic);
  std::string far = good;  // IFD0 offset beyond the block
  far[14] = far[15] = far[16] = '\xff';
  far[17] = '\x7f';
  bad.push_back(far);
  std::string last = good;  // IFD0 offset leaving no room for the entry count
  const uint32_t off = uint32_t(good.size() - 11);
  last[14] = char(off & 0xff);
  last[15] = char(off >> 8);
  last[16] = last[17] = 0;
  bad.push_back(last);
  std::string count = good;  // entry count running past the end
  const size_t ifd0 = 10 + uint8_t(good[14]);
  count[ifd0] = count[ifd0 + 1] = '\xff';
  bad.push_back(count);
  for (const std::string& b : bad) {
    std::vector<uint8_t> block = as_bytes(b);
    cut_ifd_link(block, k_exif_block_tiff_start);
    EXPECT_EQ(as_string(block), b);
  }
}

// The record libexif reads from a block (FF E1, length, body), or from a body alone (skip 0).
struct Exif_view {
  ExifData* data;
  explicit Exif_view(const std::vector<uint8_t>& block, size_t skip = 4)
      : data(exif_data_new_from_data(block.data() + skip, unsigned(block.size() - skip))) {}
  ~Exif_view() { exif_data_unref(data); }
  // The tag's value as libexif prints it.
  std::string value(ExifIfd ifd, ExifTag tag) const {
    ExifEntry* e = exif_content_get_entry(data->ifd[ifd], tag);
    char text[64];
    return e ? exif_entry_get_value(e, text, sizeof text) : "";
  }
};

// A rewrite of the picture's size alone.
Exif_rewrite resized(uint32_t width, uint32_t height) {
  Exif_rewrite rewrite;
  rewrite.width = width;
  rewrite.height = height;
  return rewrite;
}

// Positions at which two blocks of one size differ.
std::vector<size_t> differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<size_t> at;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) at.push_back(i);
  return at;
}

struct Dimension_case {
  const char* name;
  bool big_endian;
  uint32_t width, height;
};

class SetExifDimensions : public ::testing::TestWithParam<Dimension_case> {};

// Only the two entries' type and value fields may change; a size past 65535 needs a LONG.
TEST_P(SetExifDimensions, WritesTheSizeIntoTheExifIfd) {
  const Dimension_case& c = GetParam();
  const std::string segment =
      exif_app1_segment("Canon", "EOS 5D", "thumb", c.big_endian, 6, 4000, 3000);
  std::vector<uint8_t> block = as_bytes(segment);
  rewrite_exif(block, k_exif_block_tiff_start, resized(c.width, c.height));
  ASSERT_EQ(block.size(), segment.size());
  const Exif_view exif(block);
  ASSERT_NE(exif.data, nullptr);
  EXPECT_EQ(exif.value(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), std::to_string(c.width));
  EXPECT_EQ(exif.value(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), std::to_string(c.height));
  EXPECT_EQ(exif.value(EXIF_IFD_0, EXIF_TAG_MAKE), "Canon");
  EXPECT_EQ(exif.value(EXIF_IFD_0, EXIF_TAG_ORIENTATION), "Right-top");
  const std::vector<size_t> changed = differences(as_bytes(segment), block);
  ASSERT_FALSE(changed.empty());
  EXPECT_LT(changed.back() - changed.front(), 24u) << "bytes outside the two entries changed";
}

INSTANTIATE_TEST_SUITE_P(Sizes, SetExifDimensions,
                         ::testing::Values(Dimension_case{"Intel_turned", false, 3000, 4000},
                                           Dimension_case{"Motorola_turned", true, 3000, 4000},
                                           Dimension_case{"Intel_past_a_short", false, 70000, 3000},
                                           Dimension_case{"Motorola_past_a_short", true, 3000,
                                                          70000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the tags, with tags of another type (RATIONALs here), or without a usable header,
// nothing changes.
TEST(SetExifDimensions, BlocksWithoutUsableTagsStayUnchanged) {
  const std::string none = exif_app1_segment("Canon", "EOS 5D", "thumb");
  const std::string sized = exif_app1_segment("Canon", "EOS 5D", "thumb", false, 0, 40, 30);
  std::string rational = sized;
  for (const char* tag : {"\x02\xa0\x03", "\x03\xa0\x03"}) {  // 0xA002, 0xA003 as SHORTs
    const size_t entry = rational.find(std::string(tag, 3) + '\0');
    ASSERT_NE(entry, std::string::npos);
    rational[entry + 2] = 5;
  }
  for (const std::string& b : {none, rational, sized.substr(0, 12)}) {
    std::vector<uint8_t> v = as_bytes(b);
    rewrite_exif(v, k_exif_block_tiff_start, resized(1, 70000));
    EXPECT_EQ(as_string(v), b);
  }
}

struct Thumbnail_case {
  const char* name;
  bool big_endian;
  size_t padding;     // bytes after the old thumbnail, up to the end of the segment
  size_t new_length;  // of the thumbnail put in
};

class ReplaceExifThumbnail : public ::testing::TestWithParam<Thumbnail_case> {};

// In a JPEG's EXIF marker body, as a rewrite edits it: the new thumbnail is what libexif
// finds, every other tag stays, and the segment's length field (which the marker writer
// makes of the body) can count the new body.
TEST_P(ReplaceExifThumbnail, PointsIfd1AtTheNewThumbnail) {
  const Thumbnail_case& c = GetParam();
  const std::string old_thumb(301, 'o');
  std::string segment =
      exif_app1_segment("Canon", "EOS 5D", old_thumb, c.big_endian, 3, 4000, 3000);
  segment += std::string(c.padding, '\0');
  segment[2] = char((segment.size() - 2) >> 8);
  segment[3] = char(segment.size() - 2);
  std::vector<uint8_t> body = as_bytes(segment.substr(4));
  EXPECT_EQ(as_string(exif_thumbnail_bytes(body, k_body_tiff_start)), old_thumb);
  std::vector<uint8_t> thumb(c.new_length);
  for (size_t i = 0; i < thumb.size(); ++i) thumb[i] = uint8_t(i * 13);
  ASSERT_TRUE(replace_exif_thumbnail(body, k_body_tiff_start, thumb, k_app1_body_room));
  EXPECT_EQ(exif_thumbnail_bytes(body, k_body_tiff_start), thumb);
  EXPECT_LE(body.size() + 2, 0xffffu);
  // Over the old one when it ends the segment, else after the padding.
  const size_t grown = c.padding == 0 ? segment.size() - old_thumb.size() + thumb.size()
                                      : segment.size() + segment.size() % 2 + thumb.size();
  EXPECT_EQ(body.size() + 4, grown);
  const Exif_view exif(body, 0);
  ASSERT_NE(exif.data, nullptr);
  ASSERT_EQ(exif.data->size, thumb.size());
  EXPECT_TRUE(std::equal(thumb.begin(), thumb.end(), exif.data->data));
  EXPECT_EQ(exif.value(EXIF_IFD_0, EXIF_TAG_MODEL), "EOS 5D");
  EXPECT_EQ(exif.value(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), "4000");
}

INSTANTIATE_TEST_SUITE_P(
    Places, ReplaceExifThumbnail,
    ::testing::Values(Thumbnail_case{"Intel_at_the_end_smaller", false, 0, 120},
                      Thumbnail_case{"Motorola_at_the_end_larger", true, 0, 900},
                      Thumbnail_case{"Intel_before_padding", false, 7, 500},
                      Thumbnail_case{"Motorola_before_padding", true, 8, 500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceExifThumbnail, RefusesWhatTheSegmentCannotHold) {
  const std::string segment = exif_app1_segment("Canon", "EOS 5D", "thumb");
  std::vector<uint8_t> body = as_bytes(segment.substr(4));
  const std::vector<uint8_t> before = body;
  EXPECT_FALSE(replace_exif_thumbnail(body, k_body_tiff_start,
                                      std::vector<uint8_t>(65538 - segment.size() + 5, 1),
                                      k_app1_body_room));
  EXPECT_FALSE(replace_exif_thumbnail(body, k_body_tiff_start, {}, k_app1_body_room));
  EXPECT_EQ(body, before);
  // One that just fits: the segment's length field reads 65535.
  ASSERT_TRUE(replace_exif_thumbnail(body, k_body_tiff_start,
                                     std::vector<uint8_t>(65537 - segment.size() + 5, 1),
                                     k_app1_body_room));
  EXPECT_EQ(body.size() + 4, 65537u);
  std::vector<uint8_t> none = as_bytes(exif_app1_segment("Canon", "EOS 5D").substr(4));
  const std::vector<uint8_t> kept = none;
  EXPECT_TRUE(exif_thumbnail_bytes(none, k_body_tiff_start).empty());
  EXPECT_FALSE(replace_exif_thumbnail(none, k_body_tiff_start, {1, 2, 3}, k_app1_body_room));
  EXPECT_EQ(none, kept);
}

// The position of the first entry of tag with the given type in an Intel block, or npos.
size_t entry_at(const std::string& block, uint16_t tag, uint16_t type) {
  const char pattern[4] = {char(tag & 0xff), char(tag >> 8), char(type), 0};
  return block.find(std::string(pattern, 4));
}

enum class Edit { orientation, dimensions, thumbnail };

struct Strict_case {
  const char* name;
  void (*breaks)(std::string& block);
  Edit edit;  // what the break must stop
};

void PrintTo(const Strict_case& c, std::ostream* os) { *os << c.name; }

// The block as a camera writes it: Orientation 6, the picture's size, a thumbnail.
std::string camera_block() {
  return exif_app1_segment("Canon", "EOS 5D", "thumbnail", false, 6, 4000, 3000);
}

const Strict_case k_strict[] = {
    // The block ends right before IFD0's link to IFD1.
    {"ifd0_without_its_link", [](std::string& b) { b.resize(size_t(ifd1_link_offset(b))); },
     Edit::orientation},
    {"exif_pointer_of_another_type",
     [](std::string& b) { b[entry_at(b, 0x8769, 4) + 2] = 5; },  // a RATIONAL
     Edit::dimensions},
    {"pixel_sizes_of_two_values",
     [](std::string& b) {
       b[entry_at(b, 0xa002, 3) + 4] = 2;
       b[entry_at(b, 0xa003, 3) + 4] = 2;
     },
     Edit::dimensions},
    {"thumbnail_length_of_two_values", [](std::string& b) { b[entry_at(b, 0x0202, 4) + 4] = 2; },
     Edit::thumbnail},
};

class ExifRewriteStrict : public ::testing::TestWithParam<Strict_case> {};

// An IFD counts only with its link to the next one inside the data, an entry's value only
// as one SHORT or LONG: each row breaks one such thing, and the edit that relies on it then
// leaves the block as it was, while the whole block takes it.
TEST_P(ExifRewriteStrict, EditsOnlyWhatIsWhole) {
  const Strict_case& c = GetParam();
  Exif_rewrite rewrite;
  rewrite.orientation_normal = c.edit == Edit::orientation;
  if (c.edit == Edit::dimensions) rewrite = resized(3000, 4000);
  for (const bool broken : {false, true}) {
    std::string block = camera_block();
    ASSERT_NE(entry_at(block, 0x8769, 4), std::string::npos);
    if (broken) c.breaks(block);
    std::vector<uint8_t> data = as_bytes(block);
    if (c.edit == Edit::thumbnail) {
      EXPECT_EQ(exif_has_thumbnail(data, k_exif_block_tiff_start), !broken);
      EXPECT_EQ(exif_thumbnail_bytes(data, k_exif_block_tiff_start).empty(), broken);
      continue;
    }
    rewrite_exif(data, k_exif_block_tiff_start, rewrite);
    EXPECT_EQ(as_string(data) == block, broken) << (broken ? "broken" : "whole");
  }
}

INSTANTIATE_TEST_SUITE_P(Breaks, ExifRewriteStrict, ::testing::ValuesIn(k_strict),
                         [](const auto& info) { return std::string(info.param.name); });

// A file may put IFD1 inside the bytes it calls its thumbnail: a new thumbnail then goes
// after the data, never over the entries that point at it.
TEST(ReplaceExifThumbnail, KeepsTheEntriesItRewrites) {
  const std::string segment = exif_app1_segment("Canon", "EOS 5D", "thumbnail bytes");
  std::string body = segment.substr(4);
  const uint32_t ifd1 = ifd1_link(segment);
  const size_t offset_entry = entry_at(body, 0x0201, 4), length_entry = entry_at(body, 0x0202, 4);
  ASSERT_NE(length_entry, std::string::npos);
  // The thumbnail from IFD1 on to the end of the body.
  const uint32_t length = uint32_t(body.size() - k_body_tiff_start - ifd1);
  for (int i = 0; i < 4; ++i) {
    body[offset_entry + 8 + size_t(i)] = char(ifd1 >> (8 * i));
    body[length_entry + 8 + size_t(i)] = char(length >> (8 * i));
  }
  std::vector<uint8_t> data = as_bytes(body);
  ASSERT_EQ(exif_thumbnail_bytes(data, k_body_tiff_start).size(), length);
  const std::vector<uint8_t> jpeg = {0xff, 0xd8, 0xff, 0xd9};
  ASSERT_TRUE(replace_exif_thumbnail(data, k_body_tiff_start, jpeg, k_app1_body_room));
  EXPECT_EQ(exif_thumbnail_bytes(data, k_body_tiff_start), jpeg);
  EXPECT_EQ(data.size(), body.size() + body.size() % 2 + jpeg.size());
  EXPECT_EQ(std::string(data.begin(), data.begin() + int64_t(offset_entry)),
            body.substr(0, offset_entry));
}

}  // namespace
