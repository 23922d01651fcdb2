#include "core/jpeg_transform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/image_errors.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/jpeg_readback.h"
#include "tests/support/read_only_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/textured_jpeg.h"

namespace {

std::string textured(uint32_t w, uint32_t h, int h_samp, int v_samp, int components = 3) {
  Jpeg_layout layout;
  layout.width = w;
  layout.height = h;
  layout.components = components;
  layout.h_samp = h_samp;
  layout.v_samp = v_samp;
  const std::vector<uint8_t> samples = textured_samples(w, h, components);
  return jpeg_bytes(layout, samples.data());
}

std::string transformed(const std::string& jpeg, uint32_t turn, bool progressive = false) {
  const std::vector<uint8_t> out =
      transform_jpeg(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), turn, progressive);
  return std::string(out.begin(), out.end());
}

class TransformJpeg : public ::testing::TestWithParam<uint32_t> {};

// Each EXIF code moves every block as the code shows the stored picture: the coefficients
// are those of the reference transform, for colour at 4:2:0 and for inks.
TEST_P(TransformJpeg, EveryCodeMovesTheBlocksAsItShowsThePicture) {
  const uint32_t turn = GetParam();
  for (const std::string& source : {textured(48, 32, 2, 2), textured(32, 24, 1, 1, 4)}) {
    const std::string out = transformed(source, turn);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(dequantised(jpeg_coefficients(out)), turned_dct(jpeg_coefficients(source), turn));
    EXPECT_FALSE(jpeg_facts(out).progressive);
  }
  EXPECT_TRUE(jpeg_facts(transformed(textured(48, 32, 2, 2), turn, true)).progressive);
}

// 4:2:2 blocks are 16 x 8 pixels: at 40 x 20 partial ones lie on the right and the
// bottom, and only the turns that leave them there (none, and the transpose) are perfect.
TEST_P(TransformJpeg, ImperfectTurnGivesNothing) {
  const uint32_t turn = GetParam();
  const std::string out = transformed(textured(40, 20, 2, 1), turn);
  EXPECT_EQ(out.empty(), turn != 1 && turn != 5);
}

INSTANTIATE_TEST_SUITE_P(Codes, TransformJpeg, ::testing::Range(1u, 9u));

TEST(TransformJpeg, OtherCodesAndNoDataGiveNothing) {
  const std::string source = textured(16, 16, 2, 2);
  EXPECT_TRUE(transformed(source, 0).empty());
  EXPECT_TRUE(transformed(source, 9).empty());
  EXPECT_TRUE(transform_jpeg(nullptr, 0, 6, false).empty());
}

struct Untouched_case {
  const char* name;
  std::string (*bytes)();
};

std::string whole() { return textured(48, 32, 2, 2); }

// A file that cannot be turned in its blocks is left as it is: the caller decodes it, and
// the load refuses damaged data as it always does.
class TurnJpegFile : public ::testing::TestWithParam<Untouched_case> {};

TEST_P(TurnJpegFile, LeavesAFileItCannotTurn) {
  Temp_dir dir;
  const std::string path = dir.file("a.jpg");
  const std::string bytes = GetParam().bytes();
  ASSERT_TRUE(write_file_bytes(path, bytes));
  EXPECT_FALSE(turn_jpeg_file(path, 6));
  EXPECT_EQ(read_file_bytes(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TurnJpegFile,
    ::testing::Values(
        Untouched_case{"not_a_jpeg", [] { return std::string("\x89PNG\r\n\x1a\n and more", 18); }},
        Untouched_case{"header_only", [] { return whole().substr(0, whole().find("\xff\xda")); }},
        Untouched_case{"cut_in_its_scan", [] { return cut_in_scan(whole()); }},
        // libjpeg warns of a corrupt byte but decodes on: damage all the same.
        Untouched_case{"stray_marker_in_its_scan",
                       [] {
                         std::string b = whole();
                         b[b.size() - 40] = char(0xff);
                         b[b.size() - 39] = char(0xd3);
                         return b;
                       }},
        Untouched_case{"without_its_end_marker",
                       [] { return whole().substr(0, whole().size() - 2); }},
        Untouched_case{"partial_blocks_that_would_move", [] { return textured(40, 20, 2, 1); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TurnJpegFile, MissingFileIsNotTurned) {
  Temp_dir dir;
  EXPECT_FALSE(turn_jpeg_file(dir.file("gone.jpg"), 6));
  EXPECT_FALSE(turn_jpeg_file(dir.path(), 6));
}

TEST(TurnJpegFile, FailedWriteThrowsAndKeepsTheFile) {
  Temp_dir dir;
  const std::string folder = dir.file("ro/");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string bytes = whole();
  ASSERT_TRUE(write_file_bytes(folder + "a.jpg", bytes));
  ASSERT_EQ(chmod((folder + "a.jpg").c_str(), 0644), 0);
  {
    Read_only_dir ro(folder);
    if (!ro.active()) GTEST_SKIP() << "cannot make a folder read-only here";
    EXPECT_THROW(turn_jpeg_file(folder + "a.jpg", 6), Write_error);
  }
  EXPECT_EQ(read_file_bytes(folder + "a.jpg"), bytes);
}

TEST(TurnedThumbnail, UnturnedOrUndecodable) {
  const std::string jpeg = textured(20, 12, 2, 2);
  const std::vector<uint8_t> bytes(jpeg.begin(), jpeg.end());
  EXPECT_EQ(turned_thumbnail(bytes, 1), bytes);
  EXPECT_TRUE(turned_thumbnail({'n', 'o', 'n', 'e'}, 6).empty());
  const std::vector<uint8_t> turned = turned_thumbnail(bytes, 6);
  const Jpeg_facts facts = jpeg_facts(std::string(turned.begin(), turned.end()));
  EXPECT_EQ(facts.width, 12u);
  EXPECT_EQ(facts.height, 20u);
  EXPECT_TRUE(facts.markers.empty()) << "no JFIF marker inside an EXIF block";
}

}  // namespace
