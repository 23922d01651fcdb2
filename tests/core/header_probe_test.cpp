/*
 * Exercises the header probes for JPEG, OpenEXR, PNG and Radiance RGBE. Each probe takes a path
 * and fills width and height through references, and throws Read_error with a format-specific
 * message when the file is missing or cannot be parsed. Fixtures write real files into a Temp_dir;
 * some are then cut short or replaced by junk bytes to show that a probe needs only the header.
 * Where a library might print diagnostics, stderr is captured and either required to be empty or
 * thrown away. The EXIF-aware JPEG probe also hands back the EXIF record and reports the size
 * after applying its orientation.
 */
#include "core/header_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/exif_orientation.h"
#include "core/exif_thumbnail.h"
#include "core/image_errors.h"
#include "tests/support/exif_block_fixture.h"
#include "tests/support/exr_fixture.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/png_fixture.h"
#include "tests/support/rgbe_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using Probe = void (*)(const std::string&, uint32_t&, uint32_t&);

// Runs the probe and returns the Read_error text ("" when it succeeds).
std::string probe_error(Probe probe, const std::string& path) {
  // The sizes are discarded; only whether a Read_error escapes matters, and other exception types
  // propagate and fail the test.
  uint32_t w = 0, h = 0;
  try {
    probe(path, w, h);
  } catch (const Read_error& e) {
    return e.what();
  }
  // An empty result means success, so a test expecting a message fails when the probe returns
  // normally.
  return "";
}

TEST(ReadJpegHeader, SizeEvenWithTruncatedData) {
  Temp_dir dir;
  std::vector<uint8_t> rgb(300 * 200 * 3, 90);
  // Multiplying by 7 with byte wraparound varies the pixels, so the encoded scan is not trivially
  // short.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7);
  write_jpeg(dir.file("a.jpg"), 300, 200, 3, rgb.data());
  uint32_t w = 0, h = 0;
  read_jpeg_header(dir.file("a.jpg"), w, h);
  EXPECT_EQ(w, 300u);
  EXPECT_EQ(h, 200u);
  const std::string bytes = read_file_bytes(dir.file("a.jpg"));
  // The start-of-scan marker; the frame header holding the size comes before it.
  const size_t scan = bytes.find("\xff\xda");
  ASSERT_NE(scan, std::string::npos);
  // Keeps everything up to the scan plus 40 bytes of coded data and drops the rest.
  ASSERT_TRUE(write_file_bytes(dir.file("cut.jpg"), bytes.substr(0, scan + 40)));
  w = h = 0;
  // Proves the probe stops before the damaged data, with no libjpeg warning printed.
  testing::internal::CaptureStderr();
  read_jpeg_header(dir.file("cut.jpg"), w, h);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(w, 300u);
  EXPECT_EQ(h, 200u);
}

TEST(ReadJpegHeader, BrokenFilesThrow) {
  Temp_dir dir;
  ASSERT_TRUE(write_file_bytes(dir.file("junk.jpg"), "no jpeg here"));
  // A start-of-image marker followed by a lone 0xFF: a valid opening, but no frame header follows.
  ASSERT_TRUE(write_file_bytes(dir.file("soi.jpg"), std::string("\xff\xd8\xff", 3)));
  for (const char* name : {"missing.jpg", "junk.jpg", "soi.jpg"}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(probe_error(read_jpeg_header, dir.file(name)),
              "Cannot read jpeg header from file: " + dir.file(name));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "libjpeg stays silent";
  }
}

// The probe hands over the EXIF record it read for the Orientation: the file's record as
// a reader of the whole file finds it, thumbnail and all; none for a file without one.
TEST(ReadJpegHeader, HandsOverTheExifRecordItRead) {
  Temp_dir dir;
  write_camera_jpeg(dir.file("camera.jpg"), 40, 30, 6);
  uint32_t w = 0, h = 0;
  Exif_record exif;
  read_jpeg_header_with_exif(dir.file("camera.jpg"), w, h, exif);
  EXPECT_EQ(w, 30u);  // turned a quarter
  EXPECT_EQ(h, 40u);
  ASSERT_NE(exif, nullptr);
  EXPECT_EQ(exif_orientation(exif.get()), 6u);
  const Exif_record whole = read_exif_record(dir.file("camera.jpg"));
  ASSERT_NE(whole, nullptr);
  ASSERT_GT(whole->size, 0u);
  // The whole record must match byte for byte, not just its Orientation tag.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(exif->data), exif->size),
            std::string(reinterpret_cast<const char*>(whole->data), whole->size));

  std::vector<uint8_t> rgb(8 * 6 * 3, 90);
  write_jpeg(dir.file("plain.jpg"), 8, 6, 3, rgb.data());
  read_jpeg_header_with_exif(dir.file("plain.jpg"), w, h, exif);  // the earlier record let go
  // The record passed in is reset, not left holding camera.jpg's data.
  EXPECT_EQ(exif, nullptr);
  EXPECT_EQ(w, 8u);
}

TEST(ReadExrHeader, DataWindowSize) {
  Temp_dir dir;
  std::vector<float> plane(100 * 50, 1.f);
  Exr_layout layout;
  layout.width = 100;
  layout.height = 50;
  // A nonzero origin means a probe reporting the window's corner coordinates instead of its extent
  // would give other numbers.
  layout.origin_x = 10;
  layout.origin_y = 20;
  write_exr(dir.file("a.exr"), layout,
            {{"R", plane.data()}, {"G", plane.data()}, {"B", plane.data()}});
  uint32_t w = 0, h = 0;
  read_exr_header(dir.file("a.exr"), w, h);
  EXPECT_EQ(w, 100u);
  EXPECT_EQ(h, 50u);
}

TEST(ReadExrHeader, BrokenFilesThrow) {
  Temp_dir dir;
  ASSERT_TRUE(write_file_bytes(dir.file("junk.exr"), "not an openexr file at all"));
  for (const char* name : {"missing.exr", "junk.exr"})
    EXPECT_EQ(probe_error(read_exr_header, dir.file(name)),
              "Cannot read openexr header from file: " + dir.file(name));
}

TEST(ReadPngHeader, Size) {
  Temp_dir dir;
  Png_layout layout;
  layout.width = 37;
  layout.height = 11;
  std::vector<uint8_t> rgb(37 * 11 * 3, 5);
  write_png(dir.file("a.png"), layout, rgb.data());
  uint32_t w = 0, h = 0;
  read_png_header(dir.file("a.png"), w, h);
  EXPECT_EQ(w, 37u);
  EXPECT_EQ(h, 11u);
}

TEST(ReadPngHeader, BrokenFilesGiveTheirTexts) {
  Temp_dir dir;
  std::vector<uint8_t> rgb(4 * 4 * 3, 9);
  // Real JPEG bytes under a .png name, so the signature check fails.
  write_jpeg(dir.file("jpeg.png"), 4, 4, 3, rgb.data());
  // Four bytes, shorter than the eight-byte PNG signature.
  ASSERT_TRUE(write_file_bytes(dir.file("short.png"), "\x89PNG"));
  // The right signature followed by garbage instead of an IHDR chunk.
  ASSERT_TRUE(write_file_bytes(dir.file("corrupt.png"),
                               std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dJUNKJUNKJUNKJUNKJUNK", 33)));
  // Each failure stage has its own message: open, short signature, wrong signature, then libpng's
  // own error.
  EXPECT_EQ(probe_error(read_png_header, dir.file("missing.png")),
            "Cannot read PNG header from file: " + dir.file("missing.png"));
  EXPECT_EQ(probe_error(read_png_header, dir.file("short.png")),
            "Cannot read the PNG signature from file: " + dir.file("short.png"));
  EXPECT_EQ(probe_error(read_png_header, dir.file("jpeg.png")),
            "Incorrect PNG signature: " + dir.file("jpeg.png"));
  testing::internal::CaptureStderr();  // libpng's default handler prints its error
  EXPECT_EQ(probe_error(read_png_header, dir.file("corrupt.png")),
            "Failed to read PNG file: " + dir.file("corrupt.png"));
  // Only clears the capture; libpng's text is not checked.
  testing::internal::GetCapturedStderr();
}

TEST(ReadRgbeHeader, SizeAndBrokenFiles) {
  Temp_dir dir;
  ASSERT_TRUE(write_file_bytes(
      dir.file("a.hdr"),
      rgbe_file(3, 2, std::vector<Rgbe_pixel>(6, Rgbe_pixel{1, 1, 1, 128}), false)));
  uint32_t w = 0, h = 0;
  read_rgbe_header(dir.file("a.hdr"), w, h);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(h, 2u);
  // A resolution line with +Y first, which the probe refuses with the same message as a missing
  // file.
  ASSERT_TRUE(write_file_bytes(dir.file("up.hdr"), rgbe_header("+Y 2 +X 3")));
  // A header with no resolution line at all.
  ASSERT_TRUE(write_file_bytes(dir.file("cut.hdr"), "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n"));
  // Captured only to keep any diagnostics out of the output; the content is ignored.
  testing::internal::CaptureStderr();
  for (const char* name : {"missing.hdr", "up.hdr", "cut.hdr"})
    EXPECT_EQ(probe_error(read_rgbe_header, dir.file(name)),
              "Cannot read rgbe header from file: " + dir.file(name));
  testing::internal::GetCapturedStderr();
}

}  // namespace
