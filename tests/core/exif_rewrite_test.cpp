// EXIF data brought up to date with a picture written anew, read back with libexif: the
// Orientation becomes 1, the pixel dimensions the picture's, the thumbnail a new one, in
// either byte order, and nothing else changes; broken data is never read or written
// outside its bounds.
#include "core/exif_rewrite.h"

#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <string>
#include <vector>

#include "core/exif_record.h"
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

}  // namespace
