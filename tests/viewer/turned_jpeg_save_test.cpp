#include "viewer/turned_jpeg_save.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "core/hdr_image.h"
#include "core/image_crop.h"
#include "core/image_load.h"
#include "core/image_orient.h"
#include "core/jpeg_markers.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/jpeg_readback.h"
#include "tests/support/temp_dir.h"
#include "tests/support/textured_jpeg.h"
#include "viewer/image_dialog_drv.h"

namespace {

// 4:2:0, so 16 x 16 blocks: 48 x 32 turns every way in its blocks, 40 x 24 only mirrored
// left and right.
std::string write_jpeg_file(const Temp_dir& dir, uint32_t w, uint32_t h) {
  Jpeg_layout layout;
  layout.width = w;
  layout.height = h;
  const std::vector<uint8_t> samples = textured_samples(w, h, 3);
  const std::string path = dir.file("a.jpg");
  EXPECT_TRUE(write_file_bytes(path, jpeg_bytes(layout, samples.data())));
  return path;
}

// Turned and saved, then mirrored and saved: each time the file's blocks are the first
// file's moved as the picture moved, and the image stands for the file written.
TEST(SaveTurnedJpeg, TurnsTheFileInItsBlocksAgainAndAgain) {
  Temp_dir dir;
  const std::string path = write_jpeg_file(dir, 48, 32);
  const Jpeg_coefficients first = jpeg_coefficients(read_file_bytes(path));
  Hdr_image image;
  load_image(image, path, k_type_jpeg);

  rotate_quarter_turns(image, 90);
  ASSERT_TRUE(save_turned_jpeg(image, path, k_type_jpeg, path, k_change_rotated));
  EXPECT_EQ(dequantised(jpeg_coefficients(read_file_bytes(path))), turned_dct(first, 6));
  EXPECT_TRUE(image.file_extras.geometry.is_identity());
  const auto* record = dynamic_cast<const Jpeg_metadata*>(image.file_extras.carried.get());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->width, 32u);

  flip_image(image, 'x');  // after the quarter turn clockwise: the transpose of the first
  ASSERT_TRUE(save_turned_jpeg(image, path, k_type_jpeg, path, k_change_flipped));
  EXPECT_EQ(dequantised(jpeg_coefficients(read_file_bytes(path))), turned_dct(first, 5));
}

struct Refused_case {
  const char* name;
  uint32_t w, h;
  uint32_t changes;
  std::function<void(Hdr_image&, const std::string& path)> edit;
  bool other_file = false;  // saved under another name
};

class SaveTurnedJpegDeclines : public ::testing::TestWithParam<Refused_case> {};

// Whenever the file's blocks turned would not be the picture shown, nothing is written:
// the viewer encodes its picture instead.
TEST_P(SaveTurnedJpegDeclines, WritesNothing) {
  const Refused_case& c = GetParam();
  Temp_dir dir;
  const std::string path = write_jpeg_file(dir, c.w, c.h);
  Hdr_image image;
  load_image(image, path, k_type_jpeg);
  c.edit(image, path);
  const std::string bytes = read_file_bytes(path);
  // Another name holding the same bytes from the same moment: only its name tells it apart.
  const std::string target = c.other_file ? dir.file("b.jpg") : path;
  if (c.other_file) {
    ASSERT_TRUE(write_file_bytes(target, bytes));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
  }
  EXPECT_FALSE(save_turned_jpeg(image, target, k_type_jpeg, path, c.changes));
  EXPECT_EQ(read_file_bytes(path), bytes);
  EXPECT_EQ(read_file_bytes(target), bytes);
}

void turn(Hdr_image& image, const std::string&) { rotate_quarter_turns(image, 90); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveTurnedJpegDeclines,
    ::testing::Values(Refused_case{"calibrated", 48, 32, k_change_rotated | k_change_calibrated,
                                   turn},
                      Refused_case{"cropped", 48, 32, k_change_rotated,
                                   [](Hdr_image& image, const std::string&) {
                                     crop_image(image, Crop_bounds{0, 0, 31, 15});
                                   }},
                      Refused_case{"resampled", 48, 32, k_change_rotated,
                                   [](Hdr_image& image, const std::string&) {
                                     image.file_extras.geometry.resample();
                                   }},
                      Refused_case{"file_replaced_since_read", 48, 32, k_change_rotated,
                                   [](Hdr_image& image, const std::string& path) {
                                     turn(image, path);
                                     write_file_bytes(path, read_file_bytes(path) + "more");
                                   }},
                      Refused_case{"saved_as_another_file", 48, 32, k_change_rotated, turn, true},
                      Refused_case{"partial_blocks_moved", 40, 24, k_change_rotated, turn}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
