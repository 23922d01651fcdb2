// Feeds arbitrary bytes to the PNG reader and writes what it read back over the file, turned,
// as a batch rotate does: every chunk the reader kept passes the rewrite's edits (the
// density and scale turned, the EXIF data brought up to date, its thumbnail remade).
#include <exception>

#include "core/hdr_image.h"
#include "core/image_load.h"
#include "core/image_orient.h"
#include "core/image_save.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz_input_file(data, size, ".png");
  try {
    Hdr_image image;
    load_image(image, path, k_type_png);
    rotate_quarter_turns(image, 90);
    save_image_own_type(image, path);
  } catch (const std::exception&) {
  }
  return 0;
}
