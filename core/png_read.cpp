// PNG reader on libpng. The image library's PNG loader leaks its row buffers and info
// structure whenever libpng reports an error (every corrupt or truncated file), so the
// file is decoded here with the same result: grey, grey+alpha, RGB or RGBA planes, palette
// expanded to RGB, transparency to alpha, 16-bit samples scaled to 0-255. The image-type
// reader also keeps the file's ancillary chunks, for writing the file back over itself.
#include "core/png_read.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/hdr_image.h"
#include "core/image_errors.h"
#include "core/image_limits.h"
#include "core/platform.h"
#include "core/png_metadata.h"
#include "core/regular_file.h"

namespace {

// What the decoding steps need, kept outside the function that calls setjmp so that a
// longjmp skips no destructor and clobbers no local. T: the sample type of the planes.
template <typename T>
struct Png_job {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  cimg_library::CImg<T>* image = nullptr;
  bool too_large = false;
  bool keep_chunks = false;  // the ancillary chunks are kept as they are (into info)
  int channels = 0, bits = 0;
  int stored_type = 0, stored_bits = 0;  // colour type and depth as stored in the file
  std::vector<png_byte> pixels;          // one row, or every row of an interlaced file
  std::vector<png_bytep> rows;
  char message[256] = {};
};

template <typename T>
void on_error(png_structp png, png_const_charp text) {
  auto* job = static_cast<Png_job<T>*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", text ? text : "");
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// Row y of the decoded samples (channels per pixel, 8 or 16 bits) into the planes.
template <typename T>
void row_to_planes(const png_byte* src, uint32_t y, int channels, int bits,
                   cimg_library::CImg<T>& image) {
  const uint64_t w = uint64_t(image.width());
  const uint64_t plane = w * uint64_t(image.height());
  T* out = image.data() + uint64_t(y) * w;
  for (uint64_t x = 0; x < w; ++x)
    for (int c = 0; c < channels; ++c) {
      const uint64_t at = x * channels + c;
      out[x + c * plane] = bits == 16 ? loaded_sample<T>(sixteen_bit_on_byte_range(
                                            uint32_t(src[2 * at] << 8 | src[2 * at + 1])))
                                      : T(src[at]);
    }
}

// Every ancillary chunk is kept as it stands in the file rather than decoded: its bytes
// are written back as they are. The chunks libpng knows are all kept so (but tRNS, which
// the decode turns into alpha); of those it does not know, IF_SAFE keeps the ancillary ones
// and lets a critical one end the read, as it always did.
void keep_chunks(png_structp png, std::FILE* file) {
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, -1);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_IF_SAFE, nullptr, 0);
  // libpng's count stops two short of the figure it is given.
  png_set_chunk_cache_max(png, k_png_kept_chunks + 2);
  // No chunk of a whole file is larger than the file: a profile or an XMP packet of any
  // size is kept, and a length field beyond the file costs no allocation above its size.
  const int64_t size = file_size(file);
  const png_alloc_size_t limit = png_get_chunk_malloc_max(png);
  if (size > 0 && png_alloc_size_t(size) > limit) png_set_chunk_malloc_max(png, size);
}

// Returns false after a libpng error (job.message holds it).
template <typename T>
bool decode(Png_job<T>* job) {
  if (setjmp(png_jmpbuf(job->png))) return false;
  png_init_io(job->png, job->file);
  if (job->keep_chunks) keep_chunks(job->png, job->file);
  png_read_info(job->png, job->info);
  const png_uint_32 width = png_get_image_width(job->png, job->info);
  const png_uint_32 height = png_get_image_height(job->png, job->info);
  if (!image_size_ok(width, height)) {
    job->too_large = true;
    return false;
  }
  const int type = png_get_color_type(job->png, job->info);
  // As stored: png_read_update_info below gives the info the layout after the expansions.
  job->stored_type = type;
  job->stored_bits = png_get_bit_depth(job->png, job->info);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job->png);
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(job->png, job->info) < 8)
    png_set_expand_gray_1_2_4_to_8(job->png);
  if (png_get_valid(job->png, job->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(job->png);
  const int passes = png_set_interlace_handling(job->png);
  png_read_update_info(job->png, job->info);

  const int channels = png_get_channels(job->png, job->info);
  const int bits = png_get_bit_depth(job->png, job->info);
  if (channels < 1 || channels > 4 || (bits != 8 && bits != 16)) png_error(job->png, "bad layout");
  const size_t row_bytes = png_get_rowbytes(job->png, job->info);
  if (row_bytes != size_t(width) * channels * (bits / 8)) png_error(job->png, "bad row size");
  job->channels = channels;
  job->bits = bits;
  job->image->assign(width, height, 1, channels);
  if (passes == 1) {
    job->pixels.resize(row_bytes);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(job->png, job->pixels.data(), nullptr);
      row_to_planes(job->pixels.data(), y, channels, bits, *job->image);
    }
  } else {
    job->pixels.resize(row_bytes * height);
    job->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) job->rows[y] = &job->pixels[row_bytes * y];
    png_read_image(job->png, job->rows.data());
    for (png_uint_32 y = 0; y < height; ++y)
      row_to_planes(job->rows[y], y, channels, bits, *job->image);
  }
  png_read_end(job->png, job->keep_chunks ? job->info : nullptr);
  return true;
}

// The record of what the file carries, from the decoded info and the layout stored.
template <typename T>
std::shared_ptr<Png_metadata> metadata_of(const Png_job<T>& job) {
  png_structp png = job.png;
  png_infop info = job.info;
  std::vector<Png_chunk> chunks;
  png_unknown_chunkp unknown = nullptr;
  const int count = png_get_unknown_chunks(png, info, &unknown);
  for (int i = 0; i < count; ++i) {
    const png_unknown_chunk& u = unknown[i];
    const Png_place place = (u.location & PNG_AFTER_IDAT)  ? Png_place::after_data
                            : (u.location & PNG_HAVE_PLTE) ? Png_place::before_data
                                                           : Png_place::before_palette;
    Png_chunk c = png_chunk(reinterpret_cast<const char*>(u.name),
                            std::vector<uint8_t>(u.data, u.data + u.size), place);
    chunks.push_back(std::move(c));
  }
  std::vector<std::array<uint8_t, 3>> palette;
  png_colorp colours = nullptr;
  int colour_count = 0;
  if (png_get_PLTE(png, info, &colours, &colour_count))
    for (int i = 0; i < colour_count; ++i)
      palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  auto m = std::make_shared<Png_metadata>(
      png_metadata_of(std::move(chunks), job.stored_type, job.stored_bits, palette));
  // The cache counts down to 1, where libpng stops keeping chunks.
  m->chunks_left_out = png_get_chunk_cache_max(png) <= 1;
  return m;
}

// Runs the decode on the file; throws as read_png. With metadata, the file's ancillary
// chunks are kept and recorded there.
template <typename T>
void run(Png_job<T>& job, cimg_library::CImg<T>& image, const std::string& path,
         std::shared_ptr<Png_metadata>* metadata = nullptr) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(open_regular_file(path), &std::fclose);
  if (!file) throw Read_error("Cannot open PNG file: " + path);
  job.file = file.get();
  job.image = &image;
  job.keep_chunks = metadata != nullptr;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, on_error<T>, on_warning);
  if (job.png) job.info = png_create_info_struct(job.png);
  bool ok = false;
  try {
    ok = job.info && decode(&job);
    if (ok && metadata) *metadata = metadata_of(job);
  } catch (...) {
    // Allocation failure of the planes or the row buffer.
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    image.assign();
    throw;
  }
  png_destroy_read_struct(&job.png, &job.info, nullptr);
  if (ok) return;
  image.assign();
  if (job.too_large) throw Read_error("Image too large in file: " + path);
  throw Read_error("Cannot read PNG data from file: " + path);
}

}  // namespace

void read_png(Hdr_image& image, const std::string& path) {
  Png_job<float> job;
  std::shared_ptr<Png_metadata> metadata;
  run<float>(job, image, path, &metadata);
  image.file_extras.more_images = png_frames_besides_first(*metadata);
  image.file_extras.carried = std::move(metadata);
  // What the image keeps of the file: 8 bits of 16, and no alpha (grey+alpha and RGBA,
  // also a transparency chunk turned into alpha), told from this one decode.
  image.file_extras.bits = uint16_t(job.bits);
  if (job.channels == 2 || job.channels == 4) {
    const uint64_t n = image.plane_size();
    const float* alpha = image.data() + uint64_t(image.spectrum() - 1) * n;
    for (uint64_t i = 0; i < n && !image.file_extras.transparent; ++i)
      image.file_extras.transparent = !(alpha[i] >= 255.f);
  }
}

void read_png(Rgb8_image& image, const std::string& path) {
  Png_job<unsigned char> job;
  run<unsigned char>(job, image, path);
}
