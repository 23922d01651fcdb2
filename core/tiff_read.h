// TIFF reading with libtiff: the header probe that classifies a file, and the pixel reader
// for 8-bit, 16-bit, integer and float samples, palette and CMYK, LogLuv and LogL.
#pragma once
#include <cstdint>
#include <string>

#include "core/rgb8_image.h"

class Hdr_image;

/// Opens the file and classifies it from its tags: k_type_tiff_logluv, k_type_tiff_logl,
/// else k_type_tiff8 for a photograph (at most 8 bits per sample, or 16-bit unsigned
/// integers) or k_type_tiff_float for the rest (floating point, signed 16-bit, 32-bit
/// integers: measured values). Throws Read_error.
void read_tiff_header(const std::string& path, uint32_t& width, uint32_t& height, uint32_t& type);

/// Reads the first image of the file into image: sample values (8-bit 0-255, 16-bit unsigned
/// on 0..255 with fractions as a 16-bit PNG's (sixteen_bit_on_byte_range), the other kinds
/// as stored) with 1 channel for grey (alpha dropped) or the first 3; LogLuv converted from
/// XYZ to linear RGB; LogL as one channel of luminance; palette, CMYK, YCbCr and sub-byte
/// kinds through libtiff's colour conversion (its Orientation 2 to 4 turned upright, 5 to 8
/// left as stored, as every other kind's). image.file_extras tells the depth, an alpha
/// sample below full opacity (a palette's too), other extra samples, inks (CMYK), further
/// pages and values the load clamped, and carries the file's tags (Tiff_metadata) for a
/// rewrite over it. Throws Read_error.
void read_tiff(Hdr_image& image, const std::string& path);
/// The same into 8-bit planes for an exposure: the same reading and errors, each value as
/// loaded_value_byte of the one above. A file holding HDR data (floating-point, LogLuv,
/// LogL, signed 16-bit or 32-bit integer samples) is refused with Read_error "Cannot use an
/// HDR TIFF (floating-point, LogLuv or wide integer samples) as an exposure: " + path.
void read_tiff(Rgb8_image& image, const std::string& path);
