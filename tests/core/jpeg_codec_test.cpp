// The one libjpeg encoder and decoder: a file and memory get the same bytes, however far
// past its first buffer the memory grows; the header is read on its own, and what its
// reader throws comes back once libjpeg is done.
#include "core/jpeg_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// name labels the instance; width, height and coding are passed straight to the encoder.
struct Coding_case {
  const char* name;
  uint32_t width, height;
  Jpeg_encoding coding;
};

// Makes gtest print a case by its name instead of as raw bytes.
void PrintTo(const Coding_case& c, std::ostream* os) { *os << c.name; }

// Noise, which codes large: a big picture passes the memory's first buffer many times.
std::vector<uint8_t> noise(uint32_t w, uint32_t h, int channels) {
  std::vector<uint8_t> bytes(size_t(w) * h * size_t(channels));
  // A fixed seed gives the same noise on every run.
  uint32_t seed = 7;
  // Linear congruential step; the top 8 bits of each state become one byte.
  for (uint8_t& b : bytes) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  return bytes;
}

// Empty sampling and a null markers pointer are passed on as they are.
Jpeg_encoding coding_of(int quality, bool progressive, bool grey,
                        std::vector<Jpeg_sampling> sampling = {},
                        const std::vector<Jpeg_marker>* markers = nullptr) {
  Jpeg_encoding c;
  c.quality = quality;
  c.progressive = progressive;
  c.grey = grey;
  c.sampling = std::move(sampling);
  c.markers = markers;
  return c;
}

// An APP1 body that starts with the Exif identifier, and a one-byte COM; k_none is an empty list,
// unlike a null pointer.
const std::vector<Jpeg_marker> k_markers = {{0xe1, {'E', 'x', 'i', 'f', 0, 0}}, {0xfe, {'c'}}};
const std::vector<Jpeg_marker> k_none;

class JpegCodec : public ::testing::TestWithParam<Coding_case> {};

TEST_P(JpegCodec, MemoryAndFileGetTheSameBytes) {
  const Coding_case& c = GetParam();
  const int channels = c.coding.grey ? 1 : 3;
  const std::vector<uint8_t> pixels = noise(c.width, c.height, channels);
  const size_t row_bytes = size_t(c.width) * size_t(channels);
  // Row y starts y * row_bytes into the buffer, with one byte per channel.
  const Jpeg_rows rows = [&](uint32_t y) { return pixels.data() + y * row_bytes; };

  const std::vector<uint8_t> memory = encode_jpeg_memory(c.width, c.height, c.coding, rows);
  ASSERT_FALSE(memory.empty());
  // The temporary file is closed by the unique_ptr on every path.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  ASSERT_TRUE(file);
  ASSERT_TRUE(encode_jpeg(file.get(), c.width, c.height, c.coding, rows));
  // After encoding, the file position equals the number of bytes written.
  std::vector<uint8_t> stored(size_t(std::ftell(file.get())));
  std::rewind(file.get());
  ASSERT_EQ(std::fread(stored.data(), 1, stored.size(), file.get()), stored.size());
  EXPECT_EQ(memory, stored);

  // And back: the size, three channels whatever was coded.
  Jpeg_source source;
  source.bytes = memory.data();
  source.size = memory.size();
  uint32_t w = 0, h = 0;
  // The last argument is a pixel budget: exactly width * height succeeds.
  const Rgb_bytes decoded = decode_jpeg_rgb(source, w, h, uint64_t(c.width) * c.height);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(w, c.width);
  EXPECT_EQ(h, c.height);
  std::rewind(file.get());
  // Reset so that only the file is set as the source.
  source = Jpeg_source();
  source.file = file.get();
  // From the file, with a budget one pixel short, the decode fails.
  EXPECT_FALSE(decode_jpeg_rgb(source, w, h, uint64_t(c.width) * c.height - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Codings, JpegCodec,
    ::testing::Values(Coding_case{"thumbnail", 16, 8, coding_of(90, false, false, {}, &k_none)},
                      Coding_case{"past_the_first_buffer", 640, 480, coding_of(100, false, false)},
                      Coding_case{"progressive_444_with_markers", 320, 200,
                                  coding_of(95, true, false, {{1, 1}, {1, 1}, {1, 1}}, &k_markers)},
                      Coding_case{"grey", 300, 100, coding_of(80, false, true)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegCodec, EmptyPictureGivesNothing) {
  const uint8_t pixel[3] = {};
  const Jpeg_rows rows = [&](uint32_t) { return pixel; };
  // A 0 x 0 picture encodes to no bytes, and a null file fails.
  EXPECT_TRUE(encode_jpeg_memory(0, 0, Jpeg_encoding(), rows).empty());
  EXPECT_FALSE(encode_jpeg(nullptr, 1, 1, Jpeg_encoding(), rows));
}

TEST(InspectJpegHeader, ReadsTheHeaderAndPassesOnWhatItsReaderThrows) {
  const std::vector<uint8_t> pixels = noise(48, 32, 3);
  const std::vector<uint8_t> jpeg =
      encode_jpeg_memory(48, 32, coding_of(90, true, false, {}, &k_markers),
                         [&](uint32_t y) { return pixels.data() + y * 48 * 3; });
  Jpeg_source source;
  source.bytes = jpeg.data();
  source.size = jpeg.size();
  uint32_t w = 0, h = 0, markers = 0;
  // No callback before the header read; the second sees the decompressor after it.
  ASSERT_TRUE(inspect_jpeg_header(source, nullptr, [&](const jpeg_decompress_struct& cinfo) {
    w = cinfo.output_width;
    h = cinfo.output_height;
    // With no markers requested, libjpeg keeps no marker list.
    markers = cinfo.marker_list ? 1 : 0;
  }));
  EXPECT_EQ(w, 48u);
  EXPECT_EQ(h, 32u);
  EXPECT_EQ(markers, 0u) << "none kept unless asked";
  ASSERT_TRUE(inspect_jpeg_header(
      source, [](jpeg_decompress_struct& cinfo) { jpeg_save_markers(&cinfo, JPEG_COM, 0xffff); },
      [&](const jpeg_decompress_struct& cinfo) {
        markers = 0;
        for (auto m = cinfo.marker_list; m; m = m->next) ++markers;
      }));
  EXPECT_EQ(markers, 1u);
  // The decompressor is freed before the exception leaves (the leak checker watches).
  EXPECT_THROW(inspect_jpeg_header(
                   source, nullptr,
                   [](const jpeg_decompress_struct&) { throw std::runtime_error("no memory"); }),
               std::runtime_error);
  // 64 bytes with no SOI: reading the header fails before the callback can run.
  const std::vector<uint8_t> garbage(64, 0x55);
  source.bytes = garbage.data();
  source.size = garbage.size();
  bool used = false;
  EXPECT_FALSE(
      inspect_jpeg_header(source, nullptr, [&](const jpeg_decompress_struct&) { used = true; }));
  EXPECT_FALSE(used);
}

}  // namespace
