// A TIFF's own tags kept through libtiff's field interface: each value is taken in the
// storage type of its field and set again in the same one, so known and unknown tags alike
// go back as they came.
#include "core/tiff_metadata.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr uint32_t k_exif_pixel_x = 40962, k_exif_pixel_y = 40963;
constexpr uint32_t k_interoperability_ifd = 40965;

// Tags of the first directory left out without a word: the writer lays out the samples
// anew (inks, palette, luminance-chroma, strips), or another part of the reader reports
// them (Photoshop's layers), or they are written apart (EXIF and GPS).
bool describes_stored_samples(uint32_t tag, uint16_t photometric) {
  switch (tag) {
    case TIFFTAG_INKSET:
    case TIFFTAG_INKNAMES:
    case TIFFTAG_NUMBEROFINKS:
    case TIFFTAG_DOTRANGE:
    case TIFFTAG_INDEXED:
    case TIFFTAG_JPEGTABLES:
    case TIFFTAG_DECODE:
    case TIFFTAG_IMAGEBASECOLOR:
    case TIFFTAG_STRIPROWCOUNTS:
    case TIFFTAG_IMAGELAYER:
    case TIFFTAG_YCBCRCOEFFICIENTS:
    case TIFFTAG_CFAREPEATPATTERNDIM:
    case TIFFTAG_CFAPATTERN:
    case TIFFTAG_IMAGESOURCEDATA:
    case TIFFTAG_EXIFIFD:
    case TIFFTAG_GPSIFD:
      return true;
    case TIFFTAG_REFERENCEBLACKWHITE:
      // Meaningful for RGB and grey samples, which are written as read.
      return photometric != PHOTOMETRIC_RGB && photometric != PHOTOMETRIC_MINISBLACK &&
             photometric != PHOTOMETRIC_MINISWHITE;
    default:
      return false;
  }
}

// GeoTIFF's model tags tie pixel positions to the earth: a turned or cropped picture would
// be placed wrong, and the keys mean nothing without them.
bool is_georeferencing(uint32_t tag) {
  return tag == 33550 || tag == 33922 || tag == 34264 || tag == 34735 || tag == 34736 ||
         tag == 34737;
}

// Takes the value of one tag of the handle's current directory; false when it cannot be
// taken as one of the kinds libtiff sets again.
bool take_tag(TIFF* tif, uint32_t tag, Tiff_tag& out) {
  const TIFFField* field = TIFFFindField(tif, tag, TIFF_ANY);
  if (!field) return false;
  const int size = TIFFFieldSetGetSize(field);
  if (size <= 0 || size > 8) return false;
  out.tag = tag;
  out.type = TIFFFieldDataType(field);
  out.anonymous = TIFFFieldIsAnonymous(field) != 0;
  auto keep = [&](const void* p, uint64_t count, Tiff_tag::Kind kind) {
    if (!p && count > 0) return false;
    out.kind = kind;
    out.count = uint32_t(count);
    const auto* b = static_cast<const uint8_t*>(p);
    out.bytes.assign(b, b + count * uint64_t(size));
    return true;
  };
  if (TIFFFieldPassCount(field)) {
    void* p = nullptr;
    uint32_t n = 0;
    if (TIFFFieldSetGetCountSize(field) == 4) {
      if (!TIFFGetField(tif, tag, &n, &p)) return false;
    } else {
      uint16_t n16 = 0;
      if (!TIFFGetField(tif, tag, &n16, &p)) return false;
      n = n16;
    }
    return keep(p, n, Tiff_tag::Kind::counted);
  }
  if (out.type == TIFF_ASCII) {
    const char* text = nullptr;
    if (!TIFFGetField(tif, tag, &text) || !text) return false;
    return keep(text, std::strlen(text) + 1, Tiff_tag::Kind::text);
  }
  const int readcount = TIFFFieldReadCount(field);
  if (readcount == TIFF_SPP) return false;  // its count follows the samples written
  if (readcount == TIFF_VARIABLE || readcount == TIFF_VARIABLE2 || readcount > 1) {
    // Set again, the field takes as many values as it writes: only as many as were read.
    if (readcount > 1 && TIFFFieldWriteCount(field) != readcount) return false;
    void* p = nullptr;
    if (!TIFFGetField(tif, tag, &p)) return false;
    return keep(p, readcount > 1 ? uint64_t(readcount) : 1, Tiff_tag::Kind::array);
  }
  alignas(8) uint8_t value[8] = {};
  if (!TIFFGetField(tif, tag, value)) return false;
  return keep(value, 1, Tiff_tag::Kind::scalar);
}

// Every tag libtiff holds outside its fixed fields in the current directory (all of an
// EXIF or GPS directory's), sorted into kept, skipped and not carried.
void take_tags(TIFF* tif, std::vector<Tiff_tag>& kept, std::vector<uint32_t>& not_carried,
               bool main_directory, uint16_t photometric) {
  const int n = TIFFGetTagListCount(tif);
  for (int i = 0; i < n; ++i) {
    const uint32_t tag = TIFFGetTagListEntry(tif, i);
    if (main_directory && describes_stored_samples(tag, photometric)) continue;
    // Only a camera JPEG's file rules live there.
    if (!main_directory && tag == k_interoperability_ifd) continue;
    const TIFFField* field = TIFFFindField(tif, tag, TIFF_ANY);
    const TIFFDataType type = field ? TIFFFieldDataType(field) : TIFF_NOTYPE;
    // A pointer into the old file would point at nothing in the new one.
    const bool pointer = type == TIFF_IFD || type == TIFF_IFD8;
    Tiff_tag t;
    if (pointer || is_georeferencing(tag) || !take_tag(tif, tag, t))
      not_carried.push_back(tag);
    else
      kept.push_back(std::move(t));
  }
}

// Sets one kept tag again, declaring a tag libtiff does not know first.
bool put_tag(TIFF* tif, const Tiff_tag& t) {
  const TIFFField* field = TIFFFindField(tif, t.tag, TIFF_ANY);
  if (!field && t.anonymous) {
    // libtiff keeps the name's pointer for the handle's life.
    static char name[] = "Carried tag";
    const TIFFFieldInfo info{t.tag, TIFF_VARIABLE2, TIFF_VARIABLE2, t.type, FIELD_CUSTOM, 1, 1,
                             name};
    if (TIFFMergeFieldInfo(tif, &info, 1) != 0) return false;
    field = TIFFFindField(tif, t.tag, TIFF_ANY);
  }
  if (!field) return false;
  const uint8_t* b = t.bytes.data();
  switch (t.kind) {
    case Tiff_tag::Kind::counted:
      return TIFFFieldSetGetCountSize(field) == 4 ? TIFFSetField(tif, t.tag, t.count, b)
                                                  : TIFFSetField(tif, t.tag, int(t.count), b);
    case Tiff_tag::Kind::text:
      return TIFFSetField(tif, t.tag, reinterpret_cast<const char*>(b));
    case Tiff_tag::Kind::array:
      return TIFFSetField(tif, t.tag, b);
    case Tiff_tag::Kind::scalar:
      break;
  }
  auto get = [&](auto v) {
    std::memcpy(&v, b, std::min(sizeof v, t.bytes.size()));
    return v;
  };
  switch (t.type) {
    case TIFF_BYTE:
    case TIFF_UNDEFINED:
      return TIFFSetField(tif, t.tag, int(get(uint8_t())));
    case TIFF_SBYTE:
      return TIFFSetField(tif, t.tag, int(get(int8_t())));
    case TIFF_SHORT:
      return TIFFSetField(tif, t.tag, int(get(uint16_t())));
    case TIFF_SSHORT:
      return TIFFSetField(tif, t.tag, int(get(int16_t())));
    case TIFF_LONG:
      return TIFFSetField(tif, t.tag, get(uint32_t()));
    case TIFF_SLONG:
      return TIFFSetField(tif, t.tag, get(int32_t()));
    case TIFF_LONG8:
      return TIFFSetField(tif, t.tag, get(uint64_t()));
    case TIFF_SLONG8:
      return TIFFSetField(tif, t.tag, get(int64_t()));
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL:
    case TIFF_FLOAT:
    case TIFF_DOUBLE:
      // Held as float or double by the field; libtiff takes either as a double.
      return TIFFSetField(tif, t.tag, t.bytes.size() == 8 ? get(double()) : double(get(float())));
    default:
      return false;
  }
}

// Writes one side directory made by create and returns its offset; 0 after a failure.
bool write_side(TIFF* tif, int (*create)(TIFF*), const std::vector<Tiff_tag>& tags, uint32_t width,
                uint32_t height, uint64_t& offset) {
  if (create(tif) != 0) return false;
  bool ok = true;
  for (const Tiff_tag& t : tags) {
    // The EXIF dimensions describe the picture as written.
    if (create == TIFFCreateEXIFDirectory && (t.tag == k_exif_pixel_x || t.tag == k_exif_pixel_y))
      ok = TIFFSetField(tif, t.tag, t.tag == k_exif_pixel_x ? width : height) && ok;
    else
      ok = put_tag(tif, t) && ok;
  }
  ok = ok && TIFFWriteCustomDirectory(tif, &offset);
  // Creating the next directory does not free this one's values.
  TIFFFreeDirectory(tif);
  return ok;
}

}  // namespace

void tiff_side_offsets(TIFF* tif, uint64_t& exif_offset, uint64_t& gps_offset) {
  exif_offset = gps_offset = 0;
  if (!TIFFGetField(tif, TIFFTAG_EXIFIFD, &exif_offset)) exif_offset = 0;
  if (!TIFFGetField(tif, TIFFTAG_GPSIFD, &gps_offset)) gps_offset = 0;
}

void read_tiff_main_tags(TIFF* tif, Tiff_metadata& m) {
  TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &m.photometric);
  if (!TIFFGetField(tif, TIFFTAG_COMPRESSION, &m.compression)) m.compression = COMPRESSION_NONE;
  if (!TIFFGetField(tif, TIFFTAG_PREDICTOR, &m.predictor)) m.predictor = PREDICTOR_NONE;
  if (!TIFFGetField(tif, TIFFTAG_ORIENTATION, &m.orientation) || m.orientation < 1 ||
      m.orientation > 8)
    m.orientation = ORIENTATION_TOPLEFT;
  m.has_resolution = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &m.x_resolution) &&
                     TIFFGetField(tif, TIFFTAG_YRESOLUTION, &m.y_resolution);
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &m.resolution_unit);
  take_tags(tif, m.tags, m.not_carried, true, m.photometric);
  // Further images hanging from this one (a camera's previews, a document's parts).
  uint16_t sub_count = 0;
  uint64_t* sub_offsets = nullptr;
  if (TIFFGetField(tif, TIFFTAG_SUBIFD, &sub_count, &sub_offsets) && sub_count > 0)
    m.not_carried.push_back(TIFFTAG_SUBIFD);
}

void read_tiff_side_directories(TIFF* tif, Tiff_metadata& m, uint64_t exif_offset,
                                uint64_t gps_offset) {
  if (exif_offset) {
    m.has_exif = TIFFReadEXIFDirectory(tif, exif_offset) != 0;
    if (m.has_exif)
      take_tags(tif, m.exif, m.not_carried, false, m.photometric);
    else
      m.not_carried.push_back(TIFFTAG_EXIFIFD);
  }
  if (gps_offset) {
    m.has_gps = TIFFReadGPSDirectory(tif, gps_offset) != 0;
    if (m.has_gps)
      take_tags(tif, m.gps, m.not_carried, false, m.photometric);
    else
      m.not_carried.push_back(TIFFTAG_GPSIFD);
  }
}

bool write_tiff_side_directories(TIFF* tif, const Tiff_metadata& m, uint32_t width, uint32_t height,
                                 uint64_t& exif_offset, uint64_t& gps_offset) {
  exif_offset = gps_offset = 0;
  if (!m.has_exif && !m.has_gps) return true;
  if (m.has_exif && !write_side(tif, TIFFCreateEXIFDirectory, m.exif, width, height, exif_offset))
    return false;
  if (m.has_gps && !write_side(tif, TIFFCreateGPSDirectory, m.gps, width, height, gps_offset))
    return false;
  // The image directory comes after them; the first one written is linked from the header.
  return TIFFCreateDirectory(tif) == 0;
}

bool set_tiff_carried_tags(TIFF* tif, const Tiff_metadata& m, const Source_geometry& geometry,
                           uint64_t exif_offset, uint64_t gps_offset) {
  bool ok = true;
  if (m.has_resolution) {
    const bool swap = geometry.swaps_sides();
    ok = TIFFSetField(tif, TIFFTAG_XRESOLUTION, double(swap ? m.y_resolution : m.x_resolution)) &&
         ok;
    ok = TIFFSetField(tif, TIFFTAG_YRESOLUTION, double(swap ? m.x_resolution : m.y_resolution)) &&
         ok;
    ok = TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, m.resolution_unit) && ok;
  }
  ok = TIFFSetField(tif, TIFFTAG_ORIENTATION,
                    m.orientation_applied ? uint16_t(ORIENTATION_TOPLEFT) : m.orientation) &&
       ok;
  for (const Tiff_tag& t : m.tags) ok = put_tag(tif, t) && ok;
  if (exif_offset) ok = TIFFSetField(tif, TIFFTAG_EXIFIFD, exif_offset) && ok;
  if (gps_offset) ok = TIFFSetField(tif, TIFFTAG_GPSIFD, gps_offset) && ok;
  return ok;
}

std::string tiff_tags_loss(const Tiff_metadata& m) {
  const std::set<uint32_t> tags(m.not_carried.begin(), m.not_carried.end());
  if (tags.empty()) return {};
  std::string list;
  size_t i = 0;
  for (const uint32_t tag : tags) {
    list += (i == 0 ? "" : i + 1 == tags.size() ? " and " : ", ") + std::to_string(tag);
    ++i;
  }
  return (tags.size() == 1 ? "its TIFF tag " : "its TIFF tags ") + list;
}
