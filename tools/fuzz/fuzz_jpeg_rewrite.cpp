// Feeds arbitrary bytes to the rewrite of a JPEG over itself: the lossless turn of the file
// (its header read for the record, the blocks turned, its markers rewritten with the EXIF
// thumbnail turned, the markers put before the coding), and the bytes as the body of each
// kind of marker a rewrite edits.
#include <exception>
#include <string>
#include <vector>

#include "core/jpeg_markers.h"
#include "core/jpeg_transform.h"
#include "tools/fuzz/fuzz_support.h"

namespace {

std::vector<uint8_t> body(const char* head, size_t n, const uint8_t* data, size_t size) {
  std::vector<uint8_t> v(head, head + n);
  v.insert(v.end(), data, data + size);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t turn = size > 0 ? data[size - 1] % 8 + 1 : 6;
  const std::string path = fuzz_input_file(data, size, ".jpg");
  try {
    turn_jpeg_file(path, turn);
  } catch (const std::exception&) {
  }
  if (size > 65000) return 0;  // a marker holds no more
  Marker_rewrite how;
  how.turn = turn;
  how.width = 3000;
  how.height = 70000;
  how.whole = size % 2 == 0;
  how.exif_thumbnail = [turn](const std::vector<uint8_t>& old) {
    return turned_thumbnail(old, turn);
  };
  const std::vector<Jpeg_marker> markers = {
      {0xe1, std::vector<uint8_t>(data, data + size)},
      {0xe1, body("Exif\0\0", 6, data, size)},
      {0xe1, body("http://ns.adobe.com/xap/1.0/\0", 29, data, size)},
      {0xe0, body("JFIF\0", 5, data, size)},
      {0xe0, body("JFXX\0", 5, data, size)}};
  const std::vector<Jpeg_marker> rewritten = rewritten_markers(markers, how);
  jpeg_with_markers(data, size, rewritten);
  return 0;
}
