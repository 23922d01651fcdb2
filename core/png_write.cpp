// write_png_image: libpng with an error handler that jumps back, one converted row at a time.
#include "core/png_write.h"

#include <png.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/atomic_write.h"
#include "core/hdr_image.h"
#include "core/image_errors.h"
#include "core/image_formats.h"
#include "core/pixel_buffers.h"
#include "core/png_metadata.h"

namespace {

void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

// How the samples are stored.
struct Png_samples {
  int bits = 8;
  bool grey = false;
};

uint8_t to_byte(float v) {
  // !(v > 0) also catches NaN, whose conversion to an integer is undefined.
  return v > 0.f ? uint8_t(v < 255.f ? v : 255.f) : uint8_t(0);
}

// A value on the 8-bit scale as a 16-bit sample: the reader's v = s / 257 comes back as s.
uint16_t to_sixteen(float v) {
  const float s = v * 257.f;
  return s > 0.f ? uint16_t(s < 65535.f ? std::lround(s) : 65535) : uint16_t(0);
}

// Row y of the planes (grey: the first alone) in the stored layout.
void fill_row(const Hdr_image& image, uint64_t y, const Png_samples& samples, png_bytep row) {
  if (samples.bits == 8 && !samples.grey) return planes_to_rgb8_row(image, y, row);
  const uint64_t width = uint64_t(image.width()), plane = image.plane_size();
  const float* first = image.data() + y * width;
  const int channels = samples.grey ? 1 : 3;
  for (uint64_t x = 0; x < width; ++x)
    for (int c = 0; c < channels; ++c) {
      const float v = first[x + c * plane];
      if (samples.bits == 8) {
        *row++ = to_byte(v);
      } else {
        const uint16_t s = to_sixteen(v);
        *row++ = png_byte(s >> 8);
        *row++ = png_byte(s);
      }
    }
}

png_byte location(Png_place place) {
  switch (place) {
    case Png_place::before_palette:
      return PNG_HAVE_IHDR;
    case Png_place::before_data:
      return PNG_HAVE_PLTE;
    default:
      return PNG_AFTER_IDAT;
  }
}

// Between the setjmp and a jump only plain data lives in this frame; the row buffer and
// the chunks are owned by the caller and libpng's structures are destroyed by it.
bool encode(png_structp png, png_infop info, const Hdr_image& image, std::FILE* file, png_bytep row,
            Png_samples samples, png_unknown_chunkp chunks, int chunk_count) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), samples.bits,
               samples.grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (chunk_count > 0) {
    // Written as they came, whatever libpng makes of their names.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
    png_set_unknown_chunks(png, info, chunks, chunk_count);
  }
  png_write_info(png, info);
  for (uint64_t y = 0, h = uint64_t(image.height()); y < h; ++y) {
    fill_row(image, y, samples, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

void write_png_image(const Hdr_image& image, std::FILE* file, const std::string& path,
                     const Png_metadata* carried) {
  Png_samples samples;
  std::vector<Png_chunk> kept;
  if (carried) {
    samples.bits = carried->bits == 16 ? 16 : 8;
    // Grey stays grey while the edits left it grey; the check costs one pass.
    samples.grey = carried->grey && planes_equal(image);
    kept = png_chunks_for_rewrite(*carried, image.file_extras.geometry, image, samples.grey);
  }
  std::vector<png_unknown_chunk> chunks(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    std::memcpy(chunks[i].name, kept[i].name.data(), 4);
    chunks[i].name[4] = 0;
    chunks[i].data = kept[i].data.data();
    chunks[i].size = kept[i].data.size();
    chunks[i].location = location(kept[i].place);
  }
  const uint64_t row_bytes =
      uint64_t(image.width()) * (samples.grey ? 1 : 3) * uint64_t(samples.bits / 8);
  std::vector<png_byte> row(row_bytes);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool written = info && encode(png, info, image, file, row.data(), samples, chunks.data(),
                                      int(chunks.size()));
  png_destroy_write_struct(&png, &info);
  if (!written) throw Write_error("Cannot write png data to file: " + path);
}

void write_png_file(const Hdr_image& image, const std::string& path, const Write_source& source) {
  const Png_metadata* carried =
      source.in_place ? dynamic_cast<const Png_metadata*>(image.file_extras.carried.get())
                      : nullptr;
  write_file_atomically(path, [&](const std::string& temp) {
    write_open_file(temp, path,
                    [&](std::FILE* file) { write_png_image(image, file, path, carried); });
  });
}
