// read_exif_segment, cut_ifd_link, set_orientation_normal, the edits a rewrite makes of
// what describes the picture's size and thumbnail, insert_exif_segment.
#include "core/exif_segment.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/atomic_write.h"
#include "core/exif_orientation.h"
#include "core/image_errors.h"
#include "core/platform.h"
#include "core/regular_file.h"

namespace {

struct File_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File_ptr = std::unique_ptr<std::FILE, File_closer>;

constexpr uint8_t k_marker = 0xff, k_soi = 0xd8, k_app0 = 0xe0, k_app1 = 0xe1, k_app15 = 0xef;
constexpr uint64_t k_tiff_start = 10;  // FF E1, length (2), "Exif\0\0"

bool read_exact(std::FILE* f, uint8_t* out, uint64_t n) { return std::fread(out, 1, n, f) == n; }

uint32_t get_u16(const uint8_t* p, bool big_endian) {
  return big_endian ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
}

uint32_t get_u32(const uint8_t* p, bool big_endian) {
  return big_endian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                    : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

void put_u16(uint8_t* p, uint32_t v, bool big_endian) {
  p[big_endian ? 0 : 1] = uint8_t(v >> 8);
  p[big_endian ? 1 : 0] = uint8_t(v);
}

void put_u32(uint8_t* p, uint32_t v, bool big_endian) {
  for (int i = 0; i < 4; ++i) p[big_endian ? 3 - i : i] = uint8_t(v >> (8 * i));
}

}  // namespace

namespace {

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
  static constexpr uint8_t k_signature[6] = {'E', 'x', 'i', 'f', 0, 0};
  return block.size() >= 4 + sizeof k_signature &&
         std::equal(k_signature, k_signature + sizeof k_signature, block.begin() + 4);
}

// Where the IFD at offset (from the TIFF header) starts in the block and its entry count,
// when the entry table lies inside the block.
bool find_ifd(const std::vector<uint8_t>& block, bool big_endian, uint64_t offset, uint64_t& at,
              uint64_t& count) {
  const uint64_t size = block.size();
  at = k_tiff_start + offset;
  if (at > size || size - at < 2) return false;
  count = get_u16(block.data() + at, big_endian);
  return size - at - 2 >= 12 * count;
}

// Where IFD0 starts in the block and its entry count, when the TIFF header and the entry
// table lie inside the block.
bool find_ifd0(const std::vector<uint8_t>& block, bool& big_endian, uint64_t& ifd0,
               uint64_t& count) {
  const uint64_t size = block.size();
  if (size < k_tiff_start + 8) return false;
  const uint8_t* tiff = block.data() + k_tiff_start;
  if (tiff[0] == 'I' && tiff[1] == 'I')
    big_endian = false;
  else if (tiff[0] == 'M' && tiff[1] == 'M')
    big_endian = true;
  else
    return false;
  if (get_u16(tiff + 2, big_endian) != 42) return false;
  return find_ifd(block, big_endian, get_u32(tiff + 4, big_endian), ifd0, count);
}

constexpr uint32_t k_short = 3, k_long = 4;

// The position of the IFD's entry for tag, or 0 when it has none.
uint64_t find_entry(const std::vector<uint8_t>& block, bool big_endian, uint64_t ifd,
                    uint64_t count, uint32_t tag) {
  for (uint64_t e = ifd + 2, end = e + 12 * count; e < end; e += 12)
    if (get_u16(block.data() + e, big_endian) == tag) return e;
  return 0;
}

// The value of a SHORT or LONG entry of one value; false for any other entry.
bool entry_value(const std::vector<uint8_t>& block, bool big_endian, uint64_t entry,
                 uint32_t& value) {
  const uint8_t* p = block.data() + entry;
  const uint32_t type = get_u16(p + 2, big_endian);
  if (get_u32(p + 4, big_endian) != 1 || (type != k_short && type != k_long)) return false;
  value = type == k_short ? get_u16(p + 8, big_endian) : get_u32(p + 8, big_endian);
  return true;
}

// Makes a SHORT or LONG entry of one value hold value: a SHORT while it fits, else a LONG.
void set_entry_value(std::vector<uint8_t>& block, bool big_endian, uint64_t entry, uint32_t value) {
  uint8_t* p = block.data() + entry;
  const uint32_t type = get_u16(p + 2, big_endian) == k_short && value <= 0xffff ? k_short : k_long;
  put_u16(p + 2, type, big_endian);
  std::fill(p + 8, p + 12, uint8_t(0));
  if (type == k_short)
    put_u16(p + 8, value, big_endian);
  else
    put_u32(p + 8, value, big_endian);
}

// Makes an entry one LONG holding value.
void put_long(std::vector<uint8_t>& block, bool big_endian, uint64_t entry, uint32_t value) {
  uint8_t* p = block.data() + entry;
  put_u16(p + 2, k_long, big_endian);
  put_u32(p + 4, 1, big_endian);
  put_u32(p + 8, value, big_endian);
}

// The IFD1 thumbnail's two entries and its place in the block.
struct Thumbnail_place {
  bool big_endian = false;
  uint64_t offset_entry = 0, length_entry = 0;
  uint64_t start = 0, length = 0;  // in the block
};

bool find_thumbnail(const std::vector<uint8_t>& block, Thumbnail_place& place) {
  bool be;
  uint64_t ifd0, count;
  if (!find_ifd0(block, be, ifd0, count)) return false;
  const uint64_t link = ifd0 + 2 + 12 * count;
  if (block.size() - link < 4) return false;
  uint64_t ifd1, count1;
  const uint32_t next = get_u32(block.data() + link, be);
  if (next == 0 || !find_ifd(block, be, next, ifd1, count1)) return false;
  place.big_endian = be;
  place.offset_entry = find_entry(block, be, ifd1, count1, 0x0201);
  place.length_entry = find_entry(block, be, ifd1, count1, 0x0202);
  uint32_t offset = 0, length = 0;
  if (!place.offset_entry || !place.length_entry ||
      !entry_value(block, be, place.offset_entry, offset) ||
      !entry_value(block, be, place.length_entry, length) || length == 0)
    return false;
  place.start = k_tiff_start + offset;
  place.length = length;
  return place.start <= block.size() && block.size() - place.start >= place.length;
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

void cut_ifd_link(std::vector<uint8_t>& block) {
  bool big_endian;
  uint64_t ifd0, count;
  if (!find_ifd0(block, big_endian, ifd0, count)) return;
  const uint64_t link = ifd0 + 2 + 12 * count;
  if (block.size() - link < 4) return;
  std::fill(block.begin() + int64_t(link), block.begin() + int64_t(link + 4), uint8_t(0));
}

void set_orientation_normal(std::vector<uint8_t>& block) {
  bool big_endian;
  uint64_t ifd0, count;
  if (!find_ifd0(block, big_endian, ifd0, count)) return;
  // The reset follows the load's own reading of the block, which also takes an entry of
  // another integer type or of several values (libexif reads its first value).
  if (exif_block_orientation(block.data() + 4, block.size() - 4) == 1) return;
  constexpr uint32_t k_orientation = 0x0112;
  for (uint64_t e = ifd0 + 2, end = e + 12 * count; e < end; e += 12) {
    uint8_t* entry = block.data() + e;
    if (get_u16(entry, big_endian) != k_orientation) continue;
    // Type SHORT, count 1, the value in the first two bytes of the value field. A value
    // stored elsewhere is left behind unreferenced.
    static constexpr uint8_t k_big[10] = {0, uint8_t(k_short), 0, 0, 0, 1, 0, 1, 0, 0};
    static constexpr uint8_t k_little[10] = {uint8_t(k_short), 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const uint8_t* normal = big_endian ? k_big : k_little;
    std::copy(normal, normal + 10, entry + 2);
  }
}

void set_exif_dimensions(std::vector<uint8_t>& block, uint32_t width, uint32_t height) {
  bool be;
  uint64_t ifd0, count;
  if (!find_ifd0(block, be, ifd0, count)) return;
  const uint64_t pointer = find_entry(block, be, ifd0, count, 0x8769);
  uint32_t offset = 0;
  uint64_t exif, exif_count;
  if (!pointer || !entry_value(block, be, pointer, offset) ||
      !find_ifd(block, be, offset, exif, exif_count))
    return;
  const std::pair<uint32_t, uint32_t> sizes[] = {{0xa002, width}, {0xa003, height}};
  for (const auto& [tag, value] : sizes) {
    const uint64_t entry = find_entry(block, be, exif, exif_count, tag);
    uint32_t old = 0;
    if (entry && entry_value(block, be, entry, old)) set_entry_value(block, be, entry, value);
  }
}

std::vector<uint8_t> exif_block_thumbnail(const std::vector<uint8_t>& block) {
  Thumbnail_place place;
  if (!find_thumbnail(block, place)) return {};
  const auto begin = block.begin() + int64_t(place.start);
  return std::vector<uint8_t>(begin, begin + int64_t(place.length));
}

bool replace_exif_thumbnail(std::vector<uint8_t>& block, const std::vector<uint8_t>& jpeg) {
  Thumbnail_place place;
  if (jpeg.empty() || !find_thumbnail(block, place)) return false;
  // Over the old thumbnail when nothing follows it; else after the last byte, at an even
  // offset from the TIFF header as TIFF wants values to start.
  uint64_t start = place.start;
  if (place.start + place.length != block.size())
    start = block.size() + (block.size() - k_tiff_start) % 2;
  // The length field counts itself and the body: the block less its two marker bytes.
  constexpr uint64_t k_max_block = 0xffff + 2;
  if (start + jpeg.size() > k_max_block) return false;
  block.resize(start);
  block.insert(block.end(), jpeg.begin(), jpeg.end());
  // LONGs, as the standard has them.
  put_long(block, place.big_endian, place.offset_entry, uint32_t(start - k_tiff_start));
  put_long(block, place.big_endian, place.length_entry, uint32_t(jpeg.size()));
  block[2] = uint8_t((block.size() - 2) >> 8);
  block[3] = uint8_t(block.size() - 2);
  return true;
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
  cut_ifd_link(exif);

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
