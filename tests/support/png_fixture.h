// Writes PNG files through libpng for reader tests: grey, grey+alpha, RGB, RGBA, palette;
// 1, 2, 4, 8 or 16 bits per sample; plain or Adam7-interlaced; with a transparency chunk.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct png_struct_def;
struct png_info_def;
/// Sets chunks on libpng's write structures (png_set_iCCP, png_set_text, ...). Runs where
/// libpng may jump out of it on an error: it must own nothing that needs destroying.
using Png_chunk_setter = std::function<void(png_struct_def*, png_info_def*)>;

struct Png_layout {
  uint32_t width = 0, height = 0;
  int channels = 3;              // 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA (ignored for palette)
  int bits = 8;                  // 8 or 16; 1, 2, 4 or 8 for grey and palette
  std::vector<uint8_t> palette;  // non-empty: palette image with these R,G,B triples
  bool interlaced = false;       // Adam7 interlacing
  /// A transparency chunk: for palette images the alpha of the first entries; for grey
  /// and RGB images one colour (a grey level, or R, G, B) that stands for clear.
  std::vector<uint16_t> transparency = {};
  /// Chunks set before the header is written (they stand before the image data, or after
  /// it where a setter gives png_set_unknown_chunks that place), and after the rows (libpng
  /// writes text and time set there after the image data).
  Png_chunk_setter before_data = nullptr;
  Png_chunk_setter after_data = nullptr;
};

/// data: interleaved samples, uint8_t for 8 bits or less per sample (one index per byte for
/// palette images), uint16_t in host order for 16 bits. Throws std::runtime_error.
void write_png(const std::string& path, const Png_layout& layout, const void* data);
