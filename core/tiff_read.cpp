// TIFF reader on libtiff. Pixels are read with bounds-checked scanline or tile reads (or
// libtiff's RGBA reader for palette, CMYK, YCbCr and sub-byte kinds), straight into planes.
#include "core/tiff_read.h"

#include <Imath/half.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#include "core/color_xyz.h"
#include "core/float_planes.h"
#include "core/hdr_image.h"
#include "core/image_errors.h"
#include "core/image_limits.h"
#include "core/regular_file.h"
#include "core/tiff_metadata.h"

namespace {

// A scanline or tile buffer above this size is refused: no sound file needs one, and a
// hostile header must not size the allocation.
constexpr uint64_t k_max_chunk_bytes = 1ull << 28;

// SGILOG (32-bit) and SGILOG24 (24-bit) compression codes.
constexpr uint16_t k_sgilog = 34676;
constexpr uint16_t k_sgilog24 = 34677;

struct Tiff_closer {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using Tiff_ptr = std::unique_ptr<TIFF, Tiff_closer>;

Tiff_ptr open_tiff(const std::string& path) {
  // An opened TIFF owns the descriptor and closes it; a failed open leaves it to us.
  const int fd = open_regular_fd(path);
  Tiff_ptr tif(fd < 0 ? nullptr : TIFFFdOpen(fd, path.c_str(), "r"));
  if (!tif) {
    if (fd >= 0) close(fd);
    throw Read_error("Cannot open TIFF file: " + path);
  }
  return tif;
}

uint16_t photometric_of(TIFF* tif, const std::string& path) {
  uint16_t photometric = 0;
  if (!TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &photometric))
    throw Read_error("TIFF has unspecified photometric type: " + path);
  return photometric;
}

uint16_t compression_of(TIFF* tif) {
  uint16_t compression = COMPRESSION_NONE;
  if (!TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression)) compression = COMPRESSION_NONE;
  return compression;
}

bool is_sgilog(uint16_t compression) {
  return compression == k_sgilog || compression == k_sgilog24;
}

[[noreturn]] void data_error(const std::string& path) {
  throw Read_error("Cannot read TIFF data from file: " + path);
}

// Chunk buffer of n bytes, refused when n is 0 or absurd.
std::unique_ptr<uint8_t[]> chunk_buffer(uint64_t n, const std::string& path) {
  if (n == 0 || n > k_max_chunk_bytes) data_error(path);
  std::unique_ptr<uint8_t[]> buf(new (std::nothrow) uint8_t[size_t(n)]);
  if (!buf) data_error(path);
  return buf;
}

// Converts count pixels of samples of type S, stride samples apart, into channels planes
// of type T (out[c][x] = sample c of pixel x), clamped to the loaded value range (byte
// planes: loaded_sample of that value). True when a value of the image type's planes was
// clamped. The channel count is a template argument so the inner loop has no channel loop
// of its own.
template <typename S, typename T, uint32_t channels>
bool to_planes(const uint8_t* src, uint64_t count, uint32_t stride, T* const* out) {
  const size_t step = size_t(stride) * sizeof(S);
  bool clamped = false;
  for (uint64_t x = 0; x < count; ++x, src += step)
    for (uint32_t c = 0; c < channels; ++c) {
      S v;
      std::memcpy(&v, src + c * sizeof(S), sizeof(S));
      if constexpr (std::is_same<S, uint8_t>::value && std::is_same<T, uint8_t>::value) {
        out[c][x] = v;
      } else if constexpr (std::is_same<S, uint16_t>::value) {
        // A 16-bit photograph: levels of 0..65535 on 0..255 with fractions, as a 16-bit
        // PNG's (its byte planes the nearest levels).
        out[c][x] = loaded_sample<T>(sixteen_bit_on_byte_range(v));
      } else if constexpr (std::is_unsigned<S>::value) {  // always in range
        out[c][x] = loaded_sample<T>(float(v));
      } else {
        const float f = float(v);
        const float kept = clamp_loaded_value(f);
        // NaN passes, and is no change.
        clamped |= kept != f && f == f;
        out[c][x] = loaded_sample<T>(kept);
      }
    }
  return clamped && std::is_same<T, float>::value;
}

template <typename S, typename T>
bool samples_to_planes(const uint8_t* src, uint64_t count, uint32_t stride, uint32_t channels,
                       T* const* out) {
  // The common HDR layout (float RGB, no extra samples) has a vectorised split.
  if constexpr (std::is_same<S, float>::value && std::is_same<T, float>::value) {
    if (channels == 3 && stride == 3 && reinterpret_cast<uintptr_t>(src) % alignof(float) == 0)
      return split_rgb_clamped(reinterpret_cast<const float*>(src), count, out[0], out[1], out[2]);
  }
  if (channels == 3) return to_planes<S, T, 3>(src, count, stride, out);
  return to_planes<S, T, 1>(src, count, stride, out);
}

// True when one of count samples of type S, stride samples apart, is below full opacity:
// the largest value of an integer type, 1 for a floating-point one. NaN counts as clear.
template <typename S>
bool any_clear(const uint8_t* src, uint64_t count, uint32_t stride) {
  double opaque = 1.0;
  if constexpr (std::is_integral<S>::value) opaque = double(std::numeric_limits<S>::max());
  const size_t step = size_t(stride) * sizeof(S);
  for (uint64_t x = 0; x < count; ++x, src += step) {
    S v;
    std::memcpy(&v, src, sizeof(S));
    if (!(double(v) >= opaque)) return true;
  }
  return false;
}

template <typename T>
using Convert_fn = bool (*)(const uint8_t*, uint64_t, uint32_t, uint32_t, T* const*);
using Clear_fn = bool (*)(const uint8_t*, uint64_t, uint32_t);

template <typename S, typename T>
struct Sample_fns {
  static constexpr Convert_fn<T> convert = samples_to_planes<S, T>;
  static constexpr Clear_fn clear = any_clear<S>;
};

// The conversion and the opacity test of a sample type; false when it is no type the
// reader takes.
template <typename T>
bool sample_fns(uint16_t bits, uint16_t format, Convert_fn<T>& convert, Clear_fn& clear) {
  auto set = [&](auto fns) {
    convert = decltype(fns)::convert;
    clear = decltype(fns)::clear;
    return true;
  };
  switch (format) {
    case SAMPLEFORMAT_UINT:
      if (bits == 8) return set(Sample_fns<uint8_t, T>());
      if (bits == 16) return set(Sample_fns<uint16_t, T>());
      if (bits == 32) return set(Sample_fns<uint32_t, T>());
      break;
    case SAMPLEFORMAT_INT:
      if (bits == 8) return set(Sample_fns<int8_t, T>());
      if (bits == 16) return set(Sample_fns<int16_t, T>());
      if (bits == 32) return set(Sample_fns<int32_t, T>());
      break;
    case SAMPLEFORMAT_IEEEFP:
      if (bits == 16) return set(Sample_fns<half, T>());
      if (bits == 32) return set(Sample_fns<float, T>());
      if (bits == 64) return set(Sample_fns<double, T>());
      break;
  }
  return false;
}

struct Layout {
  uint32_t width = 0, height = 0;
  uint16_t samples = 1, bits = 8, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
  uint32_t keep = 1;   // channels delivered: 1 for grey (with or without alpha), else 3
  int32_t alpha = -1;  // sample of each pixel that holds alpha; -1 when none is checked
};

// What reading the samples found beyond the channels kept.
struct Sample_findings {
  bool clamped = false;      // a value brought into the loaded range
  bool transparent = false;  // the alpha sample below full opacity somewhere
};

// Whole-byte samples read as they are stored, scanline by scanline or tile by tile; the
// alpha sample, when the layout names one, is looked at in the same reads.
template <typename T>
Sample_findings read_samples(TIFF* tif, const Layout& l, cimg_library::CImg<T>& image,
                             const std::string& path) {
  Convert_fn<T> convert = nullptr;
  Clear_fn clear = nullptr;
  if (!sample_fns<T>(l.bits, l.format, convert, clear)) data_error(path);
  Sample_findings found;
  const uint32_t bytes = l.bits / 8;
  const bool separate = l.planar == PLANARCONFIG_SEPARATE && l.samples > 1;
  const uint32_t per_pixel = separate ? 1 : l.samples;  // samples per pixel in one chunk
  const uint64_t plane = uint64_t(l.width) * l.height;
  T* const data = image.data();
  const bool check_alpha = l.alpha >= 0 && uint32_t(l.alpha) < l.samples;
  // Separate planes: one pass per channel kept, and one over the alpha plane; contiguous
  // chunks hold every sample of a pixel.
  const uint32_t passes = separate ? l.keep + (check_alpha ? 1 : 0) : 1;
  // The sample a pass reads (separate planes) and whether it is the alpha pass.
  auto pass_sample = [&](uint32_t pass) { return pass < l.keep ? pass : uint32_t(l.alpha); };
  // One row of count pixels of a chunk into the planes at pixel at, and its alpha looked at.
  auto row = [&](const uint8_t* src, uint32_t pass, uint64_t at, uint64_t count) {
    if (separate) {
      if (pass >= l.keep) {
        found.transparent = found.transparent || clear(src, count, 1);
        return;
      }
      T* out[1] = {data + pass * plane + at};
      found.clamped |= convert(src, count, 1, 1, out);
      return;
    }
    T* out[3];
    for (uint32_t c = 0; c < l.keep; ++c) out[c] = data + c * plane + at;
    found.clamped |= convert(src, count, per_pixel, l.keep, out);
    if (check_alpha && !found.transparent)
      found.transparent = clear(src + uint64_t(l.alpha) * bytes, count, per_pixel);
  };

  if (TIFFIsTiled(tif)) {
    uint32_t tw = 0, th = 0;
    if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &th) ||
        tw == 0 || th == 0)
      data_error(path);
    const uint64_t tile_bytes = uint64_t(tw) * th * per_pixel * bytes;
    if (tile_bytes > k_max_chunk_bytes || uint64_t(TIFFTileSize64(tif)) != tile_bytes)
      data_error(path);
    std::unique_ptr<uint8_t[]> buf = chunk_buffer(tile_bytes, path);
    for (uint32_t pass = 0; pass < passes; ++pass)
      for (uint32_t ty = 0; ty < l.height; ty += th)
        for (uint32_t tx = 0; tx < l.width; tx += tw) {
          const uint16_t sample = uint16_t(separate ? pass_sample(pass) : 0);
          if (TIFFReadEncodedTile(tif, TIFFComputeTile(tif, tx, ty, 0, sample), buf.get(),
                                  tmsize_t(tile_bytes)) < 0)
            data_error(path);
          const uint32_t cols = std::min(tw, l.width - tx);
          const uint32_t rows = std::min(th, l.height - ty);
          for (uint32_t y = 0; y < rows; ++y)
            row(buf.get() + uint64_t(y) * tw * per_pixel * bytes, pass,
                uint64_t(ty + y) * l.width + tx, cols);
        }
    return found;
  }

  const uint64_t line_bytes = uint64_t(l.width) * per_pixel * bytes;
  if (uint64_t(TIFFScanlineSize64(tif)) != line_bytes) data_error(path);
  std::unique_ptr<uint8_t[]> buf = chunk_buffer(line_bytes, path);
  for (uint32_t pass = 0; pass < passes; ++pass)
    for (uint32_t y = 0; y < l.height; ++y) {
      const uint16_t sample = uint16_t(separate ? pass_sample(pass) : 0);
      if (TIFFReadScanline(tif, buf.get(), y, sample) < 0) data_error(path);
      row(buf.get(), pass, uint64_t(y) * l.width, l.width);
    }
  return found;
}

// The orientation libtiff's RGBA reader is asked for: upright for the first four codes,
// which it turns exactly; the others it would only mirror, so they stay as stored, as the
// samples of every other kind are read.
uint16_t raster_orientation(TIFF* tif) {
  uint16_t stored = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &stored);
  return stored >= ORIENTATION_LEFTTOP && stored <= ORIENTATION_LEFTBOT ? stored
                                                                        : ORIENTATION_TOPLEFT;
}

// libtiff's RGBA reader into width x height packed pixels.
std::unique_ptr<uint32_t[]> read_raster(TIFF* tif, const Layout& l, const std::string& path) {
  char message[1024];
  if (!TIFFRGBAImageOK(tif, message)) data_error(path);
  const uint64_t n = uint64_t(l.width) * l.height;
  std::unique_ptr<uint32_t[]> raster(new (std::nothrow) uint32_t[size_t(n)]);
  if (!raster) data_error(path);
  // Stop at the first bad strip: a failure must be reported, not shown as black rows.
  if (!TIFFReadRGBAImageOriented(tif, l.width, l.height, raster.get(), raster_orientation(tif), 1))
    data_error(path);
  return raster;
}

// The kinds whose values only make sense through libtiff's colour conversion.
bool needs_rgba_reader(const Layout& l, uint16_t photometric) {
  return l.bits < 8 ||
         (photometric >= PHOTOMETRIC_PALETTE && l.format == SAMPLEFORMAT_UINT && l.bits == 8);
}

// libtiff's RGBA reader: palette, CMYK, YCbCr and sub-byte kinds as 8-bit R, G, B. True
// when the layout names an alpha sample and a pixel is less than opaque.
template <typename T>
bool read_rgba(TIFF* tif, const Layout& l, cimg_library::CImg<T>& image, const std::string& path) {
  const uint64_t n = uint64_t(l.width) * l.height;
  const std::unique_ptr<uint32_t[]> raster = read_raster(tif, l, path);
  image.assign(l.width, l.height, 1, 3);
  T* r = image.data();
  T* g = r + n;
  T* b = g + n;
  uint32_t alpha = 255;
  for (uint64_t i = 0; i < n; ++i) {
    const uint32_t p = raster[i];
    r[i] = T(TIFFGetR(p));
    g[i] = T(TIFFGetG(p));
    b[i] = T(TIFFGetB(p));
    alpha &= TIFFGetA(p);
  }
  return l.alpha >= 0 && alpha != 255;
}

// How far outside the RGB range LogLuv's own rounding of chromaticity puts a saturated
// colour (its most negative component over its largest): measured over every hue at full
// saturation, up to 1.5 % for SGILOG (steps of 1/410) and 3.5 % for SGILOG24 (coarser
// steps, dithered by default). Twice that or more, the colour lay outside in the file.
double logluv_rounding(uint16_t compression) {
  return compression == k_sgilog24 ? 1.0 / 12 : 1.0 / 32;
}

// Whether a page follows the first directory, read after it: reduced-resolution copies
// (previews, made from a page) do not count. Moves the handle to the directories read.
bool further_page(TIFF* t) {
  // libtiff refuses a chain that loops back; the bound keeps a long chain of previews short.
  for (int walked = 0; walked < 64 && TIFFReadDirectory(t); ++walked) {
    uint32_t kind = 0;
    if (!TIFFGetField(t, TIFFTAG_SUBFILETYPE, &kind) || !(kind & FILETYPE_REDUCEDIMAGE))
      return true;
  }
  return false;
}

// Samples of a photograph: at most 8 bits, or 16-bit unsigned integers (finer steps of the
// same range, as a 16-bit PNG's). Floating-point and the other integer kinds hold measured
// values: an HDR image.
bool photograph_samples(uint16_t bits, uint16_t format) {
  return bits < 9 || (bits == 16 && format == SAMPLEFORMAT_UINT);
}

// A grey photograph stored white at 0 (scanners, fax-like documents), whose samples the
// planes would otherwise show as a negative.
bool white_is_zero(uint16_t photometric, const Layout& l) {
  return photometric == PHOTOMETRIC_MINISWHITE && l.format == SAMPLEFORMAT_UINT &&
         photograph_samples(l.bits, l.format);
}

// Turns white-at-0 samples, loaded on 0..255, into the black-at-0 values shown: the value
// of the inverted code, exactly as a black-at-0 file of those codes loads (bytes have no
// rounding tie to break: a 16-bit code never lies halfway between two levels).
template <typename T>
void show_black_at_zero(cimg_library::CImg<T>& image, uint16_t bits) {
  if (std::is_floating_point<T>::value && bits == 16) {
    for (T& v : image) v = T(sixteen_bit_on_byte_range(65535 - uint32_t(std::lround(v * 257.0))));
    return;
  }
  for (T& v : image) v = T(255 - v);
}

// A palette's alpha sample, which libtiff's RGBA reader leaves out: true when a pixel is
// less than opaque (8-bit samples).
bool palette_alpha_clear(TIFF* tif, const Layout& l, const std::string& path) {
  cimg_library::CImg<uint8_t> indices(l.width, l.height, 1, 1);
  Layout indices_only = l;
  indices_only.keep = 1;
  return read_samples(tif, indices_only, indices, path).transparent;
}

// Colour samples per pixel of a photometric interpretation (the rest are extra samples).
uint32_t colour_samples(uint16_t photometric, uint16_t samples) {
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_PALETTE:
    case PHOTOMETRIC_MASK:
    case PHOTOMETRIC_LOGL:
      return 1;
    case PHOTOMETRIC_SEPARATED:
      return std::min<uint32_t>(samples, 4);
    default:
      return samples < 3 ? 1 : 3;
  }
}

// What the file holds that the samples read into the image do not: its depth, inks, extra
// samples and layers, all from the tags of its first directory. Names the alpha sample in l (the
// first extra sample, when declared as alpha), whose opacity the read then tells.
File_extras file_extras_of(TIFF* t, Layout& l, uint16_t photometric) {
  File_extras e;
  e.bits = l.bits;
  e.sample_format = l.format;
  e.cmyk = photometric == PHOTOMETRIC_SEPARATED;
  // Photoshop keeps a layered document beside the flattened picture in this tag.
  uint32_t layer_bytes = 0;
  void* layers = nullptr;
  e.layers = TIFFGetField(t, TIFFTAG_IMAGESOURCEDATA, &layer_bytes, &layers) && layer_bytes > 0;
  const uint32_t colours = colour_samples(photometric, l.samples);
  const uint32_t extra = l.samples > colours ? l.samples - colours : 0;
  uint16_t declared = 0;
  uint16_t* kinds = nullptr;
  const bool alpha = extra > 0 && TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &declared, &kinds) &&
                     declared > 0 && kinds &&
                     (kinds[0] == EXTRASAMPLE_ASSOCALPHA || kinds[0] == EXTRASAMPLE_UNASSALPHA);
  if (alpha) l.alpha = int32_t(colours);
  // One alpha sample is lost only where it is not opaque; any other sample is lost.
  e.extra_samples = extra > (alpha ? 1u : 0u);
  return e;
}

}  // namespace

void read_tiff_header(const std::string& path, uint32_t& width, uint32_t& height, uint32_t& type) {
  Tiff_ptr tif = open_tiff(path);
  uint32_t w = 0, h = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) ||
      !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h))
    throw Read_error("Cannot get resolution of TIFF file: " + path);
  uint16_t bits = 1, format = SAMPLEFORMAT_UINT;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &format);
  const uint16_t compression = compression_of(tif.get());
  const uint16_t photometric = photometric_of(tif.get(), path);
  if (photometric == PHOTOMETRIC_LOGLUV) {
    if (!is_sgilog(compression))
      throw Read_error("Only support SGILOG compressed LogLuv data: " + path);
    type = k_type_tiff_logluv;
  } else if (photometric == PHOTOMETRIC_LOGL) {
    if (!is_sgilog(compression))
      throw Read_error("Only support SGILOG compressed LogL data: " + path);
    type = k_type_tiff_logl;
  } else {
    type = photograph_samples(bits, format) ? k_type_tiff8 : k_type_tiff_float;
  }
  width = w;
  height = h;
}

namespace {

// What the HDR data of a file (LogLuv, LogL, floating-point or wide integer samples) is
// called when an exposure is read from it.
[[noreturn]] void not_an_exposure(const std::string& path) {
  throw Read_error(
      "Cannot use an HDR TIFF (floating-point, LogLuv or wide integer samples) as an "
      "exposure: " +
      path);
}

// Image: Hdr_image, or Rgb8_image for byte planes (an exposure: photographs only).
template <typename Image>
void read_planes(Image& image, const std::string& path) {
  constexpr bool hdr_image = std::is_same<Image, Hdr_image>::value;
  Tiff_ptr tif = open_tiff(path);
  TIFF* t = tif.get();
  Layout l;
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &l.planar);
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &l.bits);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &l.format);
  const uint16_t compression = compression_of(t);
  const uint16_t photometric = photometric_of(t, path);
  const bool sgilog = photometric == PHOTOMETRIC_LOGL || photometric == PHOTOMETRIC_LOGLUV;
  if (sgilog) {
    if (!is_sgilog(compression))
      throw Read_error("Only support SGILOG compressed LogLuv data: " + path);
    // The codec then delivers 32-bit floats (XYZ, or Y alone).
    if (!TIFFSetField(t, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT)) data_error(path);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &l.format);
  }
  // Bytes are read for merging and fusing exposures, whose levels an HDR image has not (its
  // values of 0..1 would become levels 0 and 1).
  if constexpr (!hdr_image)
    if (sgilog || !photograph_samples(l.bits, l.format)) not_an_exposure(path);
  if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &l.width) ||
      !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &l.height) || !image_size_ok(l.width, l.height))
    data_error(path);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
  if (l.samples == 0) data_error(path);
  // Grey keeps its one sample whatever extra samples follow it (alpha and others).
  l.keep = colour_samples(photometric, l.samples) < 3 ? 1 : 3;
  const bool rgba = !sgilog && needs_rgba_reader(l, photometric);
  // What the image will not hold of the file, and the tags a rewrite of it writes back, for
  // the image type's planes (byte planes feed HDR creation, which writes no file back).
  File_extras extras;
  if constexpr (hdr_image) extras = file_extras_of(t, l, photometric);
  try {
    std::shared_ptr<Tiff_metadata> carried;
    uint64_t exif_offset = 0, gps_offset = 0;
    if constexpr (hdr_image) {
      carried = std::make_shared<Tiff_metadata>();
      read_tiff_main_tags(t, *carried);
      tiff_side_offsets(t, exif_offset, gps_offset);
      carried->orientation_applied = rgba && carried->orientation <= ORIENTATION_BOTLEFT;
      carried->grey =
          photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
      // libtiff's colour conversion delivers black at 0.
      if (carried->grey && !rgba) carried->grey_photometric = photometric;
    }
    if (rgba) {
      // Looked at first: the scanline reads cannot follow the RGBA reader's strip reads.
      if constexpr (hdr_image)
        if (l.alpha >= 0 && photometric == PHOTOMETRIC_PALETTE && l.bits == 8)
          extras.transparent = palette_alpha_clear(t, l, path);
      extras.transparent = read_rgba(t, l, image, path) || extras.transparent;
    } else {
      image.assign(l.width, l.height, 1, l.keep);
      const Sample_findings found = read_samples(t, l, image, path);
      extras.clamped = found.clamped;
      extras.transparent = found.transparent;
      if (white_is_zero(photometric, l)) show_black_at_zero(image, l.bits);
      if constexpr (hdr_image)
        if (photometric == PHOTOMETRIC_LOGLUV && l.keep == 3)
          extras.clamped |= xyz_to_rgb(image) > logluv_rounding(compression);
    }
    if constexpr (hdr_image) {
      extras.more_images = further_page(t) ? 1 : 0;
      read_tiff_side_directories(t, *carried, exif_offset, gps_offset);
      extras.carried = std::move(carried);
      image.file_extras = std::move(extras);
    }
  } catch (const Read_error&) {
    image.assign();
    throw;
  } catch (const std::exception&) {
    // Allocation failures of the planes and of the tags kept.
    image.assign();
    data_error(path);
  }
}

}  // namespace

void read_tiff(Hdr_image& image, const std::string& path) { read_planes(image, path); }

void read_tiff(Rgb8_image& image, const std::string& path) { read_planes(image, path); }
