// The in-place rewrite table's TIFF rows: what a file carries (its sample type, compression
// and predictor, text and colour tags, EXIF and GPS directories, resolution) is read back
// with libtiff after the batch turned or mirrored it.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/hdr_image.h"
#include "tests/support/rewrite_rows.h"
#include "tests/support/tiff_fixture.h"

namespace {

// Twelve by five, so a quarter turn yields a five by twelve picture whose swapped width and height
// the checks can tell apart from the original.
constexpr uint32_t k_w = 12, k_h = 5;

// Lets a unique_ptr close the file with TIFFClose when a check returns early, as every failed
// ASSERT does.
struct Tiff_closer {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using Tiff_ptr = std::unique_ptr<TIFF, Tiff_closer>;

// Every sample distinct and without symmetry, so a misplaced pixel shows; 16-bit ones
// between the 8-bit levels (no multiple of 257) and spread over the whole range.
std::vector<uint8_t> numbered8(uint16_t spp) {
  // For 3 samples per pixel the vector holds 12 * 5 * 3 = 180 values; with i below 251 and 251
  // prime, i * 7 % 251 never repeats, e.g. i = 36 gives 252 % 251 = 1.
  std::vector<uint8_t> v(size_t(k_w) * k_h * spp);
  for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 7 % 251);
  return v;
}
std::vector<uint16_t> numbered16(uint16_t spp) {
  std::vector<uint16_t> v(size_t(k_w) * k_h * spp);
  // 40503 is odd, so multiplying by it permutes the residues modulo 65536 and the indices land on
  // distinct codes spread over the range; i = 3 gives (121509 + 17) % 65536 = 55990.
  for (size_t i = 0; i < v.size(); ++i) v[i] = uint16_t((i * 40503 + 17) % 65536);
  // The first three samples are then forced to the top, bottom and one above the bottom of the
  // range, so the extremes also pass through the rewrite.
  v[0] = 65535;
  v[1] = 0;
  v[2] = 1;
  return v;
}

// Filler for the counted binary tags: byte i is i * 31 + seed kept to its low eight bits, so
// block(40, 5) starts 5, 36, 67, and a different seed per block keeps the blocks from matching
// each other.
std::vector<uint8_t> block(size_t n, uint8_t seed) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 31 + seed);
  return b;
}

// The blocks of the carrying row, as written and as they must come back.
const std::vector<uint8_t> k_icc = block(560, 3), k_iptc = block(40, 5), k_photoshop = block(64, 9),
                           k_maker_note = block(24, 11);
const std::string k_xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>";
// Text tags paired with their values; the writer sets each one and the check reads each back
// through text() and compares it unchanged.
const std::pair<uint32_t, const char*> k_texts[] = {
    {TIFFTAG_IMAGEDESCRIPTION, "A harbour at dusk"},
    {TIFFTAG_MAKE, "Veltrum Optics"},
    {TIFFTAG_MODEL, "VX-1"},
    {TIFFTAG_SOFTWARE, "Raw Developer 3.1"},
    {TIFFTAG_DATETIME, "2023:05:06 07:08:09"},
    {TIFFTAG_ARTIST, "A. Photographer"},
    {TIFFTAG_COPYRIGHT, "(c) 2023 A. Photographer"},
    {TIFFTAG_HOSTCOMPUTER, "darkroom"},
};
constexpr char k_capture_time[] = "2023:05:06 07:08:09";
// Three values, degrees, minutes and seconds, set and read back as doubles.
const double k_latitude[3] = {48, 51, 30.5};

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
// returning void; a failed open returns a null pointer that each caller then stops on with
// ASSERT_TRUE.
Tiff_ptr open_result(const std::string& path) {
  Tiff_ptr tif(TIFFOpen(path.c_str(), "r"));
  EXPECT_TRUE(tif) << path;
  return tif;
}

// The sample layout written: bits, format, samples per pixel, compression, predictor.
void expect_layout(TIFF* t, uint16_t bits, uint16_t spp, uint16_t compression, uint16_t predictor) {
  // p starts at PREDICTOR_NONE because TIFFGetField leaves it untouched when the file has no
  // predictor tag, so an absent tag compares equal to none.
  uint16_t b = 0, f = 0, s = 0, c = 0, p = PREDICTOR_NONE;
  // The defaulted getter fills in libtiff's default when a tag is absent, so a file that drops
  // BitsPerSample, SampleFormat or SamplesPerPixel is judged by the value a reader would assume.
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &b);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &f);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &s);
  TIFFGetField(t, TIFFTAG_COMPRESSION, &c);
  TIFFGetField(t, TIFFTAG_PREDICTOR, &p);
  EXPECT_EQ(b, bits) << "sample type";
  // Every row here writes unsigned integer samples, so the format is checked against that rather
  // than passed in.
  EXPECT_EQ(f, SAMPLEFORMAT_UINT) << "sample type";
  EXPECT_EQ(s, spp) << "samples per pixel";
  EXPECT_EQ(c, compression) << "compression family";
  EXPECT_EQ(p, predictor) << "predictor";
}

// Reads the whole first image's contiguous samples of type T (width x height x spp); none
// when its rows hold another layout.
template <typename T>
std::vector<T> read_samples(TIFF* t, uint32_t& width, uint32_t& height, uint16_t spp) {
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
  const size_t row = size_t(width) * spp;
  // TIFFScanlineSize64 gives the decoded bytes of one row; for 5 pixels of 3 eight-bit samples
  // that is 15, and any other size means the bit depth or sample count changed, so reading into v
  // would misplace samples.
  if (uint64_t(TIFFScanlineSize64(t)) != row * sizeof(T)) {
    ADD_FAILURE() << "rows of another layout";
    return {};
  }
  std::vector<T> v(row * height);
  // TIFFReadScanline returns 1 per row read; row y starts at offset row * y, giving one contiguous
  // top-to-bottom buffer.
  for (uint32_t y = 0; y < height; ++y) EXPECT_EQ(TIFFReadScanline(t, v.data() + row * y, y, 0), 1);
  return v;
}

// The samples turned a quarter clockwise: the old (x, y) is now at (k_h - 1 - y, x).
template <typename T>
void expect_turned_clockwise(const std::vector<T>& before, const std::vector<T>& after,
                             uint32_t width, uint32_t height, uint16_t spp) {
  // After a quarter turn the width is the old height and the height the old width.
  ASSERT_EQ(width, k_h);
  ASSERT_EQ(height, k_w);
  ASSERT_EQ(after.size(), before.size());
  // Old (x, y) sits in new row x at column k_h - 1 - y, and new rows are k_h pixels long: old (0,
  // 0) lands at pixel 4 and old (11, 4) at 11 * 5 = 55, each times spp.
  for (uint32_t y = 0; y < k_h; ++y)
    for (uint32_t x = 0; x < k_w; ++x)
      for (uint16_t c = 0; c < spp; ++c)
        ASSERT_EQ(after[(size_t(x) * k_h + (k_h - 1 - y)) * spp + c],
                  before[(size_t(y) * k_w + x) * spp + c])
            << "pixel " << x << ", " << y;
}

std::vector<uint8_t> counted_bytes(TIFF* t, uint32_t tag) {
  uint32_t n = 0;
  const uint8_t* p = nullptr;
  // The count and pointer refer into libtiff's current directory, so the bytes are copied out and
  // stay valid after the check switches to the EXIF or GPS directory; an absent tag gives an empty
  // vector.
  if (!TIFFGetField(t, tag, &n, &p) || !p) return {};
  return std::vector<uint8_t>(p, p + n);
}

std::string text(TIFF* t, uint32_t tag) {
  const char* s = nullptr;
  // An absent tag reads as "(none)" so a failed comparison prints a value instead of streaming a
  // null pointer.
  return TIFFGetField(t, tag, &s) && s ? s : "(none)";
}

// A row carrying every kind of side information the check expects kept or adjusted across a
// quarter clockwise turn, read back field by field.
Rewrite_row carrying_row() {
  Rewrite_row row;
  row.name = "tiff_8bit_lzw_icc_exif_copyright";
  row.type = k_type_tiff8;
  row.write = [](const Temp_dir& dir) {
    Tiff_layout l;
    l.width = k_w;
    l.height = k_h;
    l.compression = COMPRESSION_LZW;
    l.predictor = PREDICTOR_HORIZONTAL;
    l.tags = [](TIFF* t) {
      for (const auto& [tag, value] : k_texts) TIFFSetField(t, tag, value);
      // Different horizontal and vertical resolutions, so the check can see them swapped after the
      // turn.
      TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0);
      TIFFSetField(t, TIFFTAG_YRESOLUTION, 150.0);
      TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
      TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(k_icc.size()), k_icc.data());
      TIFFSetField(t, TIFFTAG_XMLPACKET, uint32_t(k_xmp.size()), k_xmp.data());
      TIFFSetField(t, TIFFTAG_RICHTIFFIPTC, uint32_t(k_iptc.size()), k_iptc.data());
      TIFFSetField(t, TIFFTAG_PHOTOSHOP, uint32_t(k_photoshop.size()), k_photoshop.data());
    };
    // Written by write_tiff into a separate EXIF directory before the main one; the pixel
    // dimensions are the unturned 12 by 5 so the check can see them swapped.
    l.exif_tags = [](TIFF* t) {
      TIFFSetField(t, EXIFTAG_DATETIMEORIGINAL, k_capture_time);
      TIFFSetField(t, EXIFTAG_EXPOSURETIME, 1.0 / 250);
      TIFFSetField(t, EXIFTAG_FNUMBER, 2.8);
      const uint16_t iso[1] = {400};
      TIFFSetField(t, EXIFTAG_ISOSPEEDRATINGS, 1, iso);
      TIFFSetField(t, EXIFTAG_PIXELXDIMENSION, k_w);
      TIFFSetField(t, EXIFTAG_PIXELYDIMENSION, k_h);
      TIFFSetField(t, EXIFTAG_MAKERNOTE, uint32_t(k_maker_note.size()), k_maker_note.data());
    };
    l.gps_tags = [](TIFF* t) {
      TIFFSetField(t, GPSTAG_LATITUDEREF, "N");
      TIFFSetField(t, GPSTAG_LATITUDE, k_latitude);
    };
    const std::string path = dir.file("carrying.tif");
    // Three samples per pixel to match the layout's default of RGB.
    write_tiff(path, l, numbered8(3).data());
    return path;
  };
  row.check = [](const std::string& path, const std::string&) {
    Tiff_ptr tif = open_result(path);
    ASSERT_TRUE(tif);
    TIFF* t = tif.get();
    // The turn must keep 8-bit RGB, LZW and the horizontal predictor rather than re-encode the
    // samples another way.
    expect_layout(t, 8, 3, COMPRESSION_LZW, PREDICTOR_HORIZONTAL);
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> after = read_samples<uint8_t>(t, w, h, 3);
    expect_turned_clockwise(numbered8(3), after, w, h, 3);
    // Kept byte for byte.
    for (const auto& [tag, value] : k_texts) EXPECT_EQ(text(t, tag), value) << "tag " << tag;
    EXPECT_EQ(counted_bytes(t, TIFFTAG_ICCPROFILE), k_icc) << "ICC profile";
    const std::vector<uint8_t> xmp = counted_bytes(t, TIFFTAG_XMLPACKET);
    EXPECT_EQ(std::string(xmp.begin(), xmp.end()), k_xmp) << "XMP";
    EXPECT_EQ(counted_bytes(t, TIFFTAG_RICHTIFFIPTC), k_iptc) << "IPTC";
    EXPECT_EQ(counted_bytes(t, TIFFTAG_PHOTOSHOP), k_photoshop) << "Photoshop resources";
    // Turned with the pixels.
    float xres = 0, yres = 0;
    uint16_t unit = 0, orientation = 0;
    // libtiff returns these rational tags as float; a quarter turn swaps the axes, so 300 by 150
    // written must read 150 by 300.
    ASSERT_TRUE(TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres));
    ASSERT_TRUE(TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres));
    TIFFGetField(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Orientation must be top-left, the default when absent: the pixels themselves are turned, not
    // flagged for a viewer to turn.
    TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &orientation);
    EXPECT_EQ(xres, 150.f) << "resolution turned";
    EXPECT_EQ(yres, 300.f) << "resolution turned";
    EXPECT_EQ(unit, RESUNIT_INCH);
    EXPECT_EQ(orientation, ORIENTATION_TOPLEFT);

    // Both offsets are read from the main directory first, because TIFFReadEXIFDirectory replaces
    // the current directory and the main tags are out of reach afterwards.
    uint64_t exif = 0, gps = 0;
    ASSERT_TRUE(TIFFGetField(t, TIFFTAG_EXIFIFD, &exif)) << "EXIF directory";
    ASSERT_TRUE(TIFFGetField(t, TIFFTAG_GPSIFD, &gps)) << "GPS directory";
    ASSERT_TRUE(TIFFReadEXIFDirectory(t, exif));
    EXPECT_EQ(text(t, EXIFTAG_DATETIMEORIGINAL), k_capture_time) << "capture time";
    float exposure = 0, f_number = 0;
    // EXIF rationals come back as float, so the comparisons allow float rounding of 1/250 and 2.8.
    ASSERT_TRUE(TIFFGetField(t, EXIFTAG_EXPOSURETIME, &exposure));
    ASSERT_TRUE(TIFFGetField(t, EXIFTAG_FNUMBER, &f_number));
    EXPECT_FLOAT_EQ(exposure, 1.f / 250);
    EXPECT_FLOAT_EQ(f_number, 2.8f);
    uint16_t iso_count = 0;
    const uint16_t* iso = nullptr;
    // ISO speed is a counted array: a 16-bit count and a pointer, with one value written.
    ASSERT_TRUE(TIFFGetField(t, EXIFTAG_ISOSPEEDRATINGS, &iso_count, &iso));
    ASSERT_EQ(iso_count, 1);
    EXPECT_EQ(iso[0], 400);
    EXPECT_EQ(counted_bytes(t, EXIFTAG_MAKERNOTE), k_maker_note) << "maker note";
    uint32_t pixel_x = 0, pixel_y = 0;
    TIFFGetField(t, EXIFTAG_PIXELXDIMENSION, &pixel_x);
    TIFFGetField(t, EXIFTAG_PIXELYDIMENSION, &pixel_y);
    // The EXIF pixel size follows the turn: 12 by 5 written, 5 by 12 expected.
    EXPECT_EQ(pixel_x, k_h) << "EXIF dimensions turned";
    EXPECT_EQ(pixel_y, k_w) << "EXIF dimensions turned";
    // The GPS directory is reached through the saved offset, since the EXIF directory is now
    // current.
    ASSERT_TRUE(TIFFReadGPSDirectory(t, gps));
    EXPECT_EQ(text(t, GPSTAG_LATITUDEREF), "N");
    const double* latitude = nullptr;
    ASSERT_TRUE(TIFFGetField(t, GPSTAG_LATITUDE, &latitude));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(latitude[i], k_latitude[i]) << "latitude " << i;
  };
  return row;
}

// A raw converter's export: 16-bit RGB, Deflate with the horizontal predictor.
Rewrite_row sixteen_bit_row() {
  Rewrite_row row;
  row.name = "tiff_16bit_rgb_deflate";
  row.type = k_type_tiff8;
  row.write = [](const Temp_dir& dir) {
    Tiff_layout l;
    l.width = k_w;
    l.height = k_h;
    l.bits = 16;
    l.compression = COMPRESSION_ADOBE_DEFLATE;
    l.predictor = PREDICTOR_HORIZONTAL;
    const std::string path = dir.file("sixteen.tif");
    write_tiff(path, l, numbered16(3).data());
    return path;
  };
  row.check = [](const std::string& path, const std::string&) {
    Tiff_ptr tif = open_result(path);
    ASSERT_TRUE(tif);
    expect_layout(tif.get(), 16, 3, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL);
    uint32_t w = 0, h = 0;
    const std::vector<uint16_t> after = read_samples<uint16_t>(tif.get(), w, h, 3);
    // The 180 sixteen-bit codes are compared one by one at their turned places, as in the carrying
    // row.
    expect_turned_clockwise(numbered16(3), after, w, h, 3);
  };
  return row;
}

// A grey 16-bit scan, mirrored: grey it stays, every code in its mirrored place.
Rewrite_row sixteen_bit_grey_row() {
  Rewrite_row row;
  row.name = "tiff_16bit_grey_lzw_mirrored";
  row.type = k_type_tiff8;
  // Mirrors along x: each row is reversed and the size stays 12 by 5.
  row.axis = 'x';
  row.write = [](const Temp_dir& dir) {
    Tiff_layout l;
    l.width = k_w;
    l.height = k_h;
    l.bits = 16;
    l.samples = 1;
    l.photometric = PHOTOMETRIC_MINISBLACK;
    l.compression = COMPRESSION_LZW;
    const std::string path = dir.file("grey16.tif");
    write_tiff(path, l, numbered16(1).data());
    return path;
  };
  row.check = [](const std::string& path, const std::string&) {
    Tiff_ptr tif = open_result(path);
    ASSERT_TRUE(tif);
    // No predictor was set when writing, so the mirrored file must carry none either.
    expect_layout(tif.get(), 16, 1, COMPRESSION_LZW, PREDICTOR_NONE);
    uint16_t photometric = 0;
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    EXPECT_EQ(photometric, PHOTOMETRIC_MINISBLACK);
    uint32_t w = 0, h = 0;
    const std::vector<uint16_t> after = read_samples<uint16_t>(tif.get(), w, h, 1);
    const std::vector<uint16_t> before = numbered16(1);
    ASSERT_EQ(w, k_w);
    ASSERT_EQ(h, k_h);
    ASSERT_EQ(after.size(), before.size());
    // Pixel x of a row moves to k_w - 1 - x in the same row: (0, 0) lands at index 11 and (11, 4)
    // at 4 * 12 = 48.
    for (uint32_t y = 0; y < k_h; ++y)
      for (uint32_t x = 0; x < k_w; ++x)
        ASSERT_EQ(after[size_t(y) * k_w + (k_w - 1 - x)], before[size_t(y) * k_w + x])
            << "pixel " << x << ", " << y;
  };
  return row;
}

// A palette with an alpha sample, one pixel clear: the writer keeps no alpha.
Rewrite_row palette_alpha_row() {
  Rewrite_row row;
  row.name = "tiff_palette_alpha_clear_pixel";
  row.type = k_type_tiff8;
  row.refusal = "Writing it back would lose its transparency (alpha channel).";
  row.write = [](const Temp_dir& dir) {
    Tiff_layout l;
    l.width = k_w;
    l.height = k_h;
    // Two samples per pixel: the palette index and the unassociated alpha listed as the extra
    // sample.
    l.samples = 2;
    l.photometric = PHOTOMETRIC_PALETTE;
    l.extra_samples = {EXTRASAMPLE_UNASSALPHA};
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 256; ++i) l.colormap.push_back(uint16_t(((i * (c + 2)) % 256) * 257));
    std::vector<uint8_t> pixels(size_t(k_w) * k_h * 2);
    for (size_t i = 0; i < pixels.size(); i += 2) {
      // Pixel i / 2 gets index i, so indices are the even values 0 to 118, all fully opaque.
      pixels[i] = uint8_t(i);
      pixels[i + 1] = 255;
    }
    // Alpha of pixel 7 set to zero: the one clear pixel whose transparency the writer would lose.
    pixels[2 * 7 + 1] = 0;
    const std::string path = dir.file("palette_alpha.tif");
    write_tiff(path, l, pixels.data());
    return path;
  };
  return row;
}

// GeoTIFF's model tags place pixels on the earth: a turned picture would be placed wrong.
Rewrite_row georeferenced_row() {
  Rewrite_row row;
  row.name = "tiff_georeferenced";
  row.type = k_type_tiff8;
  // The two tags named are those set_georeferencing_tags registers and sets.
  row.refusal = "Writing it back would lose its TIFF tags 33550 and 33922.";
  row.write = [](const Temp_dir& dir) {
    Tiff_layout l;
    l.width = k_w;
    l.height = k_h;
    l.tags = set_georeferencing_tags;
    const std::string path = dir.file("geo.tif");
    write_tiff(path, l, numbered8(3).data());
    return path;
  };
  return row;
}

}  // namespace

// Builds the rows afresh on each call, in the order listed; their lambdas refer only to file-scope
// constants.
std::vector<Rewrite_row> tiff_rewrite_rows() {
  return {carrying_row(), sixteen_bit_row(), sixteen_bit_grey_row(), palette_alpha_row(),
          georeferenced_row()};
}
