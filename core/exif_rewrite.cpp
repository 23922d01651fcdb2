// rewrite_exif and the edits it is made of: one walker of the IFDs, with every offset and
// count checked against the data before use.
#include "core/exif_rewrite.h"

#include <algorithm>

namespace {

constexpr uint16_t k_orientation = 0x0112, k_exif_ifd = 0x8769;
constexpr uint16_t k_pixel_x = 0xa002, k_pixel_y = 0xa003;
constexpr uint16_t k_thumbnail_offset = 0x0201, k_thumbnail_length = 0x0202;
constexpr uint16_t k_short = 3, k_long = 4;
constexpr uint64_t k_entry = 12;  // tag, type, count, value or offset

// The TIFF structure inside the data, read: offsets in it count from its first byte;
// positions returned are absolute, in the data.
class Tiff_view {
 public:
  Tiff_view(const std::vector<uint8_t>& data, size_t start) : m_data(data), m_start(start) {
    if (start > data.size() || data.size() - start < 8) return;
    const uint8_t* h = data.data() + start;
    if (h[0] == 'I' && h[1] == 'I')
      m_big = false;
    else if (h[0] == 'M' && h[1] == 'M')
      m_big = true;
    else
      return;
    m_valid = u16(start + 2) == 42;
  }

  bool valid() const { return m_valid; }
  bool big_endian() const { return m_big; }
  uint64_t start() const { return m_start; }
  uint64_t size() const { return m_data.size() - m_start; }
  uint32_t ifd0() const { return u32(m_start + 4); }

  // Where the entries of the IFD at offset start, and how many; false when the IFD's
  // count, entries and link to the next IFD do not all lie inside the data (an IFD at 0
  // would be the header).
  bool ifd(uint64_t offset, uint64_t& first, uint64_t& count) const {
    if (offset == 0 || offset > size() || size() - offset < 2) return false;
    count = u16(m_start + offset);
    first = m_start + offset + 2;
    return m_data.size() - first >= k_entry * count + 4;
  }
  // Where the IFD at offset keeps its link to the next IFD; 0 when it is not inside.
  uint64_t link(uint64_t offset) const {
    uint64_t first, count;
    return ifd(offset, first, count) ? first + k_entry * count : 0;
  }
  // The IFD that follows the IFD at offset, 0 when none.
  uint32_t next(uint64_t offset) const {
    const uint64_t at = link(offset);
    return at ? u32(at) : 0;
  }
  // Every entry of tag in the IFD at offset.
  std::vector<uint64_t> entries(uint64_t offset, uint16_t tag) const {
    std::vector<uint64_t> found;
    uint64_t first, count;
    if (!ifd(offset, first, count)) return found;
    for (uint64_t e = first; e < first + k_entry * count; e += k_entry)
      if (u16(e) == tag) found.push_back(e);
    return found;
  }
  // The first entry of tag in the IFD at offset, 0 when none.
  uint64_t entry(uint64_t offset, uint16_t tag) const {
    const std::vector<uint64_t> found = entries(offset, tag);
    return found.empty() ? 0 : found.front();
  }
  // The value of an entry of one SHORT or LONG; false for any other entry.
  bool value(uint64_t e, uint32_t& v) const {
    const uint32_t type = u16(e + 2);
    if (u32(e + 4) != 1 || (type != k_short && type != k_long)) return false;
    v = type == k_short ? u16(e + 8) : u32(e + 8);
    return true;
  }
  uint32_t u16(uint64_t at) const {
    const uint8_t* p = m_data.data() + at;
    return m_big ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
  }
  uint32_t u32(uint64_t at) const {
    const uint8_t* p = m_data.data() + at;
    return m_big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                 : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }

 private:
  const std::vector<uint8_t>& m_data;
  size_t m_start;
  bool m_big = false;
  bool m_valid = false;
};

void put(std::vector<uint8_t>& data, bool big_endian, uint64_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    data[at + uint64_t(big_endian ? i : bytes - 1 - i)] = uint8_t(value >> (8 * (bytes - 1 - i)));
}

// Makes the entry at e (an absolute position whose 12 bytes lie inside data) one value of
// type, stored in the entry itself (padding zeroed).
void set_entry(std::vector<uint8_t>& data, bool big_endian, uint64_t e, uint16_t type, uint32_t v) {
  put(data, big_endian, e + 2, type, 2);
  put(data, big_endian, e + 4, 1, 4);
  if (type == k_short) {
    put(data, big_endian, e + 8, v, 2);
    put(data, big_endian, e + 10, 0, 2);
  } else {
    put(data, big_endian, e + 8, v, 4);
  }
}

// IFD1's thumbnail: its two entries and its place (absolute) in the data.
struct Thumbnail_place {
  uint64_t offset_entry = 0, length_entry = 0;
  uint64_t start = 0, length = 0;
};

bool find_thumbnail(const Tiff_view& tiff, Thumbnail_place& place) {
  if (!tiff.valid()) return false;
  const uint32_t ifd1 = tiff.next(tiff.ifd0());
  place.offset_entry = tiff.entry(ifd1, k_thumbnail_offset);
  place.length_entry = tiff.entry(ifd1, k_thumbnail_length);
  uint32_t at = 0, length = 0;
  if (!place.offset_entry || !place.length_entry || !tiff.value(place.offset_entry, at) ||
      !tiff.value(place.length_entry, length) || length == 0 || at > tiff.size() ||
      tiff.size() - at < length)
    return false;
  place.start = tiff.start() + at;
  place.length = length;
  return true;
}

void set_dimension(std::vector<uint8_t>& data, const Tiff_view& tiff, uint64_t e, uint32_t v) {
  uint32_t old = 0;
  if (!tiff.value(e, old)) return;
  const bool fits_short = tiff.u16(e + 2) == k_short && v <= 0xffff;
  set_entry(data, tiff.big_endian(), e, fits_short ? k_short : k_long, v);
}

}  // namespace

void rewrite_exif(std::vector<uint8_t>& data, size_t tiff_start, const Exif_rewrite& rewrite) {
  const Tiff_view tiff(data, tiff_start);
  if (!tiff.valid()) return;
  const uint32_t ifd0 = tiff.ifd0();
  // Whatever type and count an Orientation entry had: a value stored elsewhere is left
  // behind unreferenced.
  if (rewrite.orientation_normal)
    for (uint64_t e : tiff.entries(ifd0, k_orientation))
      set_entry(data, tiff.big_endian(), e, k_short, 1);
  if (rewrite.width && rewrite.height) {
    const uint64_t pointer = tiff.entry(ifd0, k_exif_ifd);
    uint32_t exif = 0;
    if (pointer && tiff.value(pointer, exif)) {
      for (uint64_t e : tiff.entries(exif, k_pixel_x)) set_dimension(data, tiff, e, rewrite.width);
      for (uint64_t e : tiff.entries(exif, k_pixel_y)) set_dimension(data, tiff, e, rewrite.height);
    }
  }
  if (rewrite.thumbnail &&
      !replace_exif_thumbnail(data, tiff_start, *rewrite.thumbnail, rewrite.room))
    cut_ifd_link(data, tiff_start);
}

std::vector<uint8_t> exif_thumbnail_bytes(const std::vector<uint8_t>& data, size_t tiff_start) {
  Thumbnail_place place;
  if (!find_thumbnail(Tiff_view(data, tiff_start), place)) return {};
  const auto begin = data.begin() + int64_t(place.start);
  return std::vector<uint8_t>(begin, begin + int64_t(place.length));
}

bool exif_has_thumbnail(const std::vector<uint8_t>& data, size_t tiff_start) {
  Thumbnail_place place;
  return find_thumbnail(Tiff_view(data, tiff_start), place);
}

bool replace_exif_thumbnail(std::vector<uint8_t>& data, size_t tiff_start,
                            const std::vector<uint8_t>& jpeg, const Exif_room& room) {
  const Tiff_view tiff(data, tiff_start);
  Thumbnail_place place;
  if (jpeg.empty() || !find_thumbnail(tiff, place)) return false;
  // Over the old thumbnail only where that leaves the two entries whole: a file may put
  // IFD1 inside the bytes it calls its thumbnail.
  const uint64_t entries_end = std::max(place.offset_entry, place.length_entry) + k_entry;
  uint64_t start = place.start;
  if (!room.over_old || place.start + place.length != data.size() || entries_end > place.start)
    start = data.size() + tiff.size() % 2;
  const uint64_t end = start + jpeg.size();
  if (end > room.max_size || end - tiff_start > 0xffffffffu) return false;
  const bool big_endian = tiff.big_endian();
  data.resize(start, 0);
  data.insert(data.end(), jpeg.begin(), jpeg.end());
  // LONGs, as the standard has them.
  set_entry(data, big_endian, place.offset_entry, k_long, uint32_t(start - tiff_start));
  set_entry(data, big_endian, place.length_entry, k_long, uint32_t(jpeg.size()));
  return true;
}

void cut_ifd_link(std::vector<uint8_t>& data, size_t tiff_start) {
  const Tiff_view tiff(data, tiff_start);
  const uint64_t at = tiff.valid() ? tiff.link(tiff.ifd0()) : 0;
  if (at) put(data, false, at, 0, 4);
}
