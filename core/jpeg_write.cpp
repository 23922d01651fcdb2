// write_jpeg_image: the JPEG codec fed one converted row at a time;
// write_jpeg_over_source: the coding and markers of the file a picture came from.
#include "core/jpeg_write.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/atomic_write.h"
#include "core/exif_thumbnail.h"
#include "core/hdr_image.h"
#include "core/image_errors.h"
#include "core/pixel_buffers.h"

void write_jpeg_image(const Hdr_image& image, std::FILE* file, const std::string& path,
                      const Jpeg_encoding& coding) {
  std::vector<unsigned char> row(uint64_t(image.width()) * 3);
  const bool encoded =
      encode_jpeg(file, uint32_t(image.width()), uint32_t(image.height()), coding, [&](uint32_t y) {
        planes_to_rgb8_row(image, y, row.data());
        if (coding.grey)  // the three samples are equal: one of each pixel
          for (size_t x = 0, n = row.size() / 3; x < n; ++x) row[x] = row[3 * x];
        return row.data();
      });
  if (!encoded) throw Write_error("Cannot write jpeg image to file: " + path);
}

void write_jpeg_image(const Hdr_image& image, std::FILE* file, const std::string& path,
                      int quality) {
  Jpeg_encoding coding;
  coding.quality = quality;
  write_jpeg_image(image, file, path, coding);
}

void write_jpeg_over_source(const Hdr_image& image, const std::string& path,
                            const Jpeg_metadata& record, int quality) {
  const Source_geometry& g = image.file_extras.geometry;
  // From the stored picture to the one written: the file's own Orientation (the load's
  // turn), then every edit since.
  Marker_rewrite how;
  how.turn = compose_orientations(record.orientation, g.orientation());
  how.width = image.width();
  how.height = image.height();
  how.whole = g.shows_whole_read(how.width, how.height);
  how.exif_thumbnail = [&image](const std::vector<uint8_t>&) { return exif_thumbnail_jpeg(image); };
  const std::vector<Jpeg_marker> markers = rewritten_markers(record.markers, how);

  Jpeg_encoding coding;
  coding.quality = quality;
  coding.progressive = record.progressive;
  coding.markers = &markers;
  coding.grey = record.sampling.size() == 1 && planes_equal(image);
  if (record.sampling.size() >= 3) {
    coding.sampling.assign(record.sampling.begin(), record.sampling.begin() + 3);
    // A quarter turn turns the chroma's coarser direction with the picture.
    if (how.turn >= 5)
      for (Jpeg_sampling& s : coding.sampling) std::swap(s.h, s.v);
  }
  write_file_atomically(path, [&](const std::string& temp) {
    write_open_file(temp, path,
                    [&](std::FILE* file) { write_jpeg_image(image, file, path, coding); });
  });
}
