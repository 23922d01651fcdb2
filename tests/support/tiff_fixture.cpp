// libtiff fixture writers.
#include "tests/support/tiff_fixture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

struct Tiff_closer {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using Tiff_ptr = std::unique_ptr<TIFF, Tiff_closer>;

// Throws rather than returning null, so a fixture that cannot be created stops the test at the
// writer.
Tiff_ptr open_for_writing(const std::string& path) {
  Tiff_ptr tif(TIFFOpen(path.c_str(), "w"));
  if (!tif) throw std::runtime_error("cannot create " + path);
  return tif;
}

void check(int ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("libtiff refused: ") + what);
}

// Writes interleaved float rows of samples_per_pixel values through the SGILOG codec.
void write_sgilog(const std::string& path, uint32_t width, uint32_t height, uint16_t spp,
                  uint16_t photometric, uint16_t compression, const float* data) {
  Tiff_ptr tif = open_for_writing(path);
  TIFF* t = tif.get();
  check(TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width), "width");
  check(TIFFSetField(t, TIFFTAG_IMAGELENGTH, height), "length");
  check(TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp), "samples");
  check(TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG), "planar");
  check(TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric), "photometric");
  check(TIFFSetField(t, TIFFTAG_COMPRESSION, compression), "compression");
  // Only valid once the codec is chosen.
  check(TIFFSetField(t, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT), "sgilog data format");
  // With the float data format the codec takes 32-bit IEEE samples, so the bits and format tags
  // follow the codec setting.
  check(TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 32), "bits");
  check(TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP), "sample format");
  check(TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0)), "rows per strip");
  std::vector<float> row(size_t(width) * spp);
  for (uint32_t y = 0; y < height; ++y) {
    // Each row is copied into a scratch buffer because TIFFWriteScanline takes a non-const pointer
    // and the input is const.
    std::memcpy(row.data(), data + size_t(y) * width * spp, row.size() * sizeof(float));
    // TIFFWriteScanline returns 1 per row written; anything else throws.
    check(TIFFWriteScanline(t, row.data(), y, 0) == 1, "scanline");
  }
}

}  // namespace

namespace {

// One image: the tags and data of the current directory.
void write_page(TIFF* t, const Tiff_layout& l, const void* data) {
  check(TIFFSetField(t, TIFFTAG_IMAGEWIDTH, l.width), "width");
  check(TIFFSetField(t, TIFFTAG_IMAGELENGTH, l.height), "length");
  check(TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, l.samples), "samples");
  check(TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, l.bits), "bits");
  check(TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, l.sample_format), "sample format");
  check(TIFFSetField(t, TIFFTAG_PLANARCONFIG, l.planar), "planar");
  // Leaving the tag out lets tests cover files that lack Photometric.
  if (l.write_photometric)
    check(TIFFSetField(t, TIFFTAG_PHOTOMETRIC, l.photometric), "photometric");
  check(TIFFSetField(t, TIFFTAG_COMPRESSION, l.compression), "compression");
  if (l.predictor != PREDICTOR_NONE)
    check(TIFFSetField(t, TIFFTAG_PREDICTOR, l.predictor), "predictor");
  if (!l.extra_samples.empty())
    check(TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(l.extra_samples.size()),
                       l.extra_samples.data()),
          "extra samples");
  if (!l.colormap.empty()) {
    // The table is stored as all reds, then all greens, then all blues; an 8-bit palette of 768
    // entries gives n = 256.
    const size_t n = l.colormap.size() / 3;
    check(TIFFSetField(t, TIFFTAG_COLORMAP, l.colormap.data(), l.colormap.data() + n,
                       l.colormap.data() + 2 * n),
          "colormap");
  }

  const auto* bytes = static_cast<const uint8_t*>(data);
  const bool separate = l.planar == PLANARCONFIG_SEPARATE;
  // Separate planes are written one sample per pixel, plane after plane; contiguous data is one
  // plane holding all samples.
  const uint16_t planes = separate ? l.samples : 1;
  const uint16_t per_pixel = separate ? 1 : l.samples;
  // Rows round up to whole bytes: 12 one-bit samples take (12 + 7) / 8 = 2 bytes, and 16 RGB
  // pixels of 32 bits take 192.
  const size_t row_bytes = (size_t(l.width) * per_pixel * l.bits + 7) / 8;
  const size_t plane_bytes = row_bytes * l.height;

  if (l.tile) {
    check(TIFFSetField(t, TIFFTAG_TILEWIDTH, l.tile), "tile width");
    check(TIFFSetField(t, TIFFTAG_TILELENGTH, l.tile), "tile length");
    if (l.bits % 8) throw std::invalid_argument("tiled fixtures need whole-byte samples");
    const size_t px = size_t(per_pixel) * l.bits / 8;
    // TIFFTileSize depends on the tile tags just set, so the buffer is sized after them.
    std::vector<uint8_t> tile(size_t(TIFFTileSize(t)));
    for (uint16_t s = 0; s < planes; ++s)
      for (uint32_t ty = 0; ty < l.height; ty += l.tile)
        for (uint32_t tx = 0; tx < l.width; tx += l.tile) {
          // Cleared for every tile so edge tiles running past the image hold zeros rather than the
          // previous tile's pixels.
          std::fill(tile.begin(), tile.end(), 0);
          for (uint32_t y = ty; y < std::min(ty + l.tile, l.height); ++y)
            for (uint32_t x = tx; x < std::min(tx + l.tile, l.width); ++x)
              std::memcpy(&tile[(size_t(y - ty) * l.tile + (x - tx)) * px],
                          bytes + s * plane_bytes + y * row_bytes + x * px, px);
          // TIFFWriteTile returns -1 on failure.
          check(TIFFWriteTile(t, tile.data(), tx, ty, 0, s) >= 0, "tile");
        }
    return;
  }
  check(TIFFSetField(t, TIFFTAG_ROWSPERSTRIP,
                     l.rows_per_strip ? l.rows_per_strip : TIFFDefaultStripSize(t, 0)),
        "rows per strip");
  std::vector<uint8_t> row(row_bytes);
  for (uint16_t s = 0; s < planes; ++s)
    for (uint32_t y = 0; y < l.height; ++y) {
      std::memcpy(row.data(), bytes + s * plane_bytes + y * row_bytes, row_bytes);
      check(TIFFWriteScanline(t, row.data(), y, s) == 1, "scanline");
    }
}

// A side directory made by create and filled by set; returns its offset.
uint64_t write_side_directory(TIFF* t, int (*create)(TIFF*),
                              const std::function<void(TIFF*)>& set) {
  // create returns 0 on success; the tags set next land in this custom directory.
  check(create(t) == 0, "side directory");
  set(t);
  uint64_t offset = 0;
  check(TIFFWriteCustomDirectory(t, &offset), "side directory");
  // Frees the side directory's fields so the next directory starts empty.
  TIFFFreeDirectory(t);
  return offset;
}

}  // namespace

void write_tiff(const std::string& path, const Tiff_layout& l, const void* data) {
  Tiff_ptr tif = open_for_writing(path);
  uint64_t exif = 0, gps = 0;
  // Side directories are written first so their offsets are known when the main directory is
  // filled.
  if (l.exif_tags) exif = write_side_directory(tif.get(), TIFFCreateEXIFDirectory, l.exif_tags);
  if (l.gps_tags) gps = write_side_directory(tif.get(), TIFFCreateGPSDirectory, l.gps_tags);
  // After a side directory a new main directory must be started; when none was written the first
  // directory is already current.
  if (exif || gps) check(TIFFCreateDirectory(tif.get()) == 0, "directory");
  for (uint16_t page = 0; page < l.pages; ++page) {
    if (page == 0) {
      // Caller tags and the EXIF and GPS pointers go only on the first page.
      if (l.tags) l.tags(tif.get());
      if (exif) check(TIFFSetField(tif.get(), TIFFTAG_EXIFIFD, exif), "EXIF offset");
      if (gps) check(TIFFSetField(tif.get(), TIFFTAG_GPSIFD, gps), "GPS offset");
    }
    if (page > 0)
      check(TIFFSetField(tif.get(), TIFFTAG_SUBFILETYPE, l.later_subfile_type), "subfile");
    if (page == 0 && !l.image_source_data.empty())
      check(TIFFSetField(tif.get(), TIFFTAG_IMAGESOURCEDATA, uint32_t(l.image_source_data.size()),
                         l.image_source_data.data()),
            "image source data");
    // Every page writes the same layout and data.
    write_page(tif.get(), l, data);
    // Each page but the last is closed here; the last directory is written when Tiff_closer closes
    // the file.
    if (page + 1 < l.pages) check(TIFFWriteDirectory(tif.get()), "directory");
  }
}

void write_tiff_logluv(const std::string& path, uint32_t width, uint32_t height, const float* xyz,
                       uint16_t compression) {
  write_sgilog(path, width, height, 3, PHOTOMETRIC_LOGLUV, compression, xyz);
}

void write_tiff_logl(const std::string& path, uint32_t width, uint32_t height, const float* y) {
  write_sgilog(path, width, height, 1, PHOTOMETRIC_LOGL, COMPRESSION_SGILOG, y);
}

void tiff_first_strip(const std::string& path, uint64_t& offset, uint64_t& bytes) {
  Tiff_ptr tif(TIFFOpen(path.c_str(), "r"));
  if (!tif) throw std::runtime_error("cannot open " + path);
  uint64_t* offsets = nullptr;
  uint64_t* counts = nullptr;
  const bool tiled = TIFFIsTiled(tif.get());
  check(TIFFGetField(tif.get(), tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets),
        "offsets");
  check(TIFFGetField(tif.get(), tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts),
        "byte counts");
  // The arrays belong to the open file, so the first entries are copied out before it closes.
  offset = offsets[0];
  bytes = counts[0];
}

void set_georeferencing_tags(TIFF* t) {
  // Arrays rather than literals because TIFFFieldInfo's name member is a non-const char pointer.
  static char scale_name[] = "ModelPixelScale", tie_name[] = "ModelTiepoint";
  const TIFFFieldInfo fields[] = {
      {33550, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, scale_name},
      {33922, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, tie_name}};
  // Registers the two tags so libtiff accepts them in TIFFSetField.
  TIFFMergeFieldInfo(t, fields, 2);
  const double scale[3] = {0.5, 0.5, 0}, tie[6] = {0, 0, 0, 440720, 3751320, 0};
  // TIFF_VARIABLE2 fields take a 32-bit count before the array.
  TIFFSetField(t, 33550, uint32_t(3), scale);
  TIFFSetField(t, 33922, uint32_t(6), tie);
}
