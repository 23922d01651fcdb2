// OpenEXR writer: a new file is scanlines, ZIP compression, FLOAT channels R, G, B; a file
// written back over itself keeps its header.
#pragma once
#include <string>

class Hdr_image;
struct Write_source;

/// Writes the image's three planes through a temporary file beside path. Failures of the
/// OpenEXR library reach the caller as its exceptions (derived from std::exception);
/// Write_error "Cannot open image file for writing: " + path when no temporary file can
/// be made. The old file at path stays intact on any failure.
void write_exr(const Hdr_image& image, const std::string& path);

/// The format table's writer. Over the file the image was read from (source.in_place, the
/// reader's Exr_metadata carried), the file keeps its header, every attribute as read, but
/// for what the picture changed: the windows, pixel aspect, screen window and preview moved
/// with the pixels (moved_frame, moved_preview); the channels R, G and B (a luminance file
/// that is still grey: Y; one with chroma becomes RGB) and an A channel read, written as 1;
/// each colour in half where it was read from half and every value fits (exact for values
/// read from half), else in floats; tiles of the same size (the full resolution alone), its
/// compression and line order. Anything else is written as write_exr does.
void write_exr_file(const Hdr_image& image, const std::string& path, const Write_source& source);

/// Lets OpenEXR compress on one thread per core from now on (the library's own pool; 0
/// threads, its default, compresses on the caller's thread). The program calls it once at
/// start-up; files come out byte for byte the same either way.
void start_exr_threads();
