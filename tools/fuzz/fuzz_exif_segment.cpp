// Feeds arbitrary bytes to the EXIF carry-over: the segment read from a file, the IFD1
// link cut, the Orientation and the picture's size set and the thumbnail replaced in that
// block, and the block inserted into a small valid JPEG.
#include <exception>
#include <fstream>

#include "core/exif_segment.h"
#include "tools/fuzz/fuzz_support.h"

namespace {

// A minimal JPEG start (SOI, then an APP0 marker) so insert_exif_segment has a target.
const uint8_t k_target[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F',  0,
                            1,    1,    0,    0,    1,    0,    1,   0,   0,   0xFF, 0xD9};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz_input_file(data, size, ".jpg");
  std::vector<uint8_t> block = read_exif_segment(path);
  std::vector<uint8_t> raw(data, data + size);
  // The raw bytes as a block too: every edit must stay inside any block.
  for (std::vector<uint8_t>* b : {&block, &raw}) {
    set_exif_dimensions(*b, 70000, 3);
    const std::vector<uint8_t> thumb = exif_block_thumbnail(*b);
    replace_exif_thumbnail(*b, std::vector<uint8_t>(thumb.size() % 97 + 1, 0x5a));
    set_orientation_normal(*b);
  }
  std::vector<uint8_t> cut = block;
  cut_ifd_link(cut);
  cut_ifd_link(raw);
  const std::string target = fuzz_input_file(k_target, sizeof k_target, ".target.jpg");
  try {
    insert_exif_segment(target, block.empty() ? raw : block);
  } catch (const std::exception&) {
  }
  return 0;
}
