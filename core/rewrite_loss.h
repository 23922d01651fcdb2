// What writing a file back in its own format would lose: the writers keep three colour
// channels, 8 bits per sample for PNG and 8-bit TIFF, 32-bit floats for float TIFF and
// OpenEXR, one image per file. A JPEG encoded again over itself keeps its markers, chroma
// sampling and progression and loses its inks (CMYK); one turned in its DCT blocks
// (turn_jpeg_file, which batch rotate and flip try first) loses nothing and needs no
// asking.
#pragma once
#include <cstdint>
#include <string>

class Hdr_image;
struct File_extras;

/// What rewriting a file whose reader reported extras, as type (the code it was read as),
/// would throw away, as words for an alert: "its transparency (alpha channel)", "its CMYK
/// colours", "its other channels (Z, N.x)", "its extra samples", "its Photoshop layers",
/// "its parts after the first" or "its pages after the first", "its negative or infinite values"
/// (for LogLuv "its colours outside the RGB range"), "the precision of its N-bit samples", joined
/// with ", " and " and "; empty when nothing would be lost (an opaque alpha channel loses
/// nothing).
std::string rewrite_loss(const File_extras& extras, uint32_t type);

/// The alert of a batch that leaves such a file alone rather than write it back:
/// "Cannot <verb> '<path>'. Writing it back would lose <loss>."
std::string rewrite_loss_alert(const std::string& verb, const std::string& path,
                               const std::string& loss);

/// For a batch about to write image, just read from path, over that file in its own type:
/// true when the file must be left alone, the user told once with rewrite_loss_alert.
bool refuse_lossy_rewrite(const std::string& verb, const std::string& path, const Hdr_image& image);
