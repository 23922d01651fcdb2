// The in-place rewrite table's PNG rows.
#include "tests/support/rewrite_rows.h"

#include <gtest/gtest.h>

#include "core/hdr_image.h"
#include "core/image_load.h"
#include "tests/support/png_fixture.h"

namespace {

// Every value distinct and without symmetry: a misplaced pixel shows.
std::vector<uint8_t> numbered_rgb(uint32_t w, uint32_t h) {
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 % 251);
  return rgb;
}

}  // namespace

std::vector<Rewrite_row> png_rewrite_rows() {
  Rewrite_row plain;
  plain.name = "png_plain_8bit";
  plain.type = k_type_png;
  plain.write = [](const Temp_dir& dir) {
    Png_layout layout;
    layout.width = 12;
    layout.height = 5;
    const std::vector<uint8_t> rgb = numbered_rgb(12, 5);
    write_png(dir.file("plain.png"), layout, rgb.data());
    return dir.file("plain.png");
  };
  plain.check = [](const std::string& path, const std::string&) {
    Hdr_image after;
    load_image(after, path, k_type_png);
    ASSERT_EQ(after.width(), 5);
    ASSERT_EQ(after.height(), 12);
    const std::vector<uint8_t> rgb = numbered_rgb(12, 5);
    // Clockwise: the old (x, y) is now at (4 - y, x).
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 12; ++x)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(after(4 - y, x, 0, c), float(rgb[(size_t(y) * 12 + x) * 3 + c]));
  };
  return {plain};
}
