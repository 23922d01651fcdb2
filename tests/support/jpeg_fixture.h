// Writes baseline JPEG files through libjpeg for reader tests: grey or RGB, with an optional
// APP1 block (an EXIF block built with libexif, for instance).
#pragma once
#include <cstdint>
#include <string>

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
