// The one libjpeg encoder and the one decoder of 8-bit pixels, to and from an open file or
// memory, the header read on its own, and the silent error manager every libjpeg user here
// shares.
#pragma once
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "core/jpeg_markers.h"

/// libjpeg's standard error manager with a jump point: errors jump back instead of
/// ending the process, and no message is printed.
struct Jpeg_silent_error {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

/// Fills err (standard manager, error_exit = jpeg_error_exit, silent output_message) and
/// returns the manager to put into a compress or decompress object's err field.
jpeg_error_mgr* jpeg_silent_errors(Jpeg_silent_error& err);

/// error_exit of the silent manager: longjmp (value 1) to the object's jump point.
[[noreturn]] void jpeg_error_exit(j_common_ptr cinfo);

struct Free_deleter {
  void operator()(void* p) const { std::free(p); }
};
using Rgb_bytes = std::unique_ptr<unsigned char[], Free_deleter>;

/// How encode_jpeg codes a picture beyond libjpeg's defaults.
struct Jpeg_encoding {
  int quality = 100;
  bool progressive = false;  // libjpeg's simple progression script
  bool grey = false;         // one component: rows of one byte a pixel
  /// Sampling factors of Y, Cb and Cr when set (libjpeg's 2 x 2, 1 x 1, 1 x 1 otherwise).
  std::vector<Jpeg_sampling> sampling;
  /// When set, written in order right after the start of the image in place of libjpeg's
  /// own JFIF marker (an empty list: no marker at all, as an EXIF thumbnail is kept).
  const std::vector<Jpeg_marker>* markers = nullptr;
};

/// The pixels encode_jpeg codes: row y (0 to height - 1, asked for in order), width
/// pixels of R, G, B bytes (one grey byte for a grey coding). The row needs to stay valid
/// only until the next call. Must not throw.
using Jpeg_rows = std::function<const uint8_t*(uint32_t y)>;

/// Encodes width x height pixels into the open file. False on a libjpeg error (an empty
/// picture, sampling factors it refuses, a failed write); the file is then incomplete.
bool encode_jpeg(std::FILE* file, uint32_t width, uint32_t height, const Jpeg_encoding& coding,
                 const Jpeg_rows& rows);

/// The same into memory: the JPEG's bytes, empty on a libjpeg error.
std::vector<uint8_t> encode_jpeg_memory(uint32_t width, uint32_t height,
                                        const Jpeg_encoding& coding, const Jpeg_rows& rows);

/// Where a JPEG is read from: an open file when set, else size bytes in memory.
struct Jpeg_source {
  std::FILE* file = nullptr;
  const uint8_t* bytes = nullptr;
  size_t size = 0;
};

/// Decodes the JPEG into width*height*3 interleaved R, G, B bytes (grey repeated into the
/// three). Null, silently, for data that libjpeg cannot read or warns of (data cut short or
/// corrupt: libjpeg's grey fill is never shown), data that does not decode to three
/// channels (CMYK), no pixels, or more than max_pixels pixels (refused before any is
/// decoded).
Rgb_bytes decode_jpeg_rgb(const Jpeg_source& source, uint32_t& width, uint32_t& height,
                          uint64_t max_pixels);

/// Reads the header of the JPEG, with the markers keep asks libjpeg to save, computes the
/// output size, and hands the decompressor to use. False, without calling use, when libjpeg
/// cannot read the header. use runs outside any libjpeg call and calls none; what it throws
/// propagates, the decompressor freed first.
bool inspect_jpeg_header(const Jpeg_source& source, void (*keep)(jpeg_decompress_struct&),
                         const std::function<void(const jpeg_decompress_struct&)>& use);
