// What rewriting a file in its own format would lose, told by its reader from the one
// load: a transparent alpha channel (not an opaque one), samples wider than the writer
// keeps, other channels, extra samples, inks, further parts and pages, and values the load
// clamped, for every layout the readers take (PNG grey+alpha, RGBA, 16-bit, transparency
// chunks; TIFF contiguous, planar and tiled, integer and float, CMYK, pages, LogLuv;
// OpenEXR with alpha, depth, layers, parts, luminance, tiles and their levels; CMYK JPEG).
#include "core/rewrite_loss.h"

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfTileDescriptionAttribute.h>
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/batch_refusals.h"
#include "core/hdr_image.h"
#include "core/image_errors.h"
#include "core/image_load.h"
#include "core/image_save.h"
#include "core/messages.h"
#include "core/png_metadata.h"
#include "tests/support/exr_fixture.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/png_fixture.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiff_fixture.h"

namespace {

constexpr uint32_t k_w = 5, k_h = 3;
constexpr char k_transparency[] = "its transparency (alpha channel)";

// Interleaved samples of k_w x k_h pixels: colour samples 100, the alpha sample (the last
// of each pixel when alpha is true) opaque except at pixel 7, which gets clear.
template <typename T>
std::vector<T> samples(int per_pixel, bool alpha, T opaque, T clear) {
  std::vector<T> v(size_t(k_w) * k_h * per_pixel, T(100));
  if (!alpha) return v;
  for (size_t p = 0; p < size_t(k_w) * k_h; ++p)
    v[p * per_pixel + per_pixel - 1] = p == 7 ? clear : opaque;
  return v;
}

void png(const std::string& path, int channels, int bits, bool alpha, uint16_t clear) {
  Png_layout l;
  l.width = k_w;
  l.height = k_h;
  l.channels = channels;
  l.bits = bits;
  if (bits == 16) {
    const std::vector<uint16_t> d = samples<uint16_t>(channels, alpha, 65535, clear);
    write_png(path, l, d.data());
  } else {
    const std::vector<uint8_t> d = samples<uint8_t>(channels, alpha, 255, uint8_t(clear));
    write_png(path, l, d.data());
  }
}

// A palette image (channels 0; its pixels use entries 0 and 1) or a grey image at level
// 100 but pixel 7 at 50 (channels 1), with a transparency chunk.
void png_with_trns(const std::string& path, int channels, std::vector<uint16_t> transparency) {
  Png_layout l;
  l.width = k_w;
  l.height = k_h;
  l.transparency = std::move(transparency);
  std::vector<uint8_t> d(size_t(k_w) * k_h, channels == 0 ? 0 : 100);
  d[7] = channels == 0 ? 1 : 50;
  if (channels == 0)
    l.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  else
    l.channels = 1;
  write_png(path, l, d.data());
}

// An animated PNG (chunks acTL, fcTL, fdAT): frames pictures in all, the image data one of
// them when first_is_a_frame.
void apng(const std::string& path, uint32_t frames, bool first_is_a_frame) {
  Png_layout l;
  l.width = k_w;
  l.height = k_h;
  l.before_data = [frames, first_is_a_frame](png_structp png, png_infop info) {
    static png_byte control[8] = {};
    control[3] = png_byte(frames);
    static png_byte frame[26] = {0, 0, 0, 0, 0, 0, 0, k_w, 0, 0, 0, k_h};
    png_unknown_chunk chunks[2] = {};
    std::memcpy(chunks[0].name, "acTL", 5);
    chunks[0].data = control;
    chunks[0].size = sizeof control;
    chunks[0].location = PNG_HAVE_IHDR;
    std::memcpy(chunks[1].name, "fcTL", 5);
    chunks[1].data = frame;
    chunks[1].size = sizeof frame;
    chunks[1].location = PNG_HAVE_PLTE;
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
    png_set_unknown_chunks(png, info, chunks, first_is_a_frame ? 2 : 1);
  };
  l.after_data = [](png_structp png, png_infop info) {
    static png_byte frame[26] = {0, 0, 0, 1, 0, 0, 0, k_w, 0, 0, 0, k_h};
    static png_byte data[8] = {0, 0, 0, 2, 1, 2, 3, 4};
    png_unknown_chunk chunks[2] = {};
    std::memcpy(chunks[0].name, "fcTL", 5);
    chunks[0].data = frame;
    chunks[0].size = sizeof frame;
    chunks[0].location = PNG_AFTER_IDAT;
    std::memcpy(chunks[1].name, "fdAT", 5);
    chunks[1].data = data;
    chunks[1].size = sizeof data;
    chunks[1].location = PNG_AFTER_IDAT;
    png_set_unknown_chunks(png, info, chunks, 2);
  };
  const auto d = samples<uint8_t>(3, false, 0, 0);
  write_png(path, l, d.data());
}

// A PNG with more private chunks than the reader keeps.
void png_with_chunks(const std::string& path, uint32_t count) {
  Png_layout l;
  l.width = k_w;
  l.height = k_h;
  l.before_data = [count](png_structp png, png_infop info) {
    static png_byte data[1] = {7};
    png_unknown_chunk chunk{};
    std::memcpy(chunk.name, "prVt", 5);
    chunk.data = data;
    chunk.size = 1;
    chunk.location = PNG_HAVE_IHDR;
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
    for (uint32_t i = 0; i < count; ++i) png_set_unknown_chunks(png, info, &chunk, 1);
  };
  const auto d = samples<uint8_t>(3, false, 0, 0);
  write_png(path, l, d.data());
}

Tiff_layout tiff_layout(uint16_t samples_per_pixel, uint16_t bits, uint16_t format,
                        std::vector<uint16_t> extra) {
  Tiff_layout l;
  l.width = k_w;
  l.height = k_h;
  l.samples = samples_per_pixel;
  l.bits = bits;
  l.sample_format = format;
  l.extra_samples = std::move(extra);
  return l;
}

// An 8-bit palette image with an alpha sample, opaque but at pixel 7 (alpha7 there).
void palette_tiff(const std::string& path, uint8_t alpha7) {
  Tiff_layout l = tiff_layout(2, 8, SAMPLEFORMAT_UINT, {EXTRASAMPLE_UNASSALPHA});
  l.photometric = PHOTOMETRIC_PALETTE;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) l.colormap.push_back(uint16_t(((i * (c + 1)) % 256) * 257));
  write_tiff(path, l, samples<uint8_t>(2, true, 255, alpha7).data());
}

Exr_layout exr_layout() {
  Exr_layout l;
  l.width = int(k_w);
  l.height = int(k_h);
  l.half = true;
  return l;
}

// R, G and B at 0.5 except pixel 7 at colour7, alpha opaque but at pixel 7 (when alpha),
// and the further channels named (at 0.5), in parts parts.
void exr(const std::string& path, bool alpha, float a, std::vector<std::string> more = {},
         float colour7 = 0.5f, int parts = 1) {
  std::vector<float> colour(size_t(k_w) * k_h, 0.5f), opacity(size_t(k_w) * k_h, 1.f);
  std::vector<float> odd = colour;
  opacity[7] = a;
  odd[7] = colour7;
  std::vector<Exr_channel> channels = {
      {"R", odd.data()}, {"G", colour.data()}, {"B", colour.data()}};
  if (alpha) channels.push_back({"A", opacity.data()});
  for (const std::string& name : more) channels.push_back({name, colour.data()});
  if (parts > 1)
    write_exr_parts(path, exr_layout(), channels, parts);
  else
    write_exr(path, exr_layout(), channels);
}

// A grey ramp with alpha 1, through the library's luminance options (chroma at half
// resolution needs even sides).
void exr_luminance(const std::string& path, const std::string& channels) {
  Exr_layout l = exr_layout();
  l.width = l.height = 4;
  std::vector<float> rgba;
  for (int i = 0; i < l.width * l.height; ++i)
    rgba.insert(rgba.end(), {0.1f * i, 0.1f * i, 0.1f * i, 1.f});
  write_exr_luminance(path, l, rgba.data(), channels);
}

// A 4 x 4 file through the library's general interface, which stores what its RGBA
// interface cannot (channels at any sampling, negative or infinite Y, integer samples):
// every channel of the one pixel type at its sampling (1 or 2 in both directions) and
// value, but pixel 7 of the first channel at first7 when given.
struct Typed_channel {
  const char* name;
  int step;
  double value;
};

void exr_typed(const std::string& path, Imf::PixelType type,
               const std::vector<Typed_channel>& channels,
               std::optional<double> first7 = std::nullopt) {
  const int w = 4, h = 4;
  const size_t bytes = type == Imf::HALF ? sizeof(half) : 4;
  Imf::Header header(w, h);
  Imf::FrameBuffer frame;
  std::vector<std::vector<char>> values;
  for (const Typed_channel& c : channels) {
    header.channels().insert(c.name, Imf::Channel(type, c.step, c.step));
    const size_t n = size_t(w / c.step) * size_t(h / c.step);
    values.emplace_back(n * bytes);
    for (size_t i = 0; i < n; ++i) {
      const double v = i == 7 && values.size() == 1 && first7 ? *first7 : c.value;
      char* at = &values.back()[i * bytes];
      if (type == Imf::HALF) {
        const half sample(static_cast<float>(v));
        std::memcpy(at, &sample, bytes);
      } else if (type == Imf::UINT) {
        const uint32_t sample = static_cast<uint32_t>(v);
        std::memcpy(at, &sample, bytes);
      } else {
        const float sample = static_cast<float>(v);
        std::memcpy(at, &sample, bytes);
      }
    }
    frame.insert(c.name, Imf::Slice(type, values.back().data(), bytes, bytes * size_t(w / c.step),
                                    c.step, c.step));
  }
  Imf::OutputFile file(path.c_str(), header);
  file.setFrameBuffer(frame);
  file.writePixels(h);
}

// Linear RGB to the XYZ a LogLuv file stores, with the codec's matrix.
void append_xyz(std::vector<float>& xyz, const float (&rgb)[3]) {
  xyz.insert(xyz.end(), {0.412424f * rgb[0] + 0.357579f * rgb[1] + 0.180464f * rgb[2],
                         0.212656f * rgb[0] + 0.715158f * rgb[1] + 0.0721856f * rgb[2],
                         0.0193324f * rgb[0] + 0.119193f * rgb[1] + 0.950444f * rgb[2]});
}

// Half R, G and B at 0.5 in 2 x 2 tiles with the levels of mode.
void exr_tiled(const std::string& path, Imf::LevelMode mode) {
  Imf::Header header{int(k_w), int(k_h)};
  header.setTileDescription(Imf::TileDescription(2, 2, mode));
  const std::vector<float> colour(size_t(k_w) * k_h, 0.5f);
  std::vector<Exr_channel> channels;
  for (const char* name : {"R", "G", "B"}) {
    header.channels().insert(name, Imf::Channel(Imf::HALF));
    channels.push_back({name, colour.data()});
  }
  write_exr_with_header(path, header, channels);
}

// A LogLuv file of the program's own writer, from the RGB primaries, white and black.
void logluv_of_primaries(const std::string& path) {
  Hdr_image image(k_w, k_h, 1, 3, 0.f);
  const float colours[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1},
                              {0, 0, 0}, {4, 0, 0}, {0, 0, 3}, {0.5f, 0, 0.5f}};
  const uint64_t n = image.plane_size();
  for (uint64_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) image.data()[c * n + i] = colours[i % 8][c];
  save_image_as(image, path, k_type_tiff_logluv);
}

struct Loss_case {
  const char* name;
  uint32_t type;
  void (*write)(const std::string& path);
  const char* loss;  // "" when nothing is lost
};

class RewriteLoss : public ::testing::TestWithParam<Loss_case> {};

TEST_P(RewriteLoss, ToldByTheReaderInTheLoad) {
  const Loss_case& c = GetParam();
  Temp_dir dir;
  const std::string path = dir.file("f");
  c.write(path);
  Hdr_image image;
  load_image(image, path, c.type);
  EXPECT_EQ(rewrite_loss(image.file_extras, c.type), c.loss);
  // Copies carry it; a load into the same image tells of the new file alone.
  EXPECT_EQ(rewrite_loss(Hdr_image(image).file_extras, c.type), c.loss);
  const std::string plain = dir.file("plain");
  exr(plain, false, 1.f);
  load_image(image, plain, k_type_exr);
  EXPECT_EQ(rewrite_loss(image.file_extras, k_type_exr), "");
}

const Loss_case k_cases[] = {
    {"PngRgb", k_type_png, [](const std::string& p) { png(p, 3, 8, false, 0); }, ""},
    {"PngRgbaOneClearPixel", k_type_png, [](const std::string& p) { png(p, 4, 8, true, 0); },
     k_transparency},
    {"PngRgbaOpaque", k_type_png, [](const std::string& p) { png(p, 4, 8, true, 255); }, ""},
    {"PngGreyAlphaHalfClear", k_type_png, [](const std::string& p) { png(p, 2, 8, true, 128); },
     k_transparency},
    // Written back over itself, a 16-bit PNG keeps its samples.
    {"PngRgb16", k_type_png, [](const std::string& p) { png(p, 3, 16, false, 0); }, ""},
    {"PngRgba16AlmostOpaque", k_type_png, [](const std::string& p) { png(p, 4, 16, true, 65534); },
     k_transparency},
    // An animated PNG would come back as its first picture alone.
    {"PngAnimatedImageDataIsFrameOne", k_type_png, [](const std::string& p) { apng(p, 3, true); },
     "its animation frames after the first"},
    {"PngAnimatedImageDataIsNoFrame", k_type_png, [](const std::string& p) { apng(p, 1, false); },
     "its animation frames after the first"},
    {"PngAnimatedOneFrame", k_type_png, [](const std::string& p) { apng(p, 1, true); }, ""},
    {"PngChunksBeyondWhatTheReaderKeeps", k_type_png,
     [](const std::string& p) { png_with_chunks(p, k_png_kept_chunks + 1); },
     "its chunks beyond the first 4000"},
    {"PngChunksTheReaderKeepsAll", k_type_png,
     [](const std::string& p) { png_with_chunks(p, k_png_kept_chunks); }, ""},
    {"PngPaletteTrnsClearEntryUsed", k_type_png,
     [](const std::string& p) {
       png_with_trns(p, 0, {255, 0});
     },
     k_transparency},
    {"PngPaletteTrnsClearEntryUnused", k_type_png,
     [](const std::string& p) {
       png_with_trns(p, 0, {255, 255, 0});
     },
     ""},
    {"PngGreyTrnsLevelPresent", k_type_png,
     [](const std::string& p) { png_with_trns(p, 1, {100}); }, k_transparency},
    {"PngGreyTrnsLevelAbsent", k_type_png, [](const std::string& p) { png_with_trns(p, 1, {99}); },
     ""},
    {"TiffRgba8OneClearPixel", k_type_tiff8,
     [](const std::string& p) {
       const auto d = samples<uint8_t>(4, true, 255, 0);
       write_tiff(p, tiff_layout(4, 8, SAMPLEFORMAT_UINT, {EXTRASAMPLE_UNASSALPHA}), d.data());
     },
     k_transparency},
    {"TiffRgba8Opaque", k_type_tiff8,
     [](const std::string& p) {
       const auto d = samples<uint8_t>(4, true, 255, 255);
       write_tiff(p, tiff_layout(4, 8, SAMPLEFORMAT_UINT, {EXTRASAMPLE_ASSOCALPHA}), d.data());
     },
     ""},
    {"TiffRgba8TiledOneClearPixel", k_type_tiff8,
     [](const std::string& p) {
       const auto d = samples<uint8_t>(4, true, 255, 0);
       Tiff_layout l = tiff_layout(4, 8, SAMPLEFORMAT_UINT, {EXTRASAMPLE_UNASSALPHA});
       l.tile = 16;
       write_tiff(p, l, d.data());
     },
     k_transparency},
    {"TiffRgbExtraSampleNotAlpha", k_type_tiff8,
     [](const std::string& p) {
       const auto d = samples<uint8_t>(4, true, 255, 0);
       write_tiff(p, tiff_layout(4, 8, SAMPLEFORMAT_UINT, {EXTRASAMPLE_UNSPECIFIED}), d.data());
     },
     "its extra samples"},
    {"TiffRgbOpaqueAlphaAndAnotherSample", k_type_tiff8,
     [](const std::string& p) {
       auto d = samples<uint8_t>(5, false, 0, 0);
       for (size_t i = 3; i < d.size(); i += 5) d[i] = 255;  // the alpha sample
       write_tiff(
           p,
           tiff_layout(5, 8, SAMPLEFORMAT_UINT, {EXTRASAMPLE_ASSOCALPHA, EXTRASAMPLE_UNSPECIFIED}),
           d.data());
     },
     "its extra samples"},
    {"TiffGreyExtraSampleUndeclared", k_type_tiff8,
     [](const std::string& p) {
       const auto d = samples<uint8_t>(2, false, 0, 0);
       Tiff_layout l = tiff_layout(2, 8, SAMPLEFORMAT_UINT, {});
       l.photometric = PHOTOMETRIC_MINISBLACK;
       write_tiff(p, l, d.data());
     },
     "its extra samples"},
    {"TiffCmyk", k_type_tiff8,
     [](const std::string& p) {
       const auto d = samples<uint8_t>(4, false, 0, 0);
       Tiff_layout l = tiff_layout(4, 8, SAMPLEFORMAT_UINT, {});
       l.photometric = PHOTOMETRIC_SEPARATED;
       write_tiff(p, l, d.data());
     },
     "its CMYK colours"},
    {"TiffThreePages", k_type_tiff8,
     [](const std::string& p) {
       const auto d = samples<uint8_t>(3, false, 0, 0);
       Tiff_layout l = tiff_layout(3, 8, SAMPLEFORMAT_UINT, {});
       l.pages = 3;
       write_tiff(p, l, d.data());
     },
     "its pages after the first"},
    {"TiffFloatNegative", k_type_tiff_float,
     [](const std::string& p) {
       auto d = samples<float>(3, false, 0, 0);
       d[13] = -0.25f;
       write_tiff(p, tiff_layout(3, 32, SAMPLEFORMAT_IEEEFP, {}), d.data());
     },
     "its negative or infinite values"},
    {"TiffFloatInfinityTiled", k_type_tiff_float,
     [](const std::string& p) {
       auto d = samples<float>(3, false, 0, 0);
       d[2] = std::numeric_limits<float>::infinity();
       Tiff_layout l = tiff_layout(3, 32, SAMPLEFORMAT_IEEEFP, {});
       l.tile = 16;
       write_tiff(p, l, d.data());
     },
     "its negative or infinite values"},
    {"TiffFloatNanIsKept", k_type_tiff_float,
     [](const std::string& p) {
       auto d = samples<float>(3, false, 0, 0);
       d[4] = std::numeric_limits<float>::quiet_NaN();
       write_tiff(p, tiff_layout(3, 32, SAMPLEFORMAT_IEEEFP, {}), d.data());
     },
     ""},
    {"TiffSigned16Negative", k_type_tiff_float,
     [](const std::string& p) {
       auto d = samples<int16_t>(1, false, 0, 0);
       d[3] = -5;
       Tiff_layout l = tiff_layout(1, 16, SAMPLEFORMAT_INT, {});
       l.photometric = PHOTOMETRIC_MINISBLACK;
       write_tiff(p, l, d.data());
     },
     "its negative or infinite values"},
    {"TiffLogLuvOutsideRgb", k_type_tiff_logluv,
     [](const std::string& p) {
       // Y alone (X = Z = 0) is no colour sRGB primaries can mix.
       std::vector<float> xyz(size_t(k_w) * k_h * 3, 0.3f);
       xyz[0] = 0.f;
       xyz[2] = 0.f;
       write_tiff_logluv(p, k_w, k_h, xyz.data());
     },
     "its colours outside the RGB range"},
    {"TiffLogLuvFivePercentOutsideRgb", k_type_tiff_logluv,
     [](const std::string& p) {
       // Beyond 32-bit LogLuv's own rounding (1.5 %), within the coarser 24-bit one's
       // allowance: each colour's negative component is 5 % of its largest, its X, Y and Z
       // all positive (the file holds them as they are).
       const float outside[3][3] = {{1.f, .5f, -.05f}, {-.05f, 1.f, .3f}, {.4f, -.05f, 1.f}};
       std::vector<float> xyz;
       for (uint32_t i = 0; i < k_w * k_h; ++i) append_xyz(xyz, outside[i % 3]);
       write_tiff_logluv(p, k_w, k_h, xyz.data());
     },
     "its colours outside the RGB range"},
    {"TiffLogLuvOfTheProgramsOwnPrimaries", k_type_tiff_logluv, logluv_of_primaries, ""},
    {"TiffLogLuv24OfSaturatedHues", k_type_tiff_logluv,
     [](const std::string& p) {
       // libtiff's own 24-bit coding, dithered: coarser chromaticity steps than 32-bit. Every
       // hue at full saturation (a degree apart) over four decades of brightness.
       constexpr uint32_t w = 360, h = 12;
       std::vector<float> xyz;
       for (uint32_t i = 0; i < w * h; ++i) {
         const float hue = float(i % w) / 60.f, f = hue - std::floor(hue);
         const float hues[6][3] = {{1, f, 0},     {1 - f, 1, 0}, {0, 1, f},
                                   {0, 1 - f, 1}, {f, 0, 1},     {1, 0, 1 - f}};
         const float* c = hues[int(hue) % 6];
         const float s = std::pow(10.f, float(i / w) / 3.f - 2.f);
         append_xyz(xyz, {c[0] * s, c[1] * s, c[2] * s});
       }
       write_tiff_logluv(p, w, h, xyz.data(), COMPRESSION_SGILOG24);
     },
     ""},
    {"TiffReducedResolutionPreviewIsNoPage", k_type_tiff8,
     [](const std::string& p) {
       const auto d = samples<uint8_t>(3, false, 0, 0);
       Tiff_layout l = tiff_layout(3, 8, SAMPLEFORMAT_UINT, {});
       l.pages = 2;
       l.later_subfile_type = FILETYPE_REDUCEDIMAGE;
       write_tiff(p, l, d.data());
     },
     ""},
    {"TiffPhotoshopLayers", k_type_tiff8,
     [](const std::string& p) {
       const auto d = samples<uint8_t>(3, false, 0, 0);
       Tiff_layout l = tiff_layout(3, 8, SAMPLEFORMAT_UINT, {});
       l.image_source_data = {'A', 'd', 'o', 'b', 'e', ' ', 'P', 'h', 'o', 't',
                              'o', 's', 'h', 'o', 'p', 0,   '8', 'B', 'I', 'M'};
       write_tiff(p, l, d.data());
     },
     "its Photoshop layers"},
    {"TiffGreyAlpha16AlmostOpaque", k_type_tiff_float,
     [](const std::string& p) {
       const auto d = samples<uint16_t>(2, true, 65535, 65534);
       Tiff_layout l = tiff_layout(2, 16, SAMPLEFORMAT_UINT, {EXTRASAMPLE_ASSOCALPHA});
       l.photometric = PHOTOMETRIC_MINISBLACK;
       write_tiff(p, l, d.data());
     },
     k_transparency},
    {"TiffRgb16", k_type_tiff_float,
     [](const std::string& p) {
       const auto d = samples<uint16_t>(3, false, 0, 0);
       write_tiff(p, tiff_layout(3, 16, SAMPLEFORMAT_UINT, {}), d.data());
     },
     ""},
    // A 16-bit photograph is written back in its own 16-bit integers.
    {"TiffRgb16Photograph", k_type_tiff8,
     [](const std::string& p) {
       const auto d = samples<uint16_t>(3, false, 0, 0);
       write_tiff(p, tiff_layout(3, 16, SAMPLEFORMAT_UINT, {}), d.data());
     },
     ""},
    // libtiff's colour conversion shows a palette's colours but not its alpha sample.
    {"TiffPaletteAlphaOneClearPixel", k_type_tiff8,
     [](const std::string& p) { palette_tiff(p, 0); }, k_transparency},
    {"TiffPaletteAlphaOpaque", k_type_tiff8, [](const std::string& p) { palette_tiff(p, 255); },
     ""},
    // Tags the writer cannot carry, by number: georeferencing a turn would falsify, a
    // directory of further images, an EXIF directory that cannot be read.
    {"TiffGeoreferenced", k_type_tiff8,
     [](const std::string& p) {
       Tiff_layout l = tiff_layout(3, 8, SAMPLEFORMAT_UINT, {});
       l.tags = set_georeferencing_tags;
       write_tiff(p, l, samples<uint8_t>(3, false, 0, 0).data());
     },
     "its TIFF tags 33550 and 33922"},
    {"TiffSubImage", k_type_tiff8,
     [](const std::string& p) {
       Tiff_layout l = tiff_layout(3, 8, SAMPLEFORMAT_UINT, {});
       // The page written next hangs from the first instead of following it.
       l.tags = [](TIFF* t) {
         const uint64_t offsets[1] = {0};
         TIFFSetField(t, TIFFTAG_SUBIFD, 1, offsets);
       };
       l.pages = 2;
       l.later_subfile_type = FILETYPE_REDUCEDIMAGE;
       write_tiff(p, l, samples<uint8_t>(3, false, 0, 0).data());
     },
     "its TIFF tag 330"},
    {"TiffExifDirectoryUnreadable", k_type_tiff8,
     [](const std::string& p) {
       Tiff_layout l = tiff_layout(3, 8, SAMPLEFORMAT_UINT, {});
       l.tags = [](TIFF* t) { TIFFSetField(t, TIFFTAG_EXIFIFD, uint64_t(0x7ffffff0)); };
       write_tiff(p, l, samples<uint8_t>(3, false, 0, 0).data());
     },
     "its TIFF tag 34665"},
    {"TiffFloatPlanarHalfClear", k_type_tiff_float,
     [](const std::string& p) {
       // Plane after plane: the alpha plane is the fourth.
       std::vector<float> d(size_t(k_w) * k_h * 4, 100.f);
       for (size_t i = 0; i < size_t(k_w) * k_h; ++i) d[3 * k_w * k_h + i] = i == 7 ? 0.5f : 1.f;
       Tiff_layout l = tiff_layout(4, 32, SAMPLEFORMAT_IEEEFP, {EXTRASAMPLE_UNASSALPHA});
       l.planar = PLANARCONFIG_SEPARATE;
       write_tiff(p, l, d.data());
     },
     k_transparency},
    {"TiffFloatOpaque", k_type_tiff_float,
     [](const std::string& p) {
       const auto d = samples<float>(4, true, 1.f, 1.f);
       write_tiff(p, tiff_layout(4, 32, SAMPLEFORMAT_IEEEFP, {EXTRASAMPLE_UNASSALPHA}), d.data());
     },
     ""},
    {"TiffDouble", k_type_tiff_float,
     [](const std::string& p) {
       const auto d = samples<double>(3, false, 0, 0);
       write_tiff(p, tiff_layout(3, 64, SAMPLEFORMAT_IEEEFP, {}), d.data());
     },
     "the precision of its 64-bit samples"},
    {"TiffUint32", k_type_tiff_float,
     [](const std::string& p) {
       const auto d = samples<uint32_t>(3, false, 0, 0);
       write_tiff(p, tiff_layout(3, 32, SAMPLEFORMAT_UINT, {}), d.data());
     },
     "the precision of its 32-bit samples"},
    {"ExrRgbaOneClearPixel", k_type_exr, [](const std::string& p) { exr(p, true, 0.f); },
     k_transparency},
    {"ExrRgbaOpaque", k_type_exr, [](const std::string& p) { exr(p, true, 1.f); }, ""},
    {"ExrRgb", k_type_exr, [](const std::string& p) { exr(p, false, 0.f); }, ""},
    {"ExrDepth", k_type_exr, [](const std::string& p) { exr(p, false, 1.f, {"Z"}); },
     "its other channels (Z)"},
    {"ExrClearAlphaAndLayer", k_type_exr,
     [](const std::string& p) {
       exr(p, true, 0.5f, {"diffuse.R", "diffuse.G"});
     },
     "its transparency (alpha channel) and its other channels (diffuse.G, diffuse.R)"},
    {"ExrManyPasses", k_type_exr,
     [](const std::string& p) {
       exr(p, false, 1.f, {"N.x", "N.y", "N.z", "P.x", "P.y", "Z"});
     },
     "its other channels (N.x, N.y, N.z, P.x and 2 more)"},
    {"ExrTwoParts", k_type_exr, [](const std::string& p) { exr(p, false, 1.f, {}, 0.5f, 2); },
     "its parts after the first"},
    {"ExrNegative", k_type_exr, [](const std::string& p) { exr(p, false, 1.f, {}, -1.f); },
     "its negative or infinite values"},
    {"ExrHalfInfinity", k_type_exr,
     [](const std::string& p) { exr(p, false, 1.f, {}, 1e6f); },  // saturates to +inf
     "its negative or infinite values"},
    {"ExrLuminanceOnly", k_type_exr, [](const std::string& p) { exr_luminance(p, "Y"); }, ""},
    {"ExrAlphaAtQuarterResolution", k_type_exr,
     [](const std::string& p) {
       exr_typed(p, Imf::FLOAT, {{"R", 1, 0.5}, {"G", 1, 0.5}, {"B", 1, 0.5}, {"A", 2, 1.0}});
     },
     "its other channels (A)"},
    {"ExrChromaAtFullResolution", k_type_exr,
     [](const std::string& p) {
       exr_typed(p, Imf::FLOAT, {{"Y", 1, 2.0}, {"RY", 1, 0.1}, {"BY", 1, -0.1}});
     },
     "its other channels (BY, RY)"},
    {"ExrLuminanceChromaInFloats", k_type_exr,
     [](const std::string& p) {
       exr_typed(p, Imf::FLOAT, {{"Y", 1, 2.0}, {"RY", 2, 0.0}, {"BY", 2, 0.0}});
     },
     "the precision of its 32-bit samples"},
    {"ExrLuminanceChroma", k_type_exr, [](const std::string& p) { exr_luminance(p, "YC"); }, ""},
    {"ExrLuminanceChromaNegativeY", k_type_exr,
     [](const std::string& p) {
       exr_typed(p, Imf::HALF, {{"Y", 1, 0.5}, {"RY", 2, 0.0}, {"BY", 2, 0.0}}, -0.25);
     },
     "its negative or infinite values"},
    {"ExrLuminanceChromaInfiniteY", k_type_exr,
     [](const std::string& p) {
       exr_typed(p, Imf::HALF, {{"Y", 1, 0.5}, {"RY", 2, 0.0}, {"BY", 2, 0.0}},
                 std::numeric_limits<double>::infinity());
     },
     "its negative or infinite values"},
    // 2^24 + 1: the first integer a float cannot hold.
    {"ExrUint", k_type_exr,
     [](const std::string& p) {
       exr_typed(p, Imf::UINT, {{"R", 1, 16777217.0}, {"G", 1, 16777217.0}, {"B", 1, 16777217.0}});
     },
     "the precision of its 32-bit samples"},
    {"ExrTiles", k_type_exr, [](const std::string& p) { exr_tiled(p, Imf::ONE_LEVEL); }, ""},
    {"ExrMipmap", k_type_exr, [](const std::string& p) { exr_tiled(p, Imf::MIPMAP_LEVELS); },
     "its reduced-resolution levels"},
    {"ExrRipmap", k_type_exr, [](const std::string& p) { exr_tiled(p, Imf::RIPMAP_LEVELS); },
     "its reduced-resolution levels"},
    {"JpegCmyk", k_type_jpeg,
     [](const std::string& p) {
       const auto d = samples<uint8_t>(4, false, 0, 0);
       write_jpeg(p, k_w, k_h, 4, d.data());
     },
     "its CMYK colours"},
    {"JpegRgb", k_type_jpeg,
     [](const std::string& p) {
       const auto d = samples<uint8_t>(3, false, 0, 0);
       write_jpeg(p, k_w, k_h, 3, d.data());
     },
     ""},
};

INSTANTIATE_TEST_SUITE_P(Files, RewriteLoss, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<Loss_case>& info) {
                           return std::string(info.param.name);
                         });

TEST(RewriteLoss, LossesAreJoinedIntoOneSentence) {
  File_extras e;
  e.transparent = e.cmyk = e.clamped = true;
  e.bits = 16;
  EXPECT_EQ(rewrite_loss(e, k_type_png),
            "its transparency (alpha channel), its CMYK colours, its negative or infinite values "
            "and the precision of its 16-bit samples");
  EXPECT_EQ(rewrite_loss_reason(rewrite_loss(e, k_type_tiff_float)),
            "Writing it back would lose its transparency (alpha channel), its CMYK colours and its "
            "negative or infinite values.");
  EXPECT_EQ(rewrite_loss(File_extras(), k_type_png), "");
}

TEST(RewriteLoss, BatchRefusalJoinsTheBatchsListNamingTheFile) {
  Scripted_messages messages;
  Temp_dir dir;
  const std::string path = dir.file("depth.exr");
  exr(path, false, 1.f, {"Z"});
  Hdr_image image;
  load_image(image, path, k_type_exr);
  Batch_refusals refused("flip");
  EXPECT_TRUE(refuse_lossy_rewrite(path, image, refused));
  Hdr_image plain(2, 2, 1, 3, 0.f);
  EXPECT_FALSE(refuse_lossy_rewrite(path, plain, refused));
  EXPECT_TRUE(messages.alerts.empty());  // told by the batch, once, at its end
  EXPECT_EQ(refused.alert(),
            "Cannot flip '" + path + "'. Writing it back would lose its other channels (Z).");
}

}  // namespace
