// The thumbnail a camera embeds in a JPEG file's EXIF data: read with libexif, decoded
// from memory with libjpeg and fitted into the thumbnail box; and the one way a new one is
// made, from a picture or from turned pixels.
#pragma once
#include <libexif/exif-data.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/exif_record.h"
#include "core/thumbnail_pixels.h"

class Hdr_image;

/// The file's EXIF record, null when it is not a regular file or holds no EXIF data.
/// Reads only until the EXIF block is found; never waits on a named pipe.
Exif_record read_exif_record(const std::string& path);

/// Embedded thumbnails larger than this many pixels are refused (cameras store about
/// 160 x 120; a header declaring more is taken as corrupt).
constexpr uint64_t k_max_exif_thumbnail_pixels = 1ull << 22;

/// Decodes JPEG bytes into width*height*3 interleaved R, G, B bytes (grey data repeated
/// into the three channels). False, silently, for corrupt data (any libjpeg warning, such
/// as data cut short, counts), data that does not decode
/// to three channels (CMYK) or more than max_pixels pixels.
bool decode_jpeg_rgb_memory(const uint8_t* bytes, size_t size, std::vector<uint8_t>& rgb,
                            uint32_t& width, uint32_t& height,
                            uint64_t max_pixels = k_max_exif_thumbnail_pixels);

/// New EXIF thumbnails fit this box, as cameras' 160 x 120 do, and are coded at this
/// quality, about what cameras use and what the grid's cached thumbnails have.
constexpr uint32_t k_exif_thumbnail_side = 160;
constexpr int k_exif_thumbnail_quality = 90;

/// Encodes width*height*3 interleaved R, G, B bytes as an EXIF thumbnail: a baseline JPEG
/// of k_exif_thumbnail_quality with no JFIF or other application marker (as a thumbnail
/// inside an EXIF block is kept). Empty on a libjpeg error, for an empty picture or one of
/// more than k_max_exif_thumbnail_pixels.
std::vector<uint8_t> encode_exif_thumbnail(const uint8_t* rgb, uint32_t width, uint32_t height);

/// A new EXIF thumbnail of the picture (three planes of 0..255, truncated to bytes):
/// shrunk into a box of side pixels, never enlarged, each pixel the mean of those it
/// covers, the shorter side rounded down; coded by encode_exif_thumbnail. Empty when it
/// cannot be made.
std::vector<uint8_t> exif_thumbnail_jpeg(const Hdr_image& picture,
                                         uint32_t side = k_exif_thumbnail_side);

/// Decodes the thumbnail embedded in an EXIF record from memory and fits it into the
/// thumbnail box, upright as the record's Orientation says. True when a thumbnail was
/// made; false for a null record, no embedded thumbnail, or one that cannot be decoded.
/// Never throws for bad data.
bool exif_record_thumbnail(const ExifData* exif, Thumbnail_planes& out);

/// Reads the file's EXIF data into exif (null when it has none; an earlier record is
/// released first), then makes its embedded thumbnail as exif_record_thumbnail does.
bool load_exif_thumbnail(const std::string& path, Thumbnail_planes& out, Exif_record& exif);
