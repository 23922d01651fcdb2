// Embedded EXIF thumbnails, decoded from memory: no scratch file, so two running
// instances never read each other's thumbnail; and new ones coded the one way.
#include "core/exif_thumbnail.h"

#include <libexif/exif-loader.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

#include "core/exif_orientation.h"
#include "core/hdr_image.h"
#include "core/jpeg_codec.h"
#include "core/pixel_buffers.h"
#include "core/regular_file.h"

std::vector<uint8_t> encode_exif_thumbnail(const uint8_t* rgb, uint32_t width, uint32_t height) {
  if (!rgb || width == 0 || height == 0 || uint64_t(width) * height > k_max_exif_thumbnail_pixels)
    return {};
  static const std::vector<Jpeg_marker> k_no_markers;
  Jpeg_encoding coding;
  coding.quality = k_exif_thumbnail_quality;
  coding.markers = &k_no_markers;
  const size_t row_bytes = size_t(width) * 3;
  return encode_jpeg_memory(width, height, coding, [&](uint32_t y) { return rgb + y * row_bytes; });
}

std::vector<uint8_t> exif_thumbnail_jpeg(const Hdr_image& picture, uint32_t side) {
  if (picture.is_empty() || picture.spectrum() != 3 || side == 0) return {};
  const uint32_t w = picture.width(), h = picture.height();
  side = std::min(side, std::max(w, h));
  const uint32_t tw = w >= h ? side : std::max(1u, uint32_t(uint64_t(side) * w / h));
  const uint32_t th = w >= h ? std::max(1u, uint32_t(uint64_t(side) * h / w)) : side;
  Hdr_image small;
  // Moving average: each thumbnail pixel the mean of the pixels it covers.
  picture.get_resize(int(tw), int(th), 1, 3, 2).move_to(small);
  std::vector<uint8_t> rgb(size_t(tw) * th * 3);
  for (uint32_t y = 0; y < th; ++y) planes_to_rgb8_row(small, y, rgb.data() + size_t(y) * tw * 3);
  return encode_exif_thumbnail(rgb.data(), tw, th);
}

bool decode_jpeg_rgb_memory(const uint8_t* bytes, size_t size, std::vector<uint8_t>& rgb,
                            uint32_t& width, uint32_t& height, uint64_t max_pixels) {
  // libjpeg takes the size as unsigned long; an EXIF block never comes close.
  if (!bytes || size == 0 || size > (1ull << 30)) return false;
  Jpeg_source source;
  source.bytes = bytes;
  source.size = size;
  uint32_t w = 0, h = 0;
  const Rgb_bytes pixels = decode_jpeg_rgb(source, w, h, max_pixels);
  if (!pixels) return false;
  rgb.assign(pixels.get(), pixels.get() + size_t(w) * h * 3);
  width = w;
  height = h;
  return true;
}

// libexif's own file reader opens with fopen, which waits on a named pipe; the loader is
// fed from a file known to be regular instead. It stops asking once it has the EXIF block.
Exif_record read_exif_record(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(open_regular_file(path), &std::fclose);
  if (!file) return nullptr;
  std::unique_ptr<ExifLoader, void (*)(ExifLoader*)> loader(exif_loader_new(), &exif_loader_unref);
  if (!loader) return nullptr;
  unsigned char buffer[4096];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    if (n == 0 || !exif_loader_write(loader.get(), buffer, unsigned(n))) break;
  }
  return Exif_record(exif_loader_get_data(loader.get()));
}

bool exif_record_thumbnail(const ExifData* exif, Thumbnail_planes& out) {
  if (!exif || !exif->data || exif->size == 0) return false;
  std::vector<uint8_t> rgb;
  uint32_t w = 0, h = 0;
  if (!decode_jpeg_rgb_memory(exif->data, exif->size, rgb, w, h)) return false;
  try {
    // Cameras store the thumbnail as they store the picture: the tag turns both.
    Thumbnail_planes fitted =
        oriented_thumbnail(thumbnail_from_rgb(rgb.data(), w, h), exif_orientation(exif));
    if (fitted.empty()) return false;
    out = std::move(fitted);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool load_exif_thumbnail(const std::string& path, Thumbnail_planes& out, Exif_record& exif) {
  exif.reset();
  exif = read_exif_record(path);
  return exif_record_thumbnail(exif.get(), out);
}
