// The EXIF Orientation tag of a JPEG: how its stored picture is turned to be shown
// upright. Read with libexif, from a record or from the APP1 markers libjpeg saved.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/exif_record.h"

struct jpeg_decompress_struct;

/// The Orientation of IFD0 (1 to 8); 1 for a null record, a record without the tag, or
/// a value that is no Orientation code.
uint32_t exif_orientation(const ExifData* data);

/// Whether an APP1 body starts with the EXIF signature "Exif\0\0".
bool has_exif_signature(const uint8_t* body, size_t size);

/// The Orientation of an EXIF block's body ("Exif\0\0" and the TIFF data, as an APP1
/// marker holds it), as exif_orientation reads it; 1 without the signature. The one reading
/// a load turns pictures by and a save resets the block by.
uint32_t exif_block_orientation(const uint8_t* body, size_t size);

/// Asks libjpeg to keep the APP1 markers of a decompressor not yet past jpeg_read_header,
/// for jpeg_orientation.
void keep_exif_markers(jpeg_decompress_struct& cinfo);

/// After jpeg_read_header: the record of the first APP1 marker holding EXIF data
/// ("Exif\0\0"), null when there is none. Never calls back into libjpeg.
Exif_record jpeg_exif_record(const jpeg_decompress_struct& cinfo);

/// The Orientation of that record, 1 when there is none.
uint32_t jpeg_orientation(const jpeg_decompress_struct& cinfo);
