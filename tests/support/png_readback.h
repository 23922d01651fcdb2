// A PNG file read back for tests that look at what a writer kept: its chunks as they lie
// on disk (a walk over the chunk sequence, every length checked), and its samples as
// stored, through libpng.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Png_file_chunk {
  std::string name;  // four letters
  std::string data;  // without length and CRC
};

/// Every chunk of the file's bytes in order, IHDR to IEND. Throws std::runtime_error when
/// the bytes are no PNG signature followed by whole chunks.
std::vector<Png_file_chunk> png_file_chunks(const std::string& bytes);

/// The names in order, joined by spaces ("IHDR gAMA IDAT IEND").
std::string png_chunk_names(const std::vector<Png_file_chunk>& chunks);

/// The data of the first chunk of that name; "" when there is none.
std::string png_chunk_data(const std::vector<Png_file_chunk>& chunks, const std::string& name);

/// The stored samples of a PNG, through libpng without transformations (palette indices,
/// grey levels of 1, 2 or 4 bits unpacked one a sample, 16-bit samples in host order).
struct Png_samples_read {
  uint32_t width = 0, height = 0;
  int colour_type = -1, bit_depth = 0, channels = 0;
  std::vector<uint16_t> samples;  // row by row, channels per pixel
};
/// Throws std::runtime_error when libpng cannot read the file.
Png_samples_read read_png_samples(const std::string& path);

/// What libpng itself makes of a file's colour profile, texts and density.
struct Png_known_chunks {
  std::string profile_name, profile;                       // iCCP; empty without one
  std::vector<std::pair<std::string, std::string>> texts;  // key, text: tEXt, zTXt, iTXt
  bool density = false;                                    // pHYs
  uint32_t density_x = 0, density_y = 0;
  int density_unit = 0;
  int compression = -1;  // IHDR's compression method (0: deflate)
};
/// Throws std::runtime_error when libpng cannot read the file.
Png_known_chunks read_png_known(const std::string& path);
