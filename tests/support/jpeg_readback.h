// Reading JPEG files back in tests with libjpeg alone: their markers, coding and DCT
// coefficients, and a reference for the coefficients of a turned or mirrored file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

/// One APPn or COM marker as libjpeg saw it.
struct Marker_bytes {
  int code;          // 0xE0 + n, or 0xFE
  std::string data;  // the body
  bool operator==(const Marker_bytes& o) const { return code == o.code && data == o.data; }
};

/// What a JPEG's header says.
struct Jpeg_facts {
  uint32_t width = 0, height = 0;
  int components = 0;
  std::vector<int> h_samp, v_samp;  // per component
  bool progressive = false;
  bool adobe = false;                 // an Adobe APP14 marker (libjpeg reads it, saved or not)
  std::vector<Marker_bytes> markers;  // every APPn and COM before the first scan, in order
};

/// Throws std::runtime_error when libjpeg cannot read the header.
Jpeg_facts jpeg_facts(const std::string& bytes);

/// A JPEG decoded as stored (no EXIF turn): grey one sample a pixel, colour R, G, B, inks
/// C, M, Y, K.
struct Jpeg_pixels {
  uint32_t width = 0, height = 0;
  int channels = 0;
  std::vector<uint8_t> data;  // interleaved, row by row
};

/// Throws std::runtime_error when libjpeg cannot decode them or warns.
Jpeg_pixels jpeg_pixels(const std::string& bytes);

/// The pixels turned as the EXIF Orientation code turn shows them, by hand.
Jpeg_pixels turned_pixels(const Jpeg_pixels& stored, uint32_t turn);

/// A file's quantised DCT coefficients, each component's blocks row by row (64 values a
/// block, in natural order: row of frequencies, then column), and the quantisation
/// table each component uses (natural order).
struct Jpeg_coefficients {
  struct Component {
    uint32_t blocks_w = 0, blocks_h = 0;
    std::vector<int16_t> coef;
    std::vector<uint16_t> quant;  // 64
  };
  std::vector<Component> components;
};

/// Throws std::runtime_error when libjpeg cannot read them or warns.
Jpeg_coefficients jpeg_coefficients(const std::string& bytes);

/// The dequantised coefficients (coefficient times its table entry) that the file turned as
/// the EXIF Orientation code turn shows its stored picture must hold, from those of the
/// stored file: block (x, y) of the result is a block of the source moved with the picture,
/// a quarter turn transposes each block's frequencies, and a mirror negates the odd
/// frequencies across it. For sizes whose blocks all move (the perfect transforms).
std::vector<std::vector<int32_t>> turned_dct(const Jpeg_coefficients& source, uint32_t turn);

/// The dequantised coefficients of a file as it is.
std::vector<std::vector<int32_t>> dequantised(const Jpeg_coefficients& file);
