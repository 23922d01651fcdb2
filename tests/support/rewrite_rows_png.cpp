// The in-place rewrite table's PNG rows: sample type (8-bit RGB, 16-bit RGB, RGBA), the
// compression family (deflate, always), the colour profile, the XMP packet and the pixel
// density kept or turned, or the refusal.
#include <gtest/gtest.h>
#include <png.h>

#include "core/hdr_image.h"
#include "core/image_load.h"
#include "tests/support/png_carrying.h"
#include "tests/support/png_fixture.h"
#include "tests/support/png_readback.h"
#include "tests/support/rewrite_rows.h"

namespace {

constexpr uint32_t k_w = 12, k_h = 5;

// Every value distinct and without symmetry: a misplaced pixel shows.
std::vector<uint8_t> numbered_rgb(uint32_t w, uint32_t h) {
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 % 251);
  return rgb;
}

// Every value a 16-bit code no 8-bit file holds.
std::vector<uint16_t> numbered_rgb16(uint32_t w, uint32_t h) {
  std::vector<uint16_t> rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint16_t(i * 4099 % 65521 + 1);
  return rgb;
}

// The written file holds the stored samples turned clockwise (the old (x, y) at
// (k_h - 1 - y, x)) or mirrored left to right.
template <typename T>
void expect_samples_moved(const std::string& path, const std::vector<T>& before, bool turned,
                          int bits) {
  const Png_samples_read out = read_png_samples(path);
  ASSERT_EQ(out.colour_type, PNG_COLOR_TYPE_RGB);
  ASSERT_EQ(out.bit_depth, bits);
  ASSERT_EQ(out.width, turned ? k_h : k_w);
  ASSERT_EQ(out.height, turned ? k_w : k_h);
  for (uint32_t y = 0; y < k_h; ++y)
    for (uint32_t x = 0; x < k_w; ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t to = turned ? size_t(x) * k_h + (k_h - 1 - y) : size_t(y) * k_w + k_w - 1 - x;
        ASSERT_EQ(out.samples[to * 3 + c], before[(size_t(y) * k_w + x) * 3 + c]);
      }
}

std::string write_carrying(const Temp_dir& dir) {
  Png_layout layout;
  layout.width = k_w;
  layout.height = k_h;
  add_profile_xmp_and_density(layout);
  const std::vector<uint8_t> rgb = numbered_rgb(k_w, k_h);
  write_png(dir.file("carrying.png"), layout, rgb.data());
  return dir.file("carrying.png");
}

// The profile and the XMP packet byte for byte as libpng reads them; the density turned.
void check_carrying(const std::string& path, bool turned) {
  const Png_known_chunks known = read_png_known(path);
  EXPECT_EQ(known.compression, PNG_COMPRESSION_TYPE_BASE);
  EXPECT_EQ(known.profile_name, "test profile");
  EXPECT_EQ(known.profile, test_icc_profile(false));
  ASSERT_EQ(known.texts.size(), 1u);
  EXPECT_EQ(known.texts[0].first, "XML:com.adobe.xmp");
  EXPECT_EQ(known.texts[0].second, k_test_xmp);
  ASSERT_TRUE(known.density);
  EXPECT_EQ(known.density_unit, PNG_RESOLUTION_METER);
  EXPECT_EQ(known.density_x, turned ? k_test_density_y : k_test_density_x);
  EXPECT_EQ(known.density_y, turned ? k_test_density_x : k_test_density_y);
  expect_samples_moved(path, numbered_rgb(k_w, k_h), turned, 8);
}

}  // namespace

std::vector<Rewrite_row> png_rewrite_rows() {
  Rewrite_row plain;
  plain.name = "png_plain_8bit";
  plain.type = k_type_png;
  plain.write = [](const Temp_dir& dir) {
    Png_layout layout;
    layout.width = k_w;
    layout.height = k_h;
    const std::vector<uint8_t> rgb = numbered_rgb(k_w, k_h);
    write_png(dir.file("plain.png"), layout, rgb.data());
    return dir.file("plain.png");
  };
  plain.check = [](const std::string& path, const std::string&) {
    Hdr_image after;
    load_image(after, path, k_type_png);
    ASSERT_EQ(after.width(), int(k_h));
    ASSERT_EQ(after.height(), int(k_w));
    const std::vector<uint8_t> rgb = numbered_rgb(k_w, k_h);
    // Clockwise: the old (x, y) is now at (4 - y, x).
    for (uint32_t y = 0; y < k_h; ++y)
      for (uint32_t x = 0; x < k_w; ++x)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(after(int(k_h - 1 - y), int(x), 0, c),
                    float(rgb[(size_t(y) * k_w + x) * 3 + c]));
  };

  Rewrite_row turned;
  turned.name = "png_8bit_icc_xmp_phys_quarter_turn";
  turned.type = k_type_png;
  turned.write = write_carrying;
  turned.check = [](const std::string& path, const std::string&) { check_carrying(path, true); };

  Rewrite_row mirrored = turned;
  mirrored.name = "png_8bit_icc_xmp_phys_mirror";
  mirrored.axis = 'x';
  mirrored.check = [](const std::string& path, const std::string&) { check_carrying(path, false); };

  Rewrite_row deep;
  deep.name = "png_16bit_exact";
  deep.type = k_type_png;
  deep.write = [](const Temp_dir& dir) {
    Png_layout layout;
    layout.width = k_w;
    layout.height = k_h;
    layout.bits = 16;
    const std::vector<uint16_t> rgb = numbered_rgb16(k_w, k_h);
    write_png(dir.file("deep.png"), layout, rgb.data());
    return dir.file("deep.png");
  };
  deep.check = [](const std::string& path, const std::string&) {
    expect_samples_moved(path, numbered_rgb16(k_w, k_h), true, 16);
  };

  Rewrite_row clear;
  clear.name = "png_rgba_clear_pixel";
  clear.type = k_type_png;
  clear.write = [](const Temp_dir& dir) {
    Png_layout layout;
    layout.width = k_w;
    layout.height = k_h;
    layout.channels = 4;
    std::vector<uint8_t> rgba(size_t(k_w) * k_h * 4, 255);
    rgba[4 * 7 + 3] = 0;
    write_png(dir.file("clear.png"), layout, rgba.data());
    return dir.file("clear.png");
  };
  clear.refusal = "Writing it back would lose its transparency (alpha channel).";

  return {plain, turned, mirrored, deep, clear};
}
