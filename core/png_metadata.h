// What a PNG file carries besides its pixels, kept from its one decode so that the file
// can be written back over itself with it: its ancillary chunks, byte for byte and where
// they stood, and how its samples were stored.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/source_geometry.h"

class Hdr_image;

/// Where a chunk stands in the file.
enum class Png_place : uint8_t { before_palette, before_data, after_data };

/// One ancillary chunk as the file holds it (the data without length and CRC).
struct Png_chunk {
  std::array<char, 4> name{};
  std::vector<uint8_t> data;
  Png_place place = Png_place::before_data;
};

/// How many ancillary chunks the reader keeps of a file at most: libpng gathers them in an
/// array it grows by one for each chunk, so the time goes with the square of the count (a
/// few thousand cost milliseconds, a file of a million empty chunks would cost hours).
constexpr uint32_t k_png_kept_chunks = 4000;

/// The PNG reader's record. sBIT and bKGD are kept in the form of the pixels as read (a
/// palette entry as its colour, a grey level of 1, 2 or 4 bits on the 8-bit scale, alpha
/// left out), so that they hold for the pixels written back.
struct Png_metadata : Carried_metadata {
  bool grey = false;              // grey samples (with or without alpha) rather than colours
  uint8_t bits = 8;               // 16, or 8 for every shallower depth and for palette files
  std::vector<Png_chunk> chunks;  // in file order
  /// More than k_png_kept_chunks ancillary chunks: those past it were left out.
  bool chunks_left_out = false;
};

/// A chunk's name from its four letters.
Png_chunk png_chunk(const char* name, std::vector<uint8_t> data, Png_place place);

/// The record of a file stored with colour_type (0 grey, 2 RGB, 3 palette, 4 grey and
/// alpha, 6 RGBA) and bit_depth, from its ancillary chunks in file order; palette: the
/// colours of a palette file (R, G, B each). sBIT and bKGD become the form of the pixels
/// as read; one that does not fit the stored layout is left out.
Png_metadata png_metadata_of(std::vector<Png_chunk> chunks, int colour_type, int bit_depth,
                             const std::vector<std::array<uint8_t, 3>>& palette);

/// The pictures of an animated file (its acTL and fcTL chunks) besides the one a reader
/// shows: 0 for a still file.
uint32_t png_frames_besides_first(const Png_metadata& metadata);

/// The chunks to write with picture over the file of metadata, the pixels moved since the
/// read as geometry says and written as grey samples (grey) or RGB. Byte for byte where
/// they do not describe the pixels' place: pHYs and sCAL swap their axes on a quarter
/// turn; eXIf gets Orientation 1 when the pixels were turned or mirrored, its pixel
/// dimensions as written, and its thumbnail remade from picture when the pixels moved;
/// tIME becomes now (it is the time of the last change). sBIT and bKGD follow the samples
/// written. Left out, as the format requires of an editor that rewrites the pixels:
/// chunks marked unsafe to copy that are not understood here (hIST, the animation's,
/// private ones), and a grey file's ICC profile when the pixels are written in colour.
std::vector<Png_chunk> png_chunks_for_rewrite(const Png_metadata& metadata,
                                              const Source_geometry& geometry,
                                              const Hdr_image& picture, bool grey);
