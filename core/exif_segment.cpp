// read_exif_segment, set_orientation_normal and insert_exif_segment: the APP1 block read,
// edited through rewrite_exif and written back.
#include "core/exif_segment.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/atomic_write.h"
#include "core/exif_orientation.h"
#include "core/exif_rewrite.h"
#include "core/image_errors.h"
#include "core/platform.h"
#include "core/regular_file.h"

namespace {

struct File_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File_ptr = std::unique_ptr<std::FILE, File_closer>;

constexpr uint8_t k_marker = 0xff, k_soi = 0xd8, k_app0 = 0xe0, k_app1 = 0xe1, k_app15 = 0xef;

bool read_exact(std::FILE* f, uint8_t* out, uint64_t n) { return std::fread(out, 1, n, f) == n; }

// Reads the segment whose marker byte stands at the current position of f (after its FF):
// the block FF marker, length, body. Empty when the length is below 2 or runs past the
// end (size bytes in all, at is the position of the length field).
std::vector<uint8_t> read_segment(std::FILE* f, uint8_t marker, int64_t at, int64_t size) {
  uint8_t len[2];
  if (size - at < 2 || !read_exact(f, len, 2)) return {};
  const uint64_t length = uint64_t(len[0]) << 8 | len[1];
  // The length counts its own two bytes; anything shorter or running past the end of the
  // file is not a segment.
  if (length < 2 || length > uint64_t(size - at)) return {};
  std::vector<uint8_t> block(length + 2);
  block[0] = k_marker, block[1] = marker, block[2] = len[0], block[3] = len[1];
  if (!read_exact(f, block.data() + 4, length - 2)) return {};
  return block;
}

bool is_exif(const std::vector<uint8_t>& block) {
  return block.size() >= 4 && has_exif_signature(block.data() + 4, block.size() - 4);
}

}  // namespace

std::vector<uint8_t> read_exif_segment(const std::string& path) {
  File_ptr f(open_regular_file(path));
  if (!f) return {};
  const int64_t size = file_size(f.get());
  uint8_t head[2];
  if (size < 6 || !read_exact(f.get(), head, 2) || head[0] != k_marker || head[1] != k_soi)
    return {};
  // The EXIF block is looked for among the application segments that lead the file (many
  // cameras and editors put a JFIF segment first); the first other segment ends the search.
  // An APP1 standing first is carried even without the EXIF signature, as always.
  std::vector<uint8_t> first;
  int64_t at = 2;  // read position, just after the start-of-image marker
  for (bool leading = true;; leading = false) {
    uint8_t marker;
    if (at >= size || !read_exact(f.get(), &marker, 1) || marker != k_marker) return first;
    ++at;
    do {  // any number of fill bytes may precede the marker code
      if (at >= size || !read_exact(f.get(), &marker, 1)) return first;
      ++at;
    } while (marker == k_marker);
    if (marker < k_app0 || marker > k_app15) return first;
    std::vector<uint8_t> block = read_segment(f.get(), marker, at, size);
    if (block.empty()) return first;
    at += int64_t(block.size()) - 2;  // the length field and the body
    if (marker == k_app1 && is_exif(block)) return block;
    if (leading && marker == k_app1) first = std::move(block);
  }
}

void set_orientation_normal(std::vector<uint8_t>& block) {
  // The reset follows the load's own reading of the block, which also takes an entry of
  // another integer type or of several values (libexif reads its first value).
  if (block.size() < 4 || exif_block_orientation(block.data() + 4, block.size() - 4) == 1) return;
  Exif_rewrite normal;
  normal.orientation_normal = true;
  rewrite_exif(block, k_exif_block_tiff_start, normal);
}

bool insert_exif_segment(const std::string& path, const std::vector<uint8_t>& block) {
  if (block.empty()) return false;
  std::vector<uint8_t> old;
  {
    File_ptr f(open_regular_file(path));
    if (!f) return false;
    const int64_t size = file_size(f.get());
    uint8_t head[6];
    if (size < 6 || !read_exact(f.get(), head, 6)) return false;
    if (head[0] != k_marker || head[1] != k_soi || (head[2] == k_marker && head[3] == k_app1))
      return false;
    old.resize(uint64_t(size));
    std::copy(head, head + 6, old.begin());
    if (!read_exact(f.get(), old.data() + 6, uint64_t(size) - 6)) return false;
  }
  std::vector<uint8_t> exif(block);
  cut_ifd_link(exif, k_exif_block_tiff_start);

  const std::string error = "Cannot write jpeg image to file: " + path;
  Atomic_file target(path, "Cannot write jpeg image to file: ");
  File_ptr out(std::fopen(target.temp_path().c_str(), "wb"));
  if (!out) throw Write_error(error);
  const bool written = std::fwrite(old.data(), 1, 2, out.get()) == 2 &&
                       std::fwrite(exif.data(), 1, exif.size(), out.get()) == exif.size() &&
                       std::fwrite(old.data() + 2, 1, old.size() - 2, out.get()) == old.size() - 2;
  if (std::fclose(out.release()) != 0 || !written) throw Write_error(error);
  target.commit();
  return true;
}
