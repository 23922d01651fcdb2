// exif_orientation, exif_block_orientation, keep_exif_markers, jpeg_exif_record,
// jpeg_orientation.
#include "core/exif_orientation.h"

#include <libexif/exif-data.h>

#include <cstdio>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

// Every failed check falls back to 1, the upright code, so callers can turn pictures by the result
// without handling errors.
uint32_t exif_orientation(const ExifData* data) {
  if (!data) return 1;
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  // Only a SHORT whose two bytes are present is read; any other type or a shorter buffer gives 1.
  if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || !entry->data ||
      entry->size < 2)
    return 1;
  // The value is decoded in the record's own byte order, so big-endian and little-endian data give
  // the same code.
  const uint32_t code =
      exif_get_short(entry->data, exif_data_get_byte_order(const_cast<ExifData*>(data)));
  // Values outside 1..8, such as 0 or 9, are not orientations and count as upright.
  return code >= 1 && code <= 8 ? code : 1;
}

bool has_exif_signature(const uint8_t* body, size_t size) {
  static constexpr uint8_t k_signature[6] = {'E', 'x', 'i', 'f', 0, 0};
  return body && size >= sizeof k_signature &&
         std::memcmp(body, k_signature, sizeof k_signature) == 0;
}

uint32_t exif_block_orientation(const uint8_t* body, size_t size) {
  if (!has_exif_signature(body, size)) return 1;
  const Exif_record data(exif_data_new_from_data(body, unsigned(size)));
  return exif_orientation(data.get());
}

void keep_exif_markers(jpeg_decompress_struct& cinfo) {
  // An APP1 body is at most 65533 bytes: it is kept whole.
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xffff);
}

Exif_record jpeg_exif_record(const jpeg_decompress_struct& cinfo) {
  // Markers are walked in file order, so the first EXIF APP1 wins; APP1 bodies without the
  // signature are skipped.
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1 && has_exif_signature(m->data, m->data_length))
      return Exif_record(exif_data_new_from_data(m->data, m->data_length));
  return nullptr;
}

uint32_t jpeg_orientation(const jpeg_decompress_struct& cinfo) {
  // The temporary record is released only after exif_orientation has read it, at the end of the
  // full expression.
  return exif_orientation(jpeg_exif_record(cinfo).get());
}
