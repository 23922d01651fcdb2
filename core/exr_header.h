// An OpenEXR file's header read and checked by the library's core parser, before the pixel
// reader (whose constructor sizes its tables and work from the declared window) opens it.
#pragma once
#include <cstdint>
#include <string>

/// The data window of a file's first part, corners included, as stored.
struct Exr_window {
  int32_t min_x = 0, min_y = 0, max_x = -1, max_y = -1;
  int64_t width() const { return int64_t(max_x) - min_x + 1; }
  int64_t height() const { return int64_t(max_y) - min_y + 1; }
};

enum class Exr_header_check { sound, damaged, too_large, deep };

/// Reads the header of path's first part into window through OpenEXR's core parser, which
/// checks every attribute against the file and allocates nothing by a declared size (well
/// under a millisecond), never printing. damaged: no regular OpenEXR file, a damaged header,
/// a chunk count stated in the header other than the one its window and layout give, or
/// more blocks of pixel data declared than could fit in the file (a damaged window that
/// would have the pixel reader work through billions of lines). deep: a sound header of
/// deep data in the first part (any number of samples per pixel, which the program neither
/// reads nor shows), whatever its size. too_large: a window empty or of more than
/// max_pixels pixels, told before the blocks are counted, so the header of a huge image
/// reads as such whatever the file holds. parts, when given, receives the number of parts
/// in the file.
Exr_header_check check_exr_header(const std::string& path, Exr_window& window, uint64_t max_pixels,
                                  int32_t* parts = nullptr);

/// The Read_error text of a check other than sound: "Cannot read openexr header from file: "
/// + path (damaged), "Image too large in file: " + path, or path + " holds deep data, which
/// this program does not read.".
std::string exr_header_refusal(Exr_header_check check, const std::string& path);
