#include "core/source_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/hdr_image.h"
#include "core/image_crop.h"
#include "core/image_orient.h"

namespace {

// Each pixel holds its own position in the picture as read: red x, green y.
Hdr_image positions(int w, int h) {
  Hdr_image img(w, h, 1, 3, 0.f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      img(x, y, 0, 0) = float(x);
      img(x, y, 0, 1) = float(y);
    }
  img.file_extras.geometry.reset(w, h);
  return img;
}

// The geometry leads every present pixel back to where it was read.
void expect_mapping_holds(const Hdr_image& img) {
  const Source_geometry& g = img.file_extras.geometry;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      ASSERT_EQ(img(x, y, 0, 0), float(g.m[0] * x + g.m[1] * y + g.t[0])) << x << "," << y;
      ASSERT_EQ(img(x, y, 0, 1), float(g.m[2] * x + g.m[3] * y + g.t[1])) << x << "," << y;
    }
}

TEST(SourceGeometry, FollowsRandomTurnsMirrorsAndCrops) {
  std::mt19937 random(7);
  for (int run = 0; run < 40; ++run) {
    Hdr_image img = positions(9, 6);
    for (int step = 0; step < 6; ++step) {
      switch (random() % 4) {
        case 0:
          rotate_quarter_turns(img, 90 * (int(random() % 7) - 3));
          break;
        case 1:
          flip_image(img, random() % 2 ? 'x' : 'y');
          break;
        case 2:
          if (img.width() > 2 && img.height() > 2) {
            const int x0 = int(random() % 2), y0 = int(random() % 2);
            crop_image(img, Crop_bounds{x0, y0, img.width() - 1, img.height() - 1 - y0});
          }
          break;
        default:
          break;
      }
      expect_mapping_holds(img);
    }
    EXPECT_FALSE(img.file_extras.geometry.resampled);
  }
}

// Turns and mirrors alone: the picture as read, shown under the code orientation() gives,
// is the present picture. That is the code an EXIF Orientation tag would carry.
TEST(SourceGeometry, OrientationIsTheCodeThatShowsTheReadPictureAsItIsNow) {
  const std::vector<std::vector<int>> steps = {
      {}, {'x'}, {180}, {'y'}, {90, 'x'}, {90}, {90, 'y'}, {-90}, {'x', 'y', 270, 'x', 90}};
  const std::vector<uint32_t> codes = {1, 2, 3, 4, 5, 6, 7, 8, 2};
  for (size_t i = 0; i < steps.size(); ++i) {
    const Hdr_image read = positions(5, 3);
    Hdr_image img = read;
    for (int s : steps[i]) {
      if (s == 'x' || s == 'y')
        flip_image(img, char(s));
      else
        rotate_quarter_turns(img, s);
    }
    const Source_geometry& g = img.file_extras.geometry;
    EXPECT_EQ(g.orientation(), codes[i]) << "row " << i;
    EXPECT_EQ(g.swaps_sides(), codes[i] >= 5) << "row " << i;
    EXPECT_EQ(g.is_identity(), codes[i] == 1) << "row " << i;
    Hdr_image shown(img.width(), img.height(), 1, 3, 0.f);
    orient_planar(read.data(), shown.data(), 5, 3, 3, g.orientation());
    for (uint64_t k = 0; k < shown.size(); ++k) ASSERT_EQ(shown[k], img[k]) << "row " << i;
  }
}

TEST(SourceGeometry, ResizeMarksTheMappingAndAReadStartsOver) {
  Source_geometry g;
  g.reset(40, 30);
  g.turn(90, 40, 30);
  g.crop(2, 3);
  g.resample();
  EXPECT_TRUE(g.resampled);
  EXPECT_FALSE(g.is_identity());
  EXPECT_EQ(g.orientation(), 6u);
  g.reset(12, 8);
  EXPECT_TRUE(g.is_identity());
  EXPECT_EQ(g.read_width, 12u);
  EXPECT_EQ(g.read_height, 8u);
}

// A stored picture shown by one code, and that picture shown by another, is the stored
// picture shown by their composition: for every pair of the 64, pixel for pixel.
TEST(SourceGeometry, ComposedOrientationShowsWhatTwoStepsShow) {
  constexpr uint32_t w = 5, h = 3;
  std::vector<uint8_t> stored(w * h);
  for (uint32_t i = 0; i < w * h; ++i) stored[i] = uint8_t(i);
  for (uint32_t first = 1; first <= 8; ++first)
    for (uint32_t then = 1; then <= 8; ++then) {
      std::vector<uint8_t> once(w * h), twice(w * h), direct(w * h);
      orient_interleaved(stored.data(), once.data(), w, h, 1, first);
      const bool swapped = first >= 5;
      orient_interleaved(once.data(), twice.data(), swapped ? h : w, swapped ? w : h, 1, then);
      const uint32_t code = compose_orientations(first, then);
      orient_interleaved(stored.data(), direct.data(), w, h, 1, code);
      EXPECT_EQ(direct, twice) << first << " then " << then << " gave " << code;
    }
  EXPECT_EQ(compose_orientations(0, 6), 6u);
  EXPECT_EQ(compose_orientations(6, 9), 6u);
}

}  // namespace
