// PNG output through libpng, with every allocation freed and the user's path reported when
// libpng fails (a full disk, for one): 8-bit RGB for a new file; over the file the image
// came from, that file's depth, grey or colour, and its chunks.
#pragma once
#include <cstdio>
#include <string>

class Hdr_image;
struct Png_metadata;
struct Write_source;

/// Encodes the image's three planes (values 0..255; NaN as 0) into the open file, without
/// interlacing, with libpng's default compression and filters. Without carried: 8-bit RGB,
/// each value truncated to a byte. With carried (the record of the file the image was
/// read from, written back over it): 16-bit samples (each value times 257, rounded: a
/// value read from a 16-bit file gives its sample back) when that file had them, else
/// bytes as above; grey samples when that file was grey and the three planes are equal,
/// else RGB; and its chunks as png_chunks_for_rewrite gives them for the image's
/// geometry. Throws Write_error "Cannot write png data to file: " + path when libpng fails;
/// the file is then incomplete. path only names the file in the message.
void write_png_image(const Hdr_image& image, std::FILE* file, const std::string& path,
                     const Png_metadata* carried = nullptr);

/// The format table's PNG writer: write_png_image into a temporary file renamed over path,
/// with the reader's record (image.file_extras.carried) when the image is written over the
/// file it was read from (source.in_place).
void write_png_file(const Hdr_image& image, const std::string& path, const Write_source& source);
