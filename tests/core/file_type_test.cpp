/*
 * Checks that image_type_from_extension picks a type code from a path's final extension in any
 * letter case, and that it throws Read_error naming the path when it does not recognise the
 * extension. TIFF cases are written to disk as 2x2 files first, because the expected code depends
 * on the bits per sample: 8 and 16 give k_type_tiff8, and 32-bit float gives k_type_tiff_float.
 * All other cases pass a path that is never created, so only the name decides.
 */
#include "core/file_type.h"

#include <gtest/gtest.h>

#include "core/hdr_image.h"
#include "core/image_errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiff_fixture.h"

namespace {

// Marks a case that must throw Read_error rather than return a code.
constexpr uint32_t k_unsupported = 0xffffffffu;

struct Detect_case {
  const char* name;        // file name inside the test folder
  uint32_t expected;       // k_unsupported: Read_error "Unsupported file type: " + path
  // The default 0 means no file is written and the path stays absent.
  uint16_t tiff_bits = 0;  // > 0: the file is written as a TIFF with these bits per sample
};

class Detection : public ::testing::TestWithParam<Detect_case> {};

TEST_P(Detection, CodeFromExtension) {
  const Detect_case& c = GetParam();
  Temp_dir dir;
  const std::string path = dir.file(c.name);
  if (c.tiff_bits) {
    Tiff_layout l;
    l.width = 2;
    l.height = 2;
    l.bits = c.tiff_bits;
    // Only the 32-bit case is written as IEEE float, so only it should be detected as a float
    // TIFF; 8 and 16 bits stay unsigned integer.
    l.sample_format = c.tiff_bits == 32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT;
    // Sized for 2x2 pixels of 3 samples at 4 bytes, which is enough for the widest layout here;
    // the zero content does not matter.
    std::vector<uint8_t> data(2 * 2 * 3 * 4, 0);
    write_tiff(path, l, data.data());
  }
  // An unsupported case must throw, so reaching the next statement after the call is itself the
  // failure.
  if (c.expected == k_unsupported) {
    try {
      image_type_from_extension(path);
      ADD_FAILURE() << "no error for " << c.name;
    } catch (const Read_error& e) {
      EXPECT_EQ(std::string(e.what()), "Unsupported file type: " + path);
    }
  } else {
    EXPECT_EQ(image_type_from_extension(path), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    All, Detection,
    ::testing::Values(
        Detect_case{"photo.jpg", k_type_jpeg}, Detect_case{"photo.JPG", k_type_jpeg},
        Detect_case{"photo.JpEg", k_type_jpeg}, Detect_case{"a.png", k_type_png},
        Detect_case{"a.hdr", k_type_rgbe}, Detect_case{"a.RGBE", k_type_rgbe},
        Detect_case{"a.pic", k_type_rgbe}, Detect_case{"a.exr", k_type_exr},
        Detect_case{"a.b.c.exr", k_type_exr}, Detect_case{".hdr", k_type_rgbe},
        Detect_case{"IMAGE.TIFF", k_type_tiff8, 8}, Detect_case{"sixteen.tif", k_type_tiff8, 16},
        Detect_case{"float.tif", k_type_tiff_float, 32}, Detect_case{"photo.jpg2", k_unsupported},
        Detect_case{"image.tiff2", k_unsupported}, Detect_case{"image", k_unsupported},
        Detect_case{"image.", k_unsupported}, Detect_case{"a.jp", k_unsupported},
        Detect_case{"a.jpgx", k_unsupported}, Detect_case{"a.exr.txt", k_unsupported}),
    [](const auto& info) {
      std::string name;
      // Non-alphanumeric characters become underscores and the index is appended to keep names
      // unique, e.g. "photo.JpEg" at index 2 becomes "photo_JpEg_2" and ".hdr" at index 9 becomes
      // "_hdr_9".
      for (const char* p = info.param.name; *p; ++p) name += isalnum(*p) ? *p : '_';
      return name + "_" + std::to_string(info.index);
    });

// The dot sits in a directory component, so the last component "image" has no extension and
// detection must throw.
TEST(DetectionPath, DotInFolderNameIsNoExtension) {
  Temp_dir dir;
  EXPECT_THROW(image_type_from_extension(dir.path() + "folder.jpg/image"), Read_error);
}

// A .tif name with no file behind it: detection has to open TIFFs to read their layout, so the
// error is the open failure rather than the unsupported-type text.
TEST(DetectionPath, MissingTiffReportsOpenFailure) {
  Temp_dir dir;
  const std::string path = dir.file("none.tif");
  try {
    image_type_from_extension(path);
    ADD_FAILURE();
  } catch (const Read_error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open TIFF file: " + path);
  }
}

}  // namespace
