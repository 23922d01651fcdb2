// The viewer's Save over a JPEG that was only turned or mirrored: the file's own DCT blocks
// are turned instead of the picture being encoded again, so nothing is lost.
#pragma once
#include <cstdint>
#include <string>

class Hdr_image;

/// Writes image over path by turning the file's blocks (turn_jpeg_file) when that gives
/// the very picture shown: type and the image's type are JPEG, path is the file the image
/// was read from (source_path) and is still the file then read, changes (the viewer's
/// change bits) hold turns and mirrors alone, and the image's geometry is a turn or mirror
/// of the whole picture read. Then the image stands for the file written (its record and
/// geometry start from it) and the result is true. False, with nothing written, whenever
/// any of that fails or the file cannot be turned so (a size of partial blocks, damaged
/// data): the caller encodes the picture instead. Throws Write_error when the turned file
/// cannot be stored.
bool save_turned_jpeg(Hdr_image& image, const std::string& path, uint32_t type,
                      const std::string& source_path, uint32_t changes);
