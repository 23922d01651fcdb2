// Lossless turns and mirrors of JPEG files: the coded blocks move, no pixel is decoded or
// encoded again (TurboJPEG's transform), and the file keeps what it carries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Jpeg_metadata;

/// The whole JPEG in bytes turned as the EXIF Orientation code turn (1 to 8) shows its
/// stored picture, block by block: no value changes and no pixel is lost, progressive when
/// asked. The result keeps none of the source's APPn and COM markers (it has the JFIF or
/// Adobe marker its coding needs). Empty when the turn is not perfect for the picture's
/// size (a partial MCU at an edge that would have to move; it is never cut off nor left
/// in place), when libjpeg warns of damaged data or fails, and for any other code.
std::vector<uint8_t> transform_jpeg(const uint8_t* bytes, size_t size, uint32_t turn,
                                    bool progressive);

/// An EXIF thumbnail (JPEG bytes) turned as turn says: losslessly where its size allows,
/// else decoded, turned and coded anew by encode_exif_thumbnail; the bytes unchanged for
/// turn 1.
/// Empty when it cannot be decoded.
std::vector<uint8_t> turned_thumbnail(const std::vector<uint8_t>& jpeg, uint32_t turn);

/// Turns the JPEG file at path by turn, an EXIF Orientation code applied to the picture as
/// the load shows it (upright by the file's own Orientation), without decoding a pixel: the
/// file is read once, turned by the one transform that composes both, written back with
/// its markers as rewritten_markers keeps them (its thumbnail turned too), progressive if
/// it was, through a temporary file renamed over it. With read (the record of a load), only
/// a file that is still the one then read is turned. Returns the record of the file written
/// (as a load of it would keep, with its stamp); null, the file untouched, when it cannot
/// be turned so (no regular file, no JPEG, a picture over the pixel limit, damaged data, a
/// turn that is not perfect for its size, another file than the one read): the caller then
/// decodes and encodes it. Throws Write_error when the turned file cannot be stored (the
/// file is then untouched too).
std::shared_ptr<const Jpeg_metadata> turn_jpeg_file(const std::string& path, uint32_t turn,
                                                    const Jpeg_metadata* read = nullptr);
