// The thumbnail cache's JPEG files: read back as RGB bytes, written at quality 90.
#pragma once
#include <cstdint>
#include <string>

#include "core/jpeg_codec.h"

/// Decodes a JPEG into width*height*3 interleaved R, G, B bytes (channels is set to 3).
/// Returns null, silently, when the file is missing or corrupt (any libjpeg warning, such
/// as data cut short, counts as corrupt), or does not decode to three components (CMYK,
/// for one).
Rgb_bytes read_jpeg_rgb(const std::string& path, uint32_t& width, uint32_t& height,
                        uint32_t& channels);

/// Writes width*height*3 interleaved RGB bytes as a baseline JPEG of quality 90 through a
/// temporary file beside path. Throws Write_error "Cannot write jpeg image to file: " +
/// path when the file cannot be created; a libjpeg error (an empty image, for one) leaves
/// no file behind and is otherwise silent.
void write_jpeg(const std::string& path, const unsigned char* rgb, uint32_t width, uint32_t height);
