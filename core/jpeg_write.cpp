// write_jpeg_image: libjpeg with the silent error manager, one converted row at a time;
// write_jpeg_over_source: the coding and markers of the file a picture came from.
#include "core/jpeg_write.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/atomic_write.h"
#include "core/exif_thumbnail.h"
#include "core/hdr_image.h"
#include "core/image_errors.h"
#include "core/jpeg_thumb.h"
#include "core/pixel_buffers.h"

namespace {

// A new EXIF thumbnail fits this box, as cameras' 160 x 120 do; it is coded at the quality
// the grid's cached thumbnails have.
constexpr uint32_t k_exif_thumbnail_side = 160;
constexpr int k_exif_thumbnail_quality = 90;

// Between the setjmp and a jump only plain data lives in this frame; the row buffer is
// owned by the caller.
bool encode(const Hdr_image& image, std::FILE* file, const Jpeg_encoding& coding,
            unsigned char* row) {
  jpeg_compress_struct cinfo;
  Jpeg_silent_error err;
  cinfo.err = jpeg_silent_errors(err);
  jpeg_create_compress(&cinfo);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = image.width();
  cinfo.image_height = image.height();
  cinfo.input_components = coding.grey ? 1 : 3;
  cinfo.in_color_space = coding.grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, coding.quality, TRUE);
  if (!coding.grey && coding.sampling.size() == 3)
    for (int c = 0; c < 3; ++c) {
      cinfo.comp_info[c].h_samp_factor = coding.sampling[c].h;
      cinfo.comp_info[c].v_samp_factor = coding.sampling[c].v;
    }
  if (coding.progressive) jpeg_simple_progression(&cinfo);
  if (coding.markers) cinfo.write_JFIF_header = FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  if (coding.markers)
    for (const Jpeg_marker& m : *coding.markers)
      jpeg_write_marker(&cinfo, m.code, m.data.data(), unsigned(m.data.size()));
  while (cinfo.next_scanline < cinfo.image_height) {
    planes_to_rgb8_row(image, cinfo.next_scanline, row);
    if (coding.grey)  // the three samples are equal: one of each pixel
      for (uint32_t x = 0; x < cinfo.image_width; ++x) row[x] = row[3 * x];
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// The picture shrunk into the thumbnail box (an average over each thumbnail pixel's area)
// and coded as a JPEG.
std::vector<uint8_t> thumbnail_of(const Hdr_image& image) {
  const uint32_t w = image.width(), h = image.height();
  const uint32_t side = std::min(k_exif_thumbnail_side, std::max(w, h));
  const uint32_t tw = w >= h ? side : std::max(1u, uint32_t(uint64_t(side) * w / h));
  const uint32_t th = w >= h ? std::max(1u, uint32_t(uint64_t(side) * h / w)) : side;
  Hdr_image small;
  image.get_resize(int(tw), int(th), 1, 3, 2).move_to(small);
  std::vector<uint8_t> rgb(size_t(tw) * th * 3);
  for (uint32_t y = 0; y < th; ++y) planes_to_rgb8_row(small, y, rgb.data() + size_t(y) * tw * 3);
  return encode_jpeg_rgb_memory(rgb.data(), tw, th, k_exif_thumbnail_quality);
}

// All three planes hold the same values: a grey picture.
bool is_grey(const Hdr_image& image) {
  const uint64_t n = image.plane_size();
  const float* r = image.data();
  return std::memcmp(r, r + n, n * sizeof(float)) == 0 &&
         std::memcmp(r, r + 2 * n, n * sizeof(float)) == 0;
}

}  // namespace

void write_jpeg_image(const Hdr_image& image, std::FILE* file, const std::string& path,
                      const Jpeg_encoding& coding) {
  std::vector<unsigned char> row(uint64_t(image.width()) * 3);
  if (!encode(image, file, coding, row.data()))
    throw Write_error("Cannot write jpeg image to file: " + path);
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
  const uint32_t read_w = g.swaps_sides() ? g.read_height : g.read_width;
  const uint32_t read_h = g.swaps_sides() ? g.read_width : g.read_height;
  how.whole = !g.resampled && how.width == read_w && how.height == read_h;
  how.exif_thumbnail = [&image](const std::vector<uint8_t>&) { return thumbnail_of(image); };
  const std::vector<Jpeg_marker> markers = rewritten_markers(record.markers, how);

  Jpeg_encoding coding;
  coding.quality = quality;
  coding.progressive = record.progressive;
  coding.markers = &markers;
  coding.grey = record.sampling.size() == 1 && is_grey(image);
  if (record.sampling.size() >= 3) {
    coding.sampling.assign(record.sampling.begin(), record.sampling.begin() + 3);
    // A quarter turn turns the chroma's coarser direction with the picture.
    if (how.turn >= 5)
      for (Jpeg_sampling& s : coding.sampling) std::swap(s.h, s.v);
  }
  write_file_atomically(path, [&](const std::string& temp) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(temp.c_str(), "wb"),
                                                         &std::fclose);
    if (!file) throw Write_error("Cannot open image file for writing: " + path);
    write_jpeg_image(image, file.get(), path, coding);
    if (std::fclose(file.release()) != 0)
      throw Write_error("Cannot write image data to file: " + path);
  });
}
