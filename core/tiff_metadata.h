// What a TIFF carries beyond its pixels (its text, colour and capture tags, the EXIF and GPS
// directories, resolution, orientation and compression), kept from the one decode so that a
// rewrite over the same file writes it back.
#pragma once
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/source_geometry.h"

/// One tag's value as libtiff holds it (the elements of its field's own storage type), so
/// that it is set again exactly as it was read.
struct Tiff_tag {
  enum class Kind : uint8_t { counted, text, array, scalar };
  uint32_t tag = 0;
  TIFFDataType type = TIFF_NOTYPE;
  Kind kind = Kind::scalar;
  bool anonymous = false;  // a tag libtiff does not know: declared again on writing
  uint32_t count = 0;      // elements (text: bytes with the terminating NUL)
  std::vector<uint8_t> bytes;
};

struct Tiff_metadata : Carried_metadata {
  /// Tags of the first directory written back as they were: text (ImageDescription, Make,
  /// Model, Software, DateTime, Artist, Copyright, HostComputer ...), ICC profile, XMP,
  /// IPTC, Photoshop resources, white point and primaries, and tags libtiff does not know.
  std::vector<Tiff_tag> tags;
  std::vector<Tiff_tag> exif, gps;  // the EXIF and GPS directories' tags
  bool has_exif = false, has_gps = false;
  bool has_resolution = false;
  float x_resolution = 0.f, y_resolution = 0.f;
  uint16_t resolution_unit = RESUNIT_INCH;
  uint16_t orientation = ORIENTATION_TOPLEFT;  // as stored
  bool orientation_applied = false;            // the reader turned the pixels upright
  uint16_t compression = COMPRESSION_NONE;
  uint16_t predictor = PREDICTOR_NONE;
  uint16_t photometric = PHOTOMETRIC_RGB;
  /// A grey file, written back grey while every pixel still is, its samples as read in
  /// grey_photometric (black or white at 0); a colour file is written as RGB.
  bool grey = false;
  uint16_t grey_photometric = PHOTOMETRIC_MINISBLACK;
  /// Tags the writer cannot carry (pointers to other directories, georeferencing that the
  /// pixels' new place would falsify, a directory that could not be read), by number.
  std::vector<uint32_t> not_carried;
};

/// Fills m from the handle's current (first) directory: call it before the handle moves to
/// another directory.
void read_tiff_main_tags(TIFF* tif, Tiff_metadata& m);

/// Reads the EXIF and GPS directories the first directory pointed at (offsets from
/// read_tiff_main_tags); moves the handle to them. A directory that cannot be read counts as
/// not carried.
void read_tiff_side_directories(TIFF* tif, Tiff_metadata& m, uint64_t exif_offset,
                                uint64_t gps_offset);

/// The EXIF and GPS directory offsets of the handle's current directory (0 when absent).
void tiff_side_offsets(TIFF* tif, uint64_t& exif_offset, uint64_t& gps_offset);

/// Writes m's EXIF and GPS directories into a handle opened for writing, before its first
/// image directory, and leaves the handle on a fresh image directory. The EXIF pixel
/// dimensions become width x height. exif_offset and gps_offset receive where they went (0
/// for none). False when libtiff refuses.
bool write_tiff_side_directories(TIFF* tif, const Tiff_metadata& m, uint32_t width, uint32_t height,
                                 uint64_t& exif_offset, uint64_t& gps_offset);

/// Sets m's tags on the image directory being written, after the writer's own: resolution
/// (swapped when geometry turned the picture a quarter), orientation (1 when the reader had
/// turned the pixels upright, else as stored), the text and colour tags, and the side
/// directories' offsets. False when libtiff refuses one.
bool set_tiff_carried_tags(TIFF* tif, const Tiff_metadata& m, const Source_geometry& geometry,
                           uint64_t exif_offset, uint64_t gps_offset);

/// The words for what a rewrite cannot carry, e.g. "its TIFF tags 33550 and 33922"; empty
/// when it carries everything.
std::string tiff_tags_loss(const Tiff_metadata& m);
