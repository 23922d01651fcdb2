// What a JPEG file carries beside its picture, kept from the one decode (its application
// and comment markers, how its colours are sampled, whether it is progressive), and those
// markers as a rewrite of the file writes them back: byte for byte, but where they
// describe the picture's geometry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/source_geometry.h"

struct jpeg_decompress_struct;

/// One marker segment: its code and its body, without the marker and length bytes (at
/// most 65533 bytes).
struct Jpeg_marker {
  uint8_t code = 0;  // 0xE0 + n for APPn, 0xFE for COM
  std::vector<uint8_t> data;
};

/// A component's sampling factors, as stored.
struct Jpeg_sampling {
  uint8_t h = 1, v = 1;
};

/// The JPEG reader's record (image.file_extras.carried).
struct Jpeg_metadata : Carried_metadata {
  /// Every APPn and COM marker before the first scan, in file order, but Adobe's APP14:
  /// that one tells how the colours are coded, and each encoder writes its own.
  std::vector<Jpeg_marker> markers;
  std::vector<Jpeg_sampling> sampling;  // per component: 1 grey, 3 colour, 4 inks
  bool progressive = false;
  uint32_t orientation = 1;        // the EXIF Orientation the load turned the stored picture by
  uint32_t width = 0, height = 0;  // the stored picture's size
  /// The file as read (file_stamp), to tell whether it is still that file; -1 unknown.
  int64_t file_size = -1, file_changed_ns = -1;
};

/// Asks libjpeg to keep every APPn and COM marker, whole, of a decompressor not yet past
/// jpeg_read_header.
void keep_jpeg_markers(jpeg_decompress_struct& cinfo);

/// After jpeg_read_header with keep_jpeg_markers: the file's record. Never calls back into
/// libjpeg; throws only what allocation throws.
std::shared_ptr<Jpeg_metadata> jpeg_metadata(const jpeg_decompress_struct& cinfo);

/// A JPEG thumbnail for the written picture, given the old one's bytes; empty when none can
/// be made.
using Thumbnail_maker = std::function<std::vector<uint8_t>(const std::vector<uint8_t>& old)>;

/// How a rewrite moved the stored picture.
struct Marker_rewrite {
  uint32_t turn = 1;  // the EXIF Orientation code that shows the stored picture as written
  uint32_t width = 0, height = 0;  // the written picture's size
  /// The written picture is the whole stored one, turned or mirrored at most (no crop, no
  /// resize): a thumbnail of the stored one still shows it once turned the same way.
  bool whole = true;
  Thumbnail_maker exif_thumbnail;  // the EXIF (and JFIF extension) JPEG thumbnail's
};

/// The markers as a rewrite writes them, in the same order. Those that describe geometry
/// change: the EXIF block (the first APP1 "Exif\0\0") gets Orientation 1, its
/// PixelXDimension and PixelYDimension the written size, and the thumbnail the maker makes
/// from the old one (none: the link to it is cut); XMP's tiff:Orientation becomes 1 and
/// its exif:PixelXDimension and exif:PixelYDimension the written size (extended XMP, split
/// over markers under a checksum, stays as it is); the JFIF densities swap with a quarter
/// turn, and its thumbnail and the JFIF extension's turn with the picture (when not whole,
/// JFIF's is left out and the extension marker with it). Every other byte of every marker
/// stays.
std::vector<Jpeg_marker> rewritten_markers(const std::vector<Jpeg_marker>& markers,
                                           const Marker_rewrite& how);

/// A JPEG made of the start-of-image marker, the markers, and every segment of stream (a
/// whole JPEG file's bytes) from its first table on, but its own APPn and COM markers
/// (Adobe's APP14 stays: it tells how the colours are coded). Empty when stream is no
/// JPEG or its segments before the first scan run past its end.
std::vector<uint8_t> jpeg_with_markers(const uint8_t* stream, size_t size,
                                       const std::vector<Jpeg_marker>& markers);
