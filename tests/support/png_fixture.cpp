// libpng fixture writer.
#include "tests/support/png_fixture.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Everything that may longjmp, with only plain locals; row is width*channels*bytes long.
bool write_all(png_structp png, png_infop info, FILE* file, const Png_layout* l,
               const png_color* colours, int colour_count, const png_byte* palette_alpha,
               const uint8_t* src, uint8_t* row, size_t row_bytes) {
  // Any libpng error inside this function lands here as false, leaving cleanup and the throw to
  // write_png.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  static const int k_types[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                PNG_COLOR_TYPE_RGB_ALPHA};
  // A palette overrides channels. Otherwise channels 1..4 index k_types: grey, grey+alpha, RGB,
  // RGBA.
  png_set_IHDR(png, info, l->width, l->height, l->bits,
               colour_count ? PNG_COLOR_TYPE_PALETTE : k_types[l->channels - 1],
               l->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colour_count) png_set_PLTE(png, info, colours, colour_count);
  const std::vector<uint16_t>& t = l->transparency;
  // For palette images, tRNS takes one alpha byte for each of the first t.size() entries. For
  // other images it takes one clear colour: gray from t[0], and RGB from t[0..2] when there are at
  // least three values, otherwise left zero.
  if (!t.empty() && colour_count) {
    png_set_tRNS(png, info, palette_alpha, int(t.size()), nullptr);
  } else if (!t.empty()) {
    png_color_16 clear{};
    clear.gray = t[0];
    if (t.size() >= 3) {
      clear.red = t[0];
      clear.green = t[1];
      clear.blue = t[2];
    }
    png_set_tRNS(png, info, nullptr, 0, &clear);
  }
  // Running here, after IHDR, PLTE and tRNS are set but before png_write_info, lets the hook's
  // chunks go out with the header chunks.
  if (l->before_data) l->before_data(png, info);
  png_write_info(png, info);
  // Byte swapping and packing are transformations on the rows, so they are set after the info is
  // written and before the first row.
  if (l->bits == 16) png_set_swap(png);  // host (little-endian) order in, big-endian out
  if (l->bits < 8) png_set_packing(png);
  // Interlaced: every pass takes the whole rows again and picks its own pixels.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (uint32_t y = 0; y < l->height; ++y) {
      // Each source row is copied into the scratch row before libpng takes it. For width 5, RGB
      // and 16 bits, each row is 30 bytes.
      std::memcpy(row, src + y * row_bytes, row_bytes);
      png_write_row(png, row);
    }
  if (l->after_data) l->after_data(png, info);
  // With the info, libpng writes what was set after the rows (and the EXIF chunk again).
  png_write_end(png, l->after_data ? info : nullptr);
  return true;
}

}  // namespace

void write_png(const std::string& path, const Png_layout& l, const void* data) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) throw std::runtime_error("cannot create " + path);
  std::vector<png_color> colours;
  // Complete triples only: 7 palette bytes give 2 colours, and the leftover byte is ignored.
  for (size_t i = 0; i + 2 < l.palette.size(); i += 3)
    colours.push_back({l.palette[i], l.palette[i + 1], l.palette[i + 2]});
  // Palette images store one index per pixel, so their rows have a single channel.
  const int channels = colours.empty() ? l.channels : 1;
  // Samples below 8 bits still take one byte each here; png_set_packing packs them as libpng
  // writes.
  std::vector<uint8_t> row(size_t(l.width) * channels * (l.bits == 16 ? 2 : 1));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // The info struct is created only when the write struct exists; if either is missing, ok is
  // false and nothing is written.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Each transparency value is narrowed to a byte, the form palette tRNS takes.
  const std::vector<png_byte> palette_alpha(l.transparency.begin(), l.transparency.end());
  const bool ok = info && write_all(png, info, file.get(), &l, colours.data(), int(colours.size()),
                                    palette_alpha.data(), static_cast<const uint8_t*>(data),
                                    row.data(), row.size());
  // The structs are destroyed on both success and failure, before any throw.
  png_destroy_write_struct(&png, &info);
  if (!ok) throw std::runtime_error("libpng failed writing " + path);
}
