// Writes baseline JPEG files through libjpeg for reader tests: grey or RGB, with an optional
// APP1 block (an EXIF block built with libexif, for instance).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// How the scan data is coded: one interleaved Huffman scan (baseline); libjpeg's simple
/// progressive script; sequential Huffman scans of one component each (a colour file has
/// three); one interleaved scan with arithmetic coding; progressive by spectral selection
/// alone (every DC value in one scan, then each component's AC values in a scan of their
/// own, at full precision: no refinement scans).
enum class Jpeg_coding {
  baseline,
  progressive,
  scan_per_component,
  arithmetic,
  spectral_selection
};

/// components: 1 (grey), 3 (RGB) or 4 (CMYK, stored as Adobe YCCK by libjpeg); data: interleaved
/// bytes, row by row. app1 (may be empty) is written as an APP1 marker right after the start of
/// compression. Throws std::runtime_error.
void write_jpeg(const std::string& path, uint32_t width, uint32_t height, int components,
                const uint8_t* data, int quality = 95, const std::string& app1 = {},
                Jpeg_coding coding = Jpeg_coding::baseline);

/// How jpeg_bytes lays a file out.
struct Jpeg_layout {
  uint32_t width = 0, height = 0;
  int components = 3;  // 1 grey, 3 RGB (coded YCbCr), 4 CMYK (coded YCCK)
  int quality = 95;
  int h_samp = 2, v_samp = 2;  // the first component's; the others' are 1 x 1
  bool progressive = false;
  uint8_t density_unit = 0;  // JFIF, for the files that have its marker (grey and colour)
  uint16_t x_density = 1, y_density = 1;
  std::vector<std::pair<int, std::string>> markers;  // code and body, after the JFIF marker
};

/// A JPEG file's bytes from interleaved samples. Throws std::runtime_error.
std::string jpeg_bytes(const Jpeg_layout& layout, const uint8_t* data);
