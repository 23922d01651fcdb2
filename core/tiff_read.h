// TIFF reading with libtiff: the header probe that classifies a file, and the pixel reader
// for 8-bit, 16-bit, integer and float samples, palette and CMYK, LogLuv and LogL.
#pragma once
#include <cstdint>
#include <string>

#include "core/rgb8_image.h"

class Hdr_image;

/// Opens the file and classifies it from its tags: k_type_tiff_logluv, k_type_tiff_logl,
/// else k_type_tiff8 (at most 8 bits per sample) or k_type_tiff_float. Throws Read_error.
void read_tiff_header(const std::string& path, uint32_t& width, uint32_t& height, uint32_t& type);

/// Reads the first image of the file into image: raw sample values (8-bit 0-255, 16-bit
/// 0-65535, float as stored) with 1 channel for grey (alpha dropped) or the first 3; LogLuv
/// converted from XYZ to linear RGB; LogL as one channel of luminance. image.file_extras
/// tells the depth, an alpha sample below full opacity, other extra samples, inks (CMYK),
/// further pages and values the load clamped. Throws Read_error.
void read_tiff(Hdr_image& image, const std::string& path);
/// The same into 8-bit planes: the same reading and errors, each value as loaded_value_byte
/// of the one above (8-bit samples as they are), except 16-bit integer samples, which are
/// scaled onto 0..255 as a 16-bit PNG's (sixteen_bit_on_byte_range).
void read_tiff(Rgb8_image& image, const std::string& path);
