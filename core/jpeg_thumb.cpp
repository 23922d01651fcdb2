// read_jpeg_rgb and write_jpeg for the thumbnail cache, through the one JPEG codec.
#include "core/jpeg_thumb.h"

#include <cstdio>

#include "core/atomic_write.h"
#include "core/image_errors.h"
#include "core/image_limits.h"
#include "core/regular_file.h"

namespace {

constexpr int k_cache_quality = 90;

}  // namespace

Rgb_bytes read_jpeg_rgb(const std::string& path, uint32_t& width, uint32_t& height,
                        uint32_t& channels) {
  std::FILE* file = open_regular_file(path);
  if (!file) return nullptr;
  Jpeg_source source;
  source.file = file;
  uint32_t w = 0, h = 0;
  // The pixel limit bounds the decode, and the file is closed before the result is checked, so
  // both the failure and the success paths release the handle.
  Rgb_bytes pixels = decode_jpeg_rgb(source, w, h, k_max_image_pixels);
  std::fclose(file);
  if (!pixels) return nullptr;
  // Outputs are set only after a successful decode, so a failed read leaves the caller's width,
  // height and channels as they were.
  width = w;
  height = h;
  channels = 3;
  return pixels;
}

void write_jpeg(const std::string& path, const unsigned char* rgb, uint32_t width,
                uint32_t height) {
  const char* const error = "Cannot write jpeg image to file: ";
  Atomic_file target(path, error);
  std::FILE* file = std::fopen(target.temp_path().c_str(), "wb");
  if (!file) throw Write_error(error + path);
  Jpeg_encoding coding;
  coding.quality = k_cache_quality;
  const size_t row_bytes = size_t(width) * 3;
  // A null rgb skips encoding. Row y begins y * width * 3 bytes in: width 100 makes row 2 start at
  // byte 600.
  const bool encoded = rgb && encode_jpeg(file, width, height, coding,
                                          [&](uint32_t y) { return rgb + y * row_bytes; });
  // A close failure (full disk) is a libjpeg-style failure: no file, no message.
  if (std::fclose(file) != 0 || !encoded) return;
  // This line is reached only when encoding and closing both succeeded; every failure returns
  // before the target is committed.
  target.commit();
}
