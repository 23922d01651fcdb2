// rewrite_exif, exif_has_thumbnail, exif_thumbnail_jpeg: the IFDs walked with every offset
// and count checked against the data before use.
#include "core/exif_rewrite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "core/hdr_image.h"
#include "core/jpeg_write.h"

namespace {

constexpr uint16_t k_orientation = 0x0112, k_exif_ifd = 0x8769;
constexpr uint16_t k_pixel_x = 0xa002, k_pixel_y = 0xa003;
constexpr uint16_t k_thumbnail_offset = 0x0201, k_thumbnail_length = 0x0202;
constexpr uint16_t k_short = 3, k_long = 4;

// The TIFF structure inside the data, read: offsets in it count from its first byte.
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
  uint64_t size() const { return m_data.size() - m_start; }
  uint32_t ifd0() const { return u32(m_start + 4); }

  // Where the entries of the IFD at offset start, and how many; false when the IFD's
  // count, entries and link to the next IFD do not all lie inside the data.
  bool ifd(uint64_t offset, uint64_t& first, uint64_t& count) const {
    if (offset == 0 || offset > size() || size() - offset < 2) return false;
    count = u16(m_start + offset);
    first = m_start + offset + 2;
    return m_data.size() - first >= 12 * count + 4;
  }
  // The IFD that follows the IFD at offset (its link), 0 when none.
  uint32_t next(uint64_t offset) const {
    uint64_t first, count;
    return ifd(offset, first, count) ? u32(first + 12 * count) : 0;
  }
  // The entry of tag in the IFD at offset: its absolute position, or 0 when none.
  uint64_t entry(uint64_t offset, uint16_t tag) const {
    uint64_t first, count;
    if (!ifd(offset, first, count)) return 0;
    for (uint64_t e = first; e < first + 12 * count; e += 12)
      if (u16(e) == tag) return e;
    return 0;
  }
  // Every entry of tag in the IFD at offset.
  std::vector<uint64_t> entries(uint64_t offset, uint16_t tag) const {
    std::vector<uint64_t> found;
    uint64_t first, count;
    if (!ifd(offset, first, count)) return found;
    for (uint64_t e = first; e < first + 12 * count; e += 12)
      if (u16(e) == tag) found.push_back(e);
    return found;
  }
  // The first value of an entry of one SHORT or LONG, as it is stored; 0 for other types.
  uint32_t value(uint64_t e) const {
    const uint16_t type = u16(e + 2);
    return type == k_short ? u16(e + 8) : type == k_long ? u32(e + 8) : 0;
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

// Makes the entry at e (an absolute position whose 12 bytes lie inside data) one value of
// type, stored in the entry itself (padding zeroed).
void set_entry(std::vector<uint8_t>& data, bool big_endian, uint64_t e, uint16_t type, uint32_t v) {
  const auto put = [&](uint64_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      data[at + uint64_t(big_endian ? i : bytes - 1 - i)] = uint8_t(value >> (8 * (bytes - 1 - i)));
  };
  put(e + 2, type, 2);
  put(e + 4, 1, 4);
  if (type == k_short) {
    put(e + 8, v, 2);
    put(e + 10, 0, 2);
  } else {
    put(e + 8, v, 4);
  }
}

// The thumbnail's offset and length entries in IFD1, when they point inside the data.
bool find_thumbnail(const Tiff_view& tiff, uint64_t& offset_entry, uint64_t& length_entry) {
  const uint32_t ifd1 = tiff.next(tiff.ifd0());
  offset_entry = tiff.entry(ifd1, k_thumbnail_offset);
  length_entry = tiff.entry(ifd1, k_thumbnail_length);
  if (!offset_entry || !length_entry) return false;
  const uint64_t at = tiff.value(offset_entry), length = tiff.value(length_entry);
  return length > 0 && at <= tiff.size() && tiff.size() - at >= length;
}

void set_dimension(std::vector<uint8_t>& data, const Tiff_view& tiff, uint64_t e, uint32_t v) {
  const uint32_t type = tiff.u16(e + 2);
  if (type == k_short && v <= 0xffff)
    set_entry(data, tiff.big_endian(), e, k_short, v);
  else if (type == k_short || type == k_long)
    set_entry(data, tiff.big_endian(), e, k_long, v);
}

}  // namespace

void rewrite_exif(std::vector<uint8_t>& data, size_t tiff_start, const Exif_rewrite& rewrite) {
  Tiff_view tiff(data, tiff_start);
  if (!tiff.valid()) return;
  const uint32_t ifd0 = tiff.ifd0();
  if (rewrite.orientation_normal)
    for (uint64_t e : tiff.entries(ifd0, k_orientation))
      set_entry(data, tiff.big_endian(), e, k_short, 1);
  if (rewrite.width && rewrite.height) {
    const uint64_t pointer = tiff.entry(ifd0, k_exif_ifd);
    const uint32_t exif = pointer ? tiff.u32(pointer + 8) : 0;
    for (uint64_t e : tiff.entries(exif, k_pixel_x)) set_dimension(data, tiff, e, rewrite.width);
    for (uint64_t e : tiff.entries(exif, k_pixel_y)) set_dimension(data, tiff, e, rewrite.height);
  }
  uint64_t offset_entry, length_entry;
  if (!rewrite.thumbnail || rewrite.thumbnail->empty() ||
      !find_thumbnail(tiff, offset_entry, length_entry))
    return;
  // Appended at an even offset (TIFF keeps data on word boundaries); offsets are 32-bit.
  const uint64_t at = tiff.size() + tiff.size() % 2;
  const uint64_t length = rewrite.thumbnail->size();
  if (at + length > 0xffffffffu) return;
  set_entry(data, tiff.big_endian(), offset_entry, k_long, uint32_t(at));
  set_entry(data, tiff.big_endian(), length_entry, k_long, uint32_t(length));
  data.resize(tiff_start + at, 0);
  data.insert(data.end(), rewrite.thumbnail->begin(), rewrite.thumbnail->end());
}

bool exif_has_thumbnail(const std::vector<uint8_t>& data, size_t tiff_start) {
  const Tiff_view tiff(data, tiff_start);
  uint64_t offset_entry, length_entry;
  return tiff.valid() && find_thumbnail(tiff, offset_entry, length_entry);
}

std::vector<uint8_t> exif_thumbnail_jpeg(const Hdr_image& picture, uint32_t side) {
  if (picture.is_empty() || picture.spectrum() != 3 || side == 0)
    throw std::invalid_argument("no picture for a thumbnail");
  const double w = picture.width(), h = picture.height();
  // Shrunk to fit the box, never enlarged.
  const double scale = std::min(1.0, side / std::max(w, h));
  const int tw = std::max(1, int(std::lround(w * scale)));
  const int th = std::max(1, int(std::lround(h * scale)));
  Hdr_image thumb;
  // Moving average: each thumbnail pixel the mean of the pixels it covers.
  picture.get_resize(tw, th, 1, 3, 2).move_to(static_cast<cimg_library::CImg<float>&>(thumb));
  char* bytes = nullptr;
  size_t size = 0;
  std::FILE* file = open_memstream(&bytes, &size);
  if (!file) throw std::bad_alloc();
  std::unique_ptr<char, decltype(&std::free)> owned(nullptr, &std::free);
  try {
    // Cameras store their thumbnails at about this quality.
    constexpr int k_quality = 90;
    write_jpeg_image(thumb, file, "(EXIF thumbnail)", k_quality);
  } catch (...) {
    std::fclose(file);
    owned.reset(bytes);
    throw;
  }
  std::fclose(file);
  owned.reset(bytes);
  return std::vector<uint8_t>(bytes, bytes + size);
}
