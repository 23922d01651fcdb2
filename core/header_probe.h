// Image size from the file header alone, one probe per format, for the thumbnail tiles.
// (The TIFF probe, which also classifies the file, is read_tiff_header.)
#pragma once
#include <cstdint>
#include <string>

#include "core/exif_record.h"

/// The picture's size as shown, its EXIF Orientation applied (a file turned a quarter
/// gives its stored height as width). Throws Read_error "Cannot read jpeg header from
/// file: " + path.
void read_jpeg_header(const std::string& path, uint32_t& width, uint32_t& height);
/// read_jpeg_header, also handing over the EXIF record it read for the Orientation (null
/// when the file has none), so that a JPEG tile parses its EXIF data once.
void read_jpeg_header_with_exif(const std::string& path, uint32_t& width, uint32_t& height,
                                Exif_record& exif);

/// Size of the data window. Throws Read_error "Cannot read openexr header from file: ", or
/// for a file of deep data path + " holds deep data, which this program does not read.".
void read_exr_header(const std::string& path, uint32_t& width, uint32_t& height);

/// Throws Read_error "Cannot read PNG header from file: ", "Cannot read the PNG
/// signature from file: ", "Incorrect PNG signature: " or "Failed to read PNG file: ",
/// each followed by the path.
void read_png_header(const std::string& path, uint32_t& width, uint32_t& height);

/// Throws Read_error "Cannot read rgbe header from file: " + path.
void read_rgbe_header(const std::string& path, uint32_t& width, uint32_t& height);
