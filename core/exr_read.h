// OpenEXR reading: the picture of the data window into an image's planes, from R, G and B,
// or from luminance (Y) alone or with chroma (RY, BY) as the library's RGBA interface
// presents such files.
#pragma once
#include <string>

class Hdr_image;

/// Reads the file's first part into image (data-window width x height x 1 x 3, the
/// window's corner at (0, 0)): R, G and B when the file has any of them (a missing one
/// reads as 0); else Y as grey, with RY and BY turned into RGB by the library; else black.
/// image.file_extras tells an "A" channel anywhere below 1, the channels left out, the
/// parts after the first, mipmap levels and values the load clamped, and carries the
/// header with how the picture was taken from it (Exr_metadata) for writing it back.
/// Throws Read_error with the library's message, or exr_header_refusal's text for a header
/// refused before the pixels are read (damaged, too large, deep data).
void read_exr(Hdr_image& image, const std::string& path);
