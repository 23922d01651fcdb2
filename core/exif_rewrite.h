// Bringing EXIF data up to date with a picture written anew: the Orientation, the picture's
// size and the embedded thumbnail, edited where they stand so that every other byte stays.
// Works on the TIFF structure itself ("II*\0" or "MM\0*" and what follows), as a PNG eXIf
// chunk holds it and as a JPEG APP1 segment holds it after "Exif\0\0".
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class Hdr_image;

/// What changes; everything else in the data stays byte for byte.
struct Exif_rewrite {
  /// IFD0's Orientation entries become one SHORT of 1: the pixels are written as shown.
  bool orientation_normal = false;
  /// Non-zero: the EXIF IFD's PixelXDimension and PixelYDimension, where present, become
  /// these (as a LONG where a SHORT cannot hold them).
  uint32_t width = 0, height = 0;
  /// Non-null: IFD1's JPEG thumbnail, where present, becomes these bytes, appended after
  /// the data (the old thumbnail's bytes stay behind, unreferenced).
  const std::vector<uint8_t>* thumbnail = nullptr;
};

/// Applies the rewrite to the TIFF structure that starts at tiff_start in data. Data
/// without a valid TIFF header ("II" or "MM", then 42) is left as it is, and so is every
/// entry, IFD or thumbnail whose place or size lies outside the data. Never reads or writes
/// outside data; the data grows only by an appended thumbnail.
void rewrite_exif(std::vector<uint8_t>& data, size_t tiff_start, const Exif_rewrite& rewrite);

/// True when IFD1 points at an embedded JPEG thumbnail that lies inside the data.
bool exif_has_thumbnail(const std::vector<uint8_t>& data, size_t tiff_start);

/// A baseline JPEG of the picture (an 8-bit image: three planes of 0..255) fitted into
/// a box of side pixels, for an EXIF thumbnail. Throws std::exception when it cannot be
/// made (an empty picture, no memory).
std::vector<uint8_t> exif_thumbnail_jpeg(const Hdr_image& picture, uint32_t side = 160);
