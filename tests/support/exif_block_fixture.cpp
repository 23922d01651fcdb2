// libexif fixture blocks.
#include "tests/support/exif_block_fixture.h"

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Adds an ASCII entry holding the text plus its terminating NUL, so components and size are both
// text.size() + 1 ("Canon" gives 6). The IFD holds its own reference to the entry, so the closing
// unref only drops this function's reference and the entry lives on in data.
void add_ascii(ExifData* data, ExifIfd ifd, ExifTag tag, const std::string& text) {
  ExifEntry* entry = exif_entry_new();
  exif_content_add_entry(data->ifd[ifd], entry);
  entry->tag = tag;
  entry->format = EXIF_FORMAT_ASCII;
  entry->components = text.size() + 1;
  entry->size = unsigned(text.size() + 1);
  ExifMem* mem = exif_mem_new_default();
  entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, entry->size));
  exif_mem_unref(mem);
  std::memcpy(entry->data, text.c_str(), entry->size);
  exif_entry_unref(entry);
}

// Adds an entry whose format, count and value are libexif's defaults for tag, with the same
// reference handling as add_ascii.
void add_default(ExifData* data, ExifIfd ifd, ExifTag tag) {
  ExifEntry* entry = exif_entry_new();
  exif_content_add_entry(data->ifd[ifd], entry);
  exif_entry_initialize(entry, tag);
  exif_entry_unref(entry);
}

// The segment has FF E1, a two-byte length and "Exif\0\0" before the TIFF header, which starts at
// byte 10; "MM" there marks big-endian, and any shorter input counts as little-endian.
bool big_endian_block(const std::string& s) { return s.size() > 11 && s[10] == 'M'; }

// Reads a value of the given number of bytes at offset at, in the block's own byte order: in an
// "II" block the two bytes 34 12 give 0x1234. Callers keep at + bytes within s.
uint32_t get(const std::string& s, size_t at, int bytes) {
  const bool be = big_endian_block(s);
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    const uint32_t b = uint8_t(s[at + (be ? i : bytes - 1 - i)]);
    v = v << 8 | b;
  }
  return v;
}

// Encodes value with data's byte order, so that order must be set on data before this runs.
void add_short(ExifData* data, ExifIfd ifd, ExifTag tag, uint16_t value) {
  ExifEntry* entry = exif_entry_new();
  exif_content_add_entry(data->ifd[ifd], entry);
  entry->tag = tag;
  entry->format = EXIF_FORMAT_SHORT;
  entry->components = 1;
  entry->size = 2;
  ExifMem* mem = exif_mem_new_default();
  entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, entry->size));
  exif_mem_unref(mem);
  exif_set_short(entry->data, exif_data_get_byte_order(data), value);
  exif_entry_unref(entry);
}

}  // namespace

std::string exif_app1_segment(const std::string& make, const std::string& model,
                              const std::string& thumbnail, bool big_endian, int orientation,
                              uint16_t pixel_width, uint16_t pixel_height) {
  ExifData* data = exif_data_new();
  const ExifByteOrder order = big_endian ? EXIF_BYTE_ORDER_MOTOROLA : EXIF_BYTE_ORDER_INTEL;
  // The order is set before any entry is added, because add_short and the Orientation value encode
  // their numbers with it.
  exif_data_set_byte_order(data, order);
  add_ascii(data, EXIF_IFD_0, EXIF_TAG_MAKE, make);
  add_ascii(data, EXIF_IFD_0, EXIF_TAG_MODEL, model);
  if (orientation != 0) {
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, order, ExifShort(orientation));
    exif_entry_unref(entry);
  }
  if (pixel_width != 0 && pixel_height != 0) {
    add_short(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, pixel_width);
    add_short(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, pixel_height);
  }
  // The thumbnail becomes the data's thumbnail bytes, and IFD1 gets a default Compression entry;
  // with an empty thumbnail neither is added.
  if (!thumbnail.empty()) {
    add_default(data, EXIF_IFD_1, EXIF_TAG_COMPRESSION);
    ExifMem* mem = exif_mem_new_default();
    data->data = static_cast<unsigned char*>(exif_mem_alloc(mem, unsigned(thumbnail.size())));
    exif_mem_unref(mem);
    std::memcpy(data->data, thumbnail.data(), thumbnail.size());
    data->size = unsigned(thumbnail.size());
  }
  unsigned char* bytes = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data, &bytes, &size);
  exif_data_unref(data);
  // The APP1 length is 16 bits and counts its own two bytes, so 1000 saved bytes give a length of
  // 1002, written as 03 EA.
  if (!bytes || size + 2 > 0xffff) throw std::runtime_error("exif_data_save_data failed");
  std::string segment("\xff\xe1", 2);
  segment += char((size + 2) >> 8);
  segment += char((size + 2) & 0xff);
  segment.append(reinterpret_cast<const char*>(bytes), size);
  std::free(bytes);
  return segment;
}

std::string with_leading_segment(const std::string& jpeg, const std::string& segment) {
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

std::string with_segment_after_jfif(const std::string& jpeg, const std::string& segment) {
  if (jpeg.size() < 6 || jpeg.compare(0, 4, "\xff\xd8\xff\xe0") != 0)
    throw std::runtime_error("no JFIF segment first");
  // The APP0 length is big-endian in bytes 4 and 5 and counts itself, so a length of 16 puts the
  // insertion at byte 20.
  const size_t end = 4 + (size_t(uint8_t(jpeg[4])) << 8 | uint8_t(jpeg[5]));
  return jpeg.substr(0, end) + segment + jpeg.substr(end);
}

std::string write_camera_jpeg(const std::string& path, uint32_t w, uint32_t h, int orientation) {
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = uint8_t((i / 3 % w + i / 3 / w) * 9 + i % 3 * 60);
  write_jpeg(path, w, h, 3, rgb.data(), 95);
  const std::string jpeg = read_file_bytes(path);
  // The whole JPEG becomes the thumbnail, so it must fit the segment's 16-bit length or
  // exif_app1_segment throws.
  const std::string segment = exif_app1_segment("Canon", "EOS 5D", jpeg, false, orientation);
  if (!write_file_bytes(path, with_segment_after_jfif(jpeg, segment)))
    throw std::runtime_error("cannot write " + path);
  return segment;
}

int64_t orientation_offset(const std::string& s) {
  if (s.size() < 18) return -1;
  // The IFD0 offset in bytes 14 to 17 counts from the TIFF header, hence the added 10.
  const uint64_t ifd0 = 10 + uint64_t(get(s, 14, 4));
  if (ifd0 + 2 > s.size()) return -1;
  const uint64_t count = get(s, ifd0, 2);
  // Entries are 12 bytes (tag, type, count, value), scanned up to the entry count or the end of
  // the segment; Orientation, tag 0x0112, keeps its value at entry + 8.
  for (uint64_t e = ifd0 + 2; e + 12 <= s.size() && e < ifd0 + 2 + 12 * count; e += 12)
    if (get(s, e, 2) == 0x0112) return int64_t(e + 8);
  return -1;
}

std::string with_orientation_normal(const std::string& segment) {
  std::string out = segment;
  const int64_t at = orientation_offset(out);
  if (at < 0) throw std::runtime_error("no Orientation in block");
  const bool be = big_endian_block(out);
  // Writes 1 in the block's order: 00 01 for "MM", 01 00 for "II".
  out[size_t(at)] = be ? '\0' : '\1';
  out[size_t(at) + 1] = be ? '\1' : '\0';
  return out;
}

std::string carried_segment(const std::string& segment) {
  std::string out = with_orientation_normal(segment);
  const int64_t link = ifd1_link_offset(out);
  if (link < 0) throw std::runtime_error("no IFD1 link in block");
  out.replace(size_t(link), 4, 4, '\0');
  return out;
}

int64_t ifd1_link_offset(const std::string& s) {
  if (s.size() < 18) return -1;
  const uint64_t ifd0 = 10 + uint64_t(get(s, 14, 4));
  if (ifd0 + 2 > s.size()) return -1;
  // The next-IFD link follows the count and the 12-byte entries: 3 entries at offset 18 put it at
  // 18 + 2 + 36 = 56.
  const uint64_t link = ifd0 + 2 + 12 * uint64_t(get(s, ifd0, 2));
  return link + 4 <= s.size() ? int64_t(link) : -1;
}

uint32_t ifd1_link(const std::string& s) {
  const int64_t at = ifd1_link_offset(s);
  if (at < 0) throw std::runtime_error("no IFD1 link in block");
  return get(s, size_t(at), 4);
}

std::string exif_before_thumbnail(const std::string& segment) {
  std::string out = segment;
  out[2] = out[3] = '\0';
  const uint64_t ifd1 = 10 + uint64_t(ifd1_link(out));
  // A zero link makes ifd1 exactly 10, meaning no IFD1.
  if (ifd1 == 10 || ifd1 + 2 > out.size()) throw std::runtime_error("no IFD1 in block");
  uint64_t start = 0;
  // Tag 0x0201 gives the thumbnail's offset from the TIFF header and 0x0202 its length, whose
  // value bytes are zeroed like the APP1 length above.
  for (uint64_t e = ifd1 + 2, n = get(out, ifd1, 2); e + 12 <= out.size() && n > 0; e += 12, --n) {
    if (get(out, e, 2) == 0x0201) start = 10 + get(out, e + 8, 4);
    if (get(out, e, 2) == 0x0202) out.replace(size_t(e + 8), 4, 4, '\0');
  }
  if (start == 0 || start > out.size()) throw std::runtime_error("no thumbnail in block");
  return out.substr(0, size_t(start));
}
