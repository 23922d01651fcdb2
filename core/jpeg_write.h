// JPEG output of an 8-bit image through libjpeg with errors that come back as exceptions
// (the image library's JPEG writer lets libjpeg end the process on any error, a full
// disk or an image wider than 65500 pixels among them), and the rewrite of a JPEG file
// over itself that keeps what the file carried.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "core/jpeg_codec.h"
#include "core/jpeg_markers.h"

class Hdr_image;

/// Encodes the image's three planes (values 0..255, truncated to bytes; NaN as 0) into the
/// open file as a JPEG coded as asked (baseline JFIF of the quality for the defaults; grey:
/// the first plane).
/// Throws Write_error "Cannot write jpeg image to file: " + path when libjpeg fails (sampling
/// factors it refuses among the causes); the file is then incomplete.
void write_jpeg_image(const Hdr_image& image, std::FILE* file, const std::string& path,
                      const Jpeg_encoding& coding);
void write_jpeg_image(const Hdr_image& image, std::FILE* file, const std::string& path,
                      int quality);

/// Writes the image over the JPEG file it was read from (path), replacing it whole, with
/// what the file's record kept: its markers in order (rewritten_markers, moved as
/// image.file_extras.geometry says the pixels moved, the EXIF thumbnail made anew from the
/// picture written), its chroma sampling (turned with a quarter turn), progressive if it
/// was, grey if it was and still is; at the quality given.
void write_jpeg_over_source(const Hdr_image& image, const std::string& path,
                            const Jpeg_metadata& record, int quality);
