// Bringing EXIF data up to date with a picture written anew: the Orientation, the picture's
// size and the embedded thumbnail, edited where they stand so that every other byte stays.
// Works on the TIFF structure itself ("II*\0" or "MM\0*" and what follows), as a PNG eXIf
// chunk holds it and as a JPEG APP1 marker holds it after "Exif\0\0": the one place either
// format walks EXIF directories.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

/// Where a thumbnail put in by rewrite_exif or replace_exif_thumbnail may go.
struct Exif_room {
  /// The most bytes the whole data (what lies before tiff_start too) may hold afterwards.
  /// TIFF offsets are 32-bit, so the TIFF structure never passes 4 GB either.
  uint64_t max_size = UINT64_MAX;
  /// True: over the old thumbnail when that ends the data. Otherwise, and always when
  /// false, after the data's last byte at an even offset (TIFF keeps values on word
  /// boundaries), the old thumbnail's bytes then left behind, unreferenced.
  bool over_old = false;
};

/// A JPEG APP1 marker's body ("Exif\0\0", then the TIFF structure, at tiff_start 6): at
/// most 65533 bytes (its segment's length field counts itself too), so the old
/// thumbnail's room at the end is used again.
constexpr Exif_room k_app1_body_room = {0xffff - 2, true};

/// What changes; everything else in the data stays byte for byte.
struct Exif_rewrite {
  /// IFD0's Orientation entries become one SHORT of 1: the pixels are written as shown.
  bool orientation_normal = false;
  /// Non-zero: the EXIF IFD's PixelXDimension and PixelYDimension, where present as one
  /// SHORT or LONG each, become these (as a LONG where a SHORT cannot hold them).
  uint32_t width = 0, height = 0;
  /// Non-null: IFD1's JPEG thumbnail becomes these bytes, placed as room allows. When it
  /// cannot (no JPEG thumbnail there to replace, an uncompressed one, these bytes empty,
  /// no room) IFD0's link to IFD1 is cut instead, so that no stale thumbnail shows the
  /// picture as it was. Null: IFD1 stays as it is.
  const std::vector<uint8_t>* thumbnail = nullptr;
  Exif_room room;
};

/// Applies the rewrite to the TIFF structure that starts at tiff_start in data. Data
/// without a valid TIFF header ("II" or "MM", then 42) is left as it is, and so is every
/// entry, IFD or thumbnail whose place or size lies outside the data: an IFD counts only
/// when its entries and its link to the next IFD lie inside, an entry's value only when
/// it is one SHORT or LONG. Never reads or writes outside data; the data grows only by a
/// new thumbnail.
void rewrite_exif(std::vector<uint8_t>& data, size_t tiff_start, const Exif_rewrite& rewrite);

/// IFD1's JPEG thumbnail (JPEGInterchangeFormat 0x0201 and its length 0x0202, one SHORT or
/// LONG each), when both entries are there and the bytes lie inside the data; empty
/// otherwise.
std::vector<uint8_t> exif_thumbnail_bytes(const std::vector<uint8_t>& data, size_t tiff_start);

/// True when exif_thumbnail_bytes would find a thumbnail.
bool exif_has_thumbnail(const std::vector<uint8_t>& data, size_t tiff_start);

/// Puts jpeg in place of the thumbnail exif_thumbnail_bytes finds, as room says; the two
/// entries become LONGs giving the new offset and length. False, with the data unchanged,
/// when there is no such thumbnail, jpeg is empty, or the data would pass room.max_size.
bool replace_exif_thumbnail(std::vector<uint8_t>& data, size_t tiff_start,
                            const std::vector<uint8_t>& jpeg, const Exif_room& room);

/// Sets the link from IFD0 to IFD1 (the embedded thumbnail) to 0. Data without a valid TIFF
/// header or whose IFD0 lies outside it is left unchanged.
void cut_ifd_link(std::vector<uint8_t>& data, size_t tiff_start);
