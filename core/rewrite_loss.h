// What writing a file back in its own format would lose: the writers keep three colour
// channels, 8 or 16 bits per sample for PNG, a TIFF's own integer samples (or 32-bit floats)
// and the tags its reader carried, OpenEXR's header, half samples and tiles, one image per
// file. A JPEG encoded again over itself keeps its markers, chroma sampling and progression
// and loses its inks (CMYK); one turned in its DCT blocks (turn_jpeg_file, which batch rotate
// and flip try first) loses nothing and needs no asking.
#pragma once
#include <cstdint>
#include <string>

class Batch_refusals;
class Hdr_image;
struct File_extras;

/// What rewriting a file whose reader reported extras, as type (the code it was read as),
/// would throw away, as words for an alert: "its transparency (alpha channel)", "its CMYK
/// colours", "its other channels (Z, N.x)", "its extra samples", "its Photoshop layers",
/// "its parts after the first", "its pages after the first" or "its animation frames after the
/// first", "its chunks beyond the first 4000", "its negative or infinite values" (for LogLuv
/// "its colours outside the RGB range"), "the precision of its N-bit samples", a TIFF's tags
/// its writer cannot carry ("its TIFF tags 33550 and 33922"), joined
/// with ", " and " and "; empty when nothing would be lost (an opaque alpha channel loses
/// nothing). An OpenEXR file, written back with its header, half samples and tiles, loses
/// its mipmap or ripmap levels: "its reduced-resolution levels".
std::string rewrite_loss(const File_extras& extras, uint32_t type);

/// Why a batch leaves such a file alone rather than write it back: "Writing it back would
/// lose <loss>."
std::string rewrite_loss_reason(const std::string& loss);

/// For a batch about to write image, just read from path, over that file in its own type:
/// true when the file must be left alone; it is then added to refused with
/// rewrite_loss_reason, for the batch's one alert at its end.
bool refuse_lossy_rewrite(const std::string& path, const Hdr_image& image, Batch_refusals& refused);
