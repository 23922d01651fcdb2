// Feeds arbitrary bytes to the EXIF carry-over and the EXIF edits: the segment read from a
// file, its Orientation reset and the block inserted into a small valid JPEG; and every
// edit of rewrite_exif (the Orientation, the picture's size, the thumbnail replaced over
// the old one or after the data, the IFD1 link cut) on that block, on the bytes as a
// block, as a marker body and as bare TIFF data.
#include <exception>
#include <fstream>

#include "core/exif_rewrite.h"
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
  const std::vector<uint8_t> raw(data, data + size);
  set_orientation_normal(block);
  // The block, and the raw bytes with the TIFF data where a block, a marker body and a PNG
  // chunk hold it: every edit must stay inside any data.
  const std::pair<const std::vector<uint8_t>*, size_t> places[] = {
      {&block, k_exif_block_tiff_start}, {&raw, k_exif_block_tiff_start}, {&raw, 6}, {&raw, 0}};
  for (const auto& [bytes, tiff_start] : places) {
    std::vector<uint8_t> edited = *bytes;
    const std::vector<uint8_t> old = exif_thumbnail_bytes(edited, tiff_start);
    const std::vector<uint8_t> thumb(old.size() % 97 + (size % 3 == 0 ? 0 : 1), 0x5a);
    Exif_rewrite rewrite;
    rewrite.orientation_normal = true;
    rewrite.width = 70000;
    rewrite.height = 3;
    rewrite.thumbnail = &thumb;
    if (size % 2 == 0) rewrite.room = k_app1_body_room;
    rewrite_exif(edited, tiff_start, rewrite);
    std::vector<uint8_t> cut = *bytes;
    cut_ifd_link(cut, tiff_start);
  }
  const std::string target = fuzz_input_file(k_target, sizeof k_target, ".target.jpg");
  try {
    insert_exif_segment(target, block.empty() ? raw : block);
  } catch (const std::exception&) {
  }
  return 0;
}
