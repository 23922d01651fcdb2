// TIFF writers on libtiff: 8-bit RGB, 32-bit float RGB and LogLuv, in the layout the image
// library's writer gives (its own writer leaks a strip and the handle on a failed write,
// and would reset the photometric and compression tags that LogLuv needs).
#pragma once
#include <tiffio.h>

#include <functional>
#include <string>

class Hdr_image;
struct Write_source;

/// Type 5: every value truncated to a byte (NaN as 0), 8 bits, 3 samples, contiguous,
/// photometric RGB, uncompressed, orientation 1, Software "CImg", the byte range in the
/// sample-value tags. An image read from a 16-bit TIFF (values on 0..255, as
/// sixteen_bit_on_byte_range holds them) is written as 16-bit integers instead, each value
/// times 257 rounded, without range tags.
/// Written over the file it was read from (source.in_place), the file keeps what it was:
/// its integer sample type (8-bit signed or unsigned, 16-bit unsigned), grey when every
/// pixel still is, its lossless compression (none, LZW, Deflate, PackBits, LZMA, ZSTD; any
/// other becomes Deflate) with its predictor, and the tags its reader carried
/// (Tiff_metadata), the resolutions swapped on a quarter turn.
/// The old file is replaced only whole. Throws Write_error "Cannot open image file for
/// writing: " + path when the file cannot be created and "Cannot write tiff data to file: "
/// + path when writing fails.
void write_tiff8(const Hdr_image& image, const std::string& path, const Write_source& source);

/// Type 6: uncompressed 32-bit float samples, 3 per pixel, photometric RGB, otherwise as
/// write_tiff8 (the value range without NaN in the sample-value tags). In place, a file of
/// integer samples (16-bit signed, 32-bit) is written back in its own integer type, each
/// value rounded; one of half floats as half floats (no larger than the largest half), other
/// floating-point ones as 32-bit floats; the rest as write_tiff8 in place.
void write_tiff_float_rgb(const Hdr_image& image, const std::string& path,
                          const Write_source& source);

/// Type 7: SGILOG-compressed LogLuv from float XYZ; the image keeps its RGB values. In
/// place, the tags its reader carried are written back as write_tiff8 does.
/// Throws Write_error "Cannot open image file for writing: " + path when the file cannot
/// be created, and the image library's exception when a strip cannot be written.
void write_tiff_logluv(const Hdr_image& image, const std::string& path, const Write_source& source);

/// Writes every slice of the image as 32-bit float strips (samples interleaved per pixel)
/// into the open handle, one directory per slice, leaving compression, photometric,
/// planar configuration and data format as the caller set them; closes the handle. A null
/// handle opens path itself. more_tags, when given, sets further tags on each slice's
/// directory before its strips (false: the write fails). Throws the image library's
/// exceptions.
void write_tiff_float(const Hdr_image& image, TIFF* handle, const std::string& path,
                      const std::function<bool(TIFF*)>& more_tags = nullptr);
