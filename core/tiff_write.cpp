// TIFF output for image types 5, 6 and 7, straight through libtiff: every buffer is owned
// here and the handle is closed on every path. Over the file it was read from, a TIFF keeps
// its sample type, compression and tags.
#include "core/tiff_write.h"
#include "core/pixel_buffers.h"

#include <Imath/half.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/atomic_write.h"
#include "core/color_xyz.h"
#include "core/hdr_image.h"
#include "core/image_errors.h"
#include "core/image_formats.h"
#include "core/tiff_metadata.h"

namespace {

using cimg_library::CImgInstanceException;
using cimg_library::CImgIOException;

struct Tiff_closer {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using Tiff_ptr = std::unique_ptr<TIFF, Tiff_closer>;

// The last tags of a slice that every TIFF written here carries; compression and the
// sample layout must already stand, since the default strip size depends on them.
// Returns the rows per strip.
uint32_t set_strip_tags(TIFF* tif) {
  const uint32_t rows_per_strip = TIFFDefaultStripSize(tif, uint32_t(-1));
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(tif, TIFFTAG_SOFTWARE, "CImg");  // what the files have always named
  return rows_per_strip;
}

// Writes slice z of height rows in strips of rows_per_strip rows; fill(r, out) writes the
// samples of row r (counted over all slices) into out. False when a strip cannot be
// written or the strip size does not hold a row.
template <typename T, typename Fill>
bool write_strips(TIFF* tif, uint32_t z, uint32_t height, uint64_t row_values,
                  uint32_t rows_per_strip, Fill fill) {
  const tmsize_t strip_bytes = TIFFStripSize(tif);
  if (strip_bytes <= 0 || uint64_t(strip_bytes) < row_values * sizeof(T)) return false;
  std::vector<T> strip(uint64_t(strip_bytes) / sizeof(T));
  for (uint32_t row = 0; row < height; row += rows_per_strip) {
    const uint32_t rows = std::min(rows_per_strip, height - row);
    for (uint32_t r = 0; r < rows; ++r)
      fill(uint64_t(z) * height + row + r, strip.data() + uint64_t(r) * row_values);
    const tstrip_t index = TIFFComputeStrip(tif, row, 0);
    const tmsize_t bytes = tmsize_t(rows * row_values * sizeof(T));
    if (TIFFWriteEncodedStrip(tif, index, strip.data(), bytes) < 0) return false;
  }
  return true;
}

// Interleaves row r (counted over all slices) of every channel: out[x * channels + c].
void interleave_row(const Hdr_image& image, uint64_t r, float* out) {
  const uint64_t width = uint64_t(image.width()), plane = image.plane_size();
  const uint32_t channels = uint32_t(image.spectrum());
  const float* line = image.data() + r * width;
  for (uint64_t x = 0; x < width; ++x)
    for (uint32_t c = 0; c < channels; ++c) *out++ = line[x + c * plane];
}

template <typename T>
constexpr bool is_float_sample = std::is_floating_point<T>::value || std::is_same<T, half>::value;

// A value as a sample of type T: floats as they are (half ones no larger than the largest
// half, which a filter's overshoot must not turn infinite); integers with NaN as 0, 8-bit
// kinds truncated, as this writer always has, wider ones rounded, a 16-bit unsigned one from
// its place on 0..255 (sixteen_bit_on_byte_range's inverse, exact for every code read).
template <typename T>
T to_sample(float v) {
  if constexpr (std::is_same<T, half>::value) {
    return half(v > HALF_MAX ? HALF_MAX : v);
  } else if constexpr (std::is_floating_point<T>::value) {
    return v;
  } else {
    if (std::isnan(v)) return T(0);
    double d = std::is_same<T, uint16_t>::value ? double(v) * 257.0 : double(v);
    d = sizeof(T) == 1 ? std::trunc(d) : std::round(d);
    constexpr double lo = double(std::numeric_limits<T>::lowest());
    constexpr double hi = double(std::numeric_limits<T>::max());
    return T(d < lo ? lo : (d > hi ? hi : d));
  }
}

// Row r (counted over all slices) as samples: R, G, B per pixel, or the first channel alone.
template <typename T>
void sample_row(const Hdr_image& image, uint64_t r, bool grey, bool white_is_zero, T* out) {
  const uint64_t width = uint64_t(image.width()), plane = image.plane_size();
  const float* line = image.data() + r * width;
  if (grey) {
    for (uint64_t x = 0; x < width; ++x) out[x] = to_sample<T>(line[x]);
    // The reader showed these samples black at 0; they go back as stored.
    if constexpr (std::is_unsigned<T>::value)
      if (white_is_zero)
        for (uint64_t x = 0; x < width; ++x) out[x] = T(std::numeric_limits<T>::max() - out[x]);
    return;
  }
  for (uint64_t x = 0; x < width; ++x)
    for (uint64_t c = 0; c < 3; ++c) *out++ = to_sample<T>(line[x + c * plane]);
}

// The smallest and largest value, NaN left out (both 0 when there is none).
void value_range(const float* v, uint64_t n, double& lo, double& hi) {
  float a = 0.f, b = 0.f;
  bool any = false;
  for (uint64_t i = 0; i < n; ++i) {
    if (std::isnan(v[i])) continue;
    if (!any || v[i] < a) a = v[i];
    if (!any || v[i] > b) b = v[i];
    any = true;
  }
  lo = a, hi = b;
}

// What a TIFF is written as.
struct Tiff_plan {
  uint16_t bits = 8;
  uint16_t format = SAMPLEFORMAT_UINT;
  bool grey = false;  // one sample per pixel, in grey_photometric
  uint16_t grey_photometric = PHOTOMETRIC_MINISBLACK;
  bool white_is_zero = false;  // unsigned grey samples inverted back to white at 0
  uint16_t compression = COMPRESSION_NONE;
  uint16_t predictor = PREDICTOR_NONE;
  bool range_tags = true;  // the smallest and largest sample in SMin/SMaxSampleValue
  const Tiff_metadata* carried = nullptr;  // written back over the file it came from
  const Source_geometry* geometry = nullptr;
};

bool takes_predictor(uint16_t compression) {
  return compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE ||
         compression == COMPRESSION_DEFLATE || compression == COMPRESSION_LZMA ||
         compression == COMPRESSION_ZSTD;
}

// The file's own compression where it keeps every value and libtiff can write it; any
// other (JPEG, WebP, fax codings) becomes Deflate, lossless and read everywhere.
void keep_compression(Tiff_plan& p, const Tiff_metadata& m) {
  switch (m.compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_LZMA:
    case COMPRESSION_ZSTD:
      if (m.compression == COMPRESSION_NONE || TIFFIsCODECConfigured(m.compression)) {
        p.compression = m.compression;
        break;
      }
      [[fallthrough]];
    default:
      p.compression = COMPRESSION_ADOBE_DEFLATE;
      p.predictor = PREDICTOR_HORIZONTAL;
      break;
  }
  if (!takes_predictor(p.compression)) {
    p.predictor = PREDICTOR_NONE;
  } else if (p.compression == m.compression) {
    const bool known =
        m.predictor == PREDICTOR_HORIZONTAL || m.predictor == PREDICTOR_FLOATINGPOINT;
    p.predictor = known ? m.predictor : PREDICTOR_NONE;
  }
  // The floating-point predictor takes only floats.
  if (p.predictor == PREDICTOR_FLOATINGPOINT && p.format != SAMPLEFORMAT_IEEEFP)
    p.predictor = PREDICTOR_HORIZONTAL;
  if (p.predictor == PREDICTOR_HORIZONTAL && p.format == SAMPLEFORMAT_IEEEFP &&
      p.compression != m.compression)
    p.predictor = PREDICTOR_FLOATINGPOINT;
}

// The plan for an image of type 5 (float_type false) or 6. A new file is written as
// always, except that a 16-bit TIFF photograph saved as TIFF stays 16-bit; over the file
// read, the file keeps its integer sample type, grey layout, compression and tags.
Tiff_plan plan_for(const Hdr_image& image, const Write_source& source, bool float_type) {
  const File_extras& e = image.file_extras;
  Tiff_plan p;
  if (float_type) {
    p.bits = 32;
    p.format = SAMPLEFORMAT_IEEEFP;
  }
  const bool integer = e.sample_format == SAMPLEFORMAT_UINT || e.sample_format == SAMPLEFORMAT_INT;
  const bool sixteen_bit_photo = e.bits == 16 && e.sample_format == SAMPLEFORMAT_UINT;
  const bool half_floats = e.bits == 16 && e.sample_format == SAMPLEFORMAT_IEEEFP;
  if (!source.in_place) {
    if (!float_type && image.type == k_type_tiff8 && sixteen_bit_photo) p.bits = 16;
  } else if (float_type ? half_floats || (integer && (e.bits == 16 || e.bits == 32))
                        : integer && (e.bits == 8 || sixteen_bit_photo)) {
    p.bits = e.bits;
    p.format = e.sample_format;
  }
  // Wider integers carry no range tags: a reader might stretch the samples to them.
  p.range_tags = p.bits == 8 || p.format == SAMPLEFORMAT_IEEEFP;
  if (!source.in_place) return p;
  p.geometry = &e.geometry;
  p.carried = dynamic_cast<const Tiff_metadata*>(e.carried.get());
  if (p.carried) {
    keep_compression(p, *p.carried);
    p.grey_photometric = p.carried->grey_photometric;
    p.grey = p.carried->grey && planes_equal(image);
    p.white_is_zero = p.grey && p.grey_photometric == PHOTOMETRIC_MINISWHITE &&
                      p.format == SAMPLEFORMAT_UINT && p.bits <= 16;
  }
  return p;
}

// Contiguous samples of type T (RGB, or grey), written into the temporary file as the plan
// says; the range tags give the smallest and largest sample.
template <typename T>
void write_samples(const Hdr_image& image, const std::string& temp, const std::string& path,
                   const Tiff_plan& p) {
  const uint32_t width = image.width(), height = image.height();
  const uint16_t samples = p.grey ? 1 : 3;
  const uint64_t row_values = uint64_t(width) * samples;
  const uint64_t rows = uint64_t(height) * uint64_t(image.depth());
  double lo = 0, hi = 0;
  if (p.range_tags) {
    if constexpr (is_float_sample<T>) {
      value_range(image.data(), p.grey ? image.plane_size() : image.size(), lo, hi);
    } else {
      std::vector<T> row(row_values);
      T a = std::numeric_limits<T>::max(), b = std::numeric_limits<T>::lowest();
      for (uint64_t r = 0; r < rows; ++r) {
        sample_row(image, r, p.grey, p.white_is_zero, row.data());
        const auto [min, max] = std::minmax_element(row.begin(), row.end());
        a = std::min(a, *min);
        b = std::max(b, *max);
      }
      lo = a, hi = b;
    }
  }
  // BigTIFF only where classic TIFF's 32-bit offsets could overflow.
  const bool big = rows * row_values * sizeof(T) >= (uint64_t(1) << 31);
  Tiff_ptr tif(TIFFOpen(temp.c_str(), big ? "w8" : "w4"));
  if (!tif) throw Write_error("Cannot open image file for writing: " + path);
  TIFF* t = tif.get();
  const auto failed = [&] { return Write_error("Cannot write tiff data to file: " + path); };
  uint64_t exif = 0, gps = 0;
  if (p.carried && !write_tiff_side_directories(t, *p.carried, width, height, exif, gps))
    throw failed();
  for (uint32_t z = 0; z < uint32_t(image.depth()); ++z) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, p.format);
    if (p.range_tags) {
      TIFFSetField(t, TIFFTAG_SMINSAMPLEVALUE, lo);
      TIFFSetField(t, TIFFTAG_SMAXSAMPLEVALUE, hi);
    }
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, p.bits);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, p.grey ? p.grey_photometric : PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_COMPRESSION, p.compression);
    // The predictor exists only once its codec is chosen.
    if (p.predictor != PREDICTOR_NONE && !TIFFSetField(t, TIFFTAG_PREDICTOR, p.predictor))
      throw failed();
    const uint32_t rows_per_strip = set_strip_tags(t);
    if (z == 0 && p.carried && !set_tiff_carried_tags(t, *p.carried, *p.geometry, exif, gps))
      throw failed();
    if (!write_strips<T>(
            t, z, height, row_values, rows_per_strip,
            [&](uint64_t r, T* out) { sample_row(image, r, p.grey, p.white_is_zero, out); }) ||
        !TIFFWriteDirectory(t))
      throw failed();
  }
  tif.reset();
  // A file whose directory cannot be read back (full disk) must not replace the old one.
  Tiff_ptr check(TIFFOpen(temp.c_str(), "r"));
  uint32_t w = 0, h = 0;
  if (!check || !TIFFGetField(check.get(), TIFFTAG_IMAGEWIDTH, &w) ||
      !TIFFGetField(check.get(), TIFFTAG_IMAGELENGTH, &h) || w != width || h != height)
    throw failed();
}

void write_planned(const Hdr_image& image, const std::string& path, const Tiff_plan& p) {
  if (image.spectrum() != 3) throw Write_error("Cannot write image data to file: " + path);
  write_file_atomically(path, [&](const std::string& temp) {
    const bool is_signed = p.format == SAMPLEFORMAT_INT;
    if (p.format == SAMPLEFORMAT_IEEEFP && p.bits == 16)
      write_samples<half>(image, temp, path, p);
    else if (p.format == SAMPLEFORMAT_IEEEFP)
      write_samples<float>(image, temp, path, p);
    else if (p.bits == 8)
      is_signed ? write_samples<int8_t>(image, temp, path, p)
                : write_samples<uint8_t>(image, temp, path, p);
    else if (p.bits == 16)
      is_signed ? write_samples<int16_t>(image, temp, path, p)
                : write_samples<uint16_t>(image, temp, path, p);
    else
      is_signed ? write_samples<int32_t>(image, temp, path, p)
                : write_samples<uint32_t>(image, temp, path, p);
  });
}

}  // namespace

void write_tiff8(const Hdr_image& image, const std::string& path, const Write_source& source) {
  write_planned(image, path, plan_for(image, source, false));
}

void write_tiff_float_rgb(const Hdr_image& image, const std::string& path,
                          const Write_source& source) {
  write_planned(image, path, plan_for(image, source, true));
}

void write_tiff_float(const Hdr_image& image, TIFF* handle, const std::string& path,
                      const std::function<bool(TIFF*)>& more_tags) {
  Tiff_ptr tif(handle);
  if (image.is_empty())
    throw CImgInstanceException(
        "CImg<%s>::save_tiff() : Instance image (%u,%u,%u,%u,%p) is empty (file '%s').", "float",
        image.width(), image.height(), image.depth(), image.spectrum(),
        static_cast<const void*>(image.data()), path.c_str());
  if (!tif) {
    tif.reset(TIFFOpen(path.c_str(), "w"));
    if (!tif)
      throw CImgIOException("CImg<%s>::save_tiff() : File '%s', error while writing tiff file.",
                            "float", path.c_str());
  }
  const uint32_t width = image.width(), height = image.height();
  const uint16_t samples = uint16_t(image.spectrum());
  for (uint32_t z = 0; z < uint32_t(image.depth()); ++z) {
    TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 32);
    const uint32_t rows_per_strip = set_strip_tags(tif.get());
    if (more_tags && !more_tags(tif.get()))
      throw CImgIOException("CImg<%s>::save_tiff() : File '%s', error while writing tiff file.",
                            "float", path.c_str());
    if (!write_strips<float>(tif.get(), z, height, uint64_t(width) * samples, rows_per_strip,
                             [&](uint64_t r, float* out) { interleave_row(image, r, out); }))
      throw CImgIOException(
          "CImg<%s>::save_tiff() : File '%s', an error occure while writing a strip.", "float",
          path.c_str());
    if (!TIFFWriteDirectory(tif.get()))
      throw CImgIOException("CImg<%s>::save_tiff() : File '%s', error while writing tiff file.",
                            "float", path.c_str());
  }
}

void write_tiff_logluv(const Hdr_image& image, const std::string& path,
                       const Write_source& source) {
  Hdr_image xyz(image);  // the caller's image keeps its RGB values
  rgb_to_xyz(xyz);
  Atomic_file target(path);
  TIFF* tif = TIFFOpen(target.temp_path().c_str(), "w");
  if (!tif) throw Write_error("Cannot open image file for writing: " + path);
  const Tiff_metadata* carried =
      source.in_place ? dynamic_cast<const Tiff_metadata*>(image.file_extras.carried.get())
                      : nullptr;
  uint64_t exif = 0, gps = 0;
  if (carried &&
      !write_tiff_side_directories(tif, *carried, image.width(), image.height(), exif, gps)) {
    TIFFClose(tif);
    throw Write_error("Cannot write tiff data to file: " + path);
  }
  // The data format pseudo-tag exists only once the SGILOG codec is selected.
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_SGILOG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_LOGLUV);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
  std::function<bool(TIFF*)> carried_tags;
  if (carried)
    carried_tags = [&](TIFF* t) {
      return set_tiff_carried_tags(t, *carried, image.file_extras.geometry, exif, gps);
    };
  write_tiff_float(xyz, tif, path, carried_tags);
  target.commit();
}
