// The JPEG record and the markers of a rewrite: the EXIF, XMP and JFIF edits, and the
// splice of markers into a coded stream.
#include "core/jpeg_markers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "core/exif_orientation.h"
#include "core/exif_rewrite.h"
#include "core/image_orient.h"

namespace {

constexpr uint8_t k_app0 = 0xe0, k_app1 = 0xe1, k_app14 = 0xee, k_com = 0xfe;
constexpr uint8_t k_soi = 0xd8, k_sos = 0xda;
constexpr size_t k_max_body = 0xffff - 2;  // the length field counts itself

bool starts_with(const std::vector<uint8_t>& data, const char* text, size_t n) {
  return data.size() >= n && std::memcmp(data.data(), text, n) == 0;
}

bool is_adobe(uint8_t code, const uint8_t* body, size_t size) {
  return code == k_app14 && size >= 5 && std::memcmp(body, "Adobe", 5) == 0;
}

bool swaps_sides(uint32_t turn) { return turn >= 5 && turn <= 8; }

// --- EXIF ---------------------------------------------------------------------------

void rewrite_exif_marker(Jpeg_marker& marker, const Marker_rewrite& how) {
  constexpr size_t k_tiff_start = 6;  // after "Exif\0\0"
  Exif_rewrite edit;
  // As the load read the block (libexif also takes an entry of another integer type or of
  // several values): only a block it turned by says anything but 1 now.
  edit.orientation_normal = exif_block_orientation(marker.data.data(), marker.data.size()) != 1;
  edit.width = how.width;
  edit.height = how.height;
  const std::vector<uint8_t> old = exif_thumbnail_bytes(marker.data, k_tiff_start);
  std::vector<uint8_t> made;
  if (!old.empty() && how.exif_thumbnail) made = how.exif_thumbnail(old);
  // A thumbnail that cannot follow the picture (none made, an uncompressed one, no room)
  // would show it as it was: the link to it goes.
  edit.thumbnail = &made;
  edit.room = k_app1_body_room;
  rewrite_exif(marker.data, k_tiff_start, edit);
}

// --- XMP ----------------------------------------------------------------------------

constexpr char k_xmp[] = "http://ns.adobe.com/xap/1.0/";  // and its NUL

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == ':';
}

// Sets every value of the property name in the packet, as an attribute (name="value") or
// as an element (<name>value</name>).
void set_xmp_property(std::string& xml, const std::string& name, const std::string& value) {
  for (size_t at = xml.find(name); at != std::string::npos; at = xml.find(name, at + 1)) {
    const size_t end = at + name.size();
    if ((at > 0 && name_char(xml[at - 1]) && xml[at - 1] != '<') || end >= xml.size() ||
        name_char(xml[end]))
      continue;
    size_t first = 0, last = 0;  // the value's characters: [first, last)
    if (at > 0 && xml[at - 1] == '<') {
      if (xml[end] != '>') continue;
      first = end + 1;
      last = xml.find("</" + name + ">", first);
      if (last == std::string::npos || xml.find('<', first) != last) continue;
    } else {
      size_t p = end;
      while (p < xml.size() &&
             (xml[p] == ' ' || xml[p] == '\t' || xml[p] == '\n' || xml[p] == '\r'))
        ++p;
      if (p >= xml.size() || xml[p] != '=') continue;
      ++p;
      while (p < xml.size() &&
             (xml[p] == ' ' || xml[p] == '\t' || xml[p] == '\n' || xml[p] == '\r'))
        ++p;
      if (p >= xml.size() || (xml[p] != '"' && xml[p] != '\'')) continue;
      first = p + 1;
      last = xml.find(xml[p], first);
      if (last == std::string::npos) continue;
    }
    xml.replace(first, last - first, value);
  }
}

void rewrite_xmp(Jpeg_marker& marker, const Marker_rewrite& how) {
  const size_t head = sizeof k_xmp;
  std::string xml(marker.data.begin() + int64_t(head), marker.data.end());
  set_xmp_property(xml, "tiff:Orientation", "1");
  set_xmp_property(xml, "exif:PixelXDimension", std::to_string(how.width));
  set_xmp_property(xml, "exif:PixelYDimension", std::to_string(how.height));
  if (head + xml.size() > k_max_body) return;  // no room: kept as it was
  marker.data.resize(head);
  marker.data.insert(marker.data.end(), xml.begin(), xml.end());
}

// --- JFIF ---------------------------------------------------------------------------

// w x h pixels of channels bytes each, turned; false when there are none or the bytes are
// too few.
bool turn_pixels(std::vector<uint8_t>& data, size_t at, uint32_t w, uint32_t h, uint32_t channels,
                 uint32_t turn) {
  const size_t n = size_t(w) * h * channels;
  if (n == 0 || data.size() < at || data.size() - at < n) return false;
  std::vector<uint8_t> turned(n);
  orient_interleaved(data.data() + at, turned.data(), w, h, channels, turn);
  std::copy(turned.begin(), turned.end(), data.begin() + int64_t(at));
  return true;
}

// APP0 "JFIF\0": version (2), units, X and Y density (2 each), thumbnail width and height,
// then its RGB pixels.
void rewrite_jfif(Jpeg_marker& marker, const Marker_rewrite& how) {
  std::vector<uint8_t>& d = marker.data;
  if (d.size() < 14) return;
  const uint32_t tw = d[12], th = d[13];
  if (swaps_sides(how.turn)) {
    std::swap(d[8], d[10]);
    std::swap(d[9], d[11]);
  }
  if (tw * th == 0) return;
  if (!how.whole) {
    d[12] = d[13] = 0;
    d.resize(14);
    return;
  }
  if (turn_pixels(d, 14, tw, th, 3, how.turn) && swaps_sides(how.turn)) std::swap(d[12], d[13]);
}

// APP0 "JFXX\0" and a code: 0x10 a JPEG thumbnail, 0x11 one byte a pixel into a palette of
// 256 RGB colours, 0x13 RGB pixels; the last two after their width and height. False when
// the marker must go (a thumbnail of a picture no longer whole, or none made).
bool rewrite_jfxx(Jpeg_marker& marker, const Marker_rewrite& how) {
  std::vector<uint8_t>& d = marker.data;
  if (d.size() < 6) return true;
  if (!how.whole) return false;
  const uint8_t code = d[5];
  if (code == 0x10) {
    const std::vector<uint8_t> old(d.begin() + 6, d.end());
    std::vector<uint8_t> made = how.exif_thumbnail ? how.exif_thumbnail(old) : old;
    if (made.empty() || 6 + made.size() > k_max_body) return false;
    d.resize(6);
    d.insert(d.end(), made.begin(), made.end());
    return true;
  }
  if ((code != 0x11 && code != 0x13) || d.size() < 8) return true;
  const uint32_t tw = d[6], th = d[7];
  const size_t at = code == 0x11 ? 8 + 768 : 8;
  if (turn_pixels(d, at, tw, th, code == 0x11 ? 1 : 3, how.turn) && swaps_sides(how.turn))
    std::swap(d[6], d[7]);
  return true;
}

void append_segment(std::vector<uint8_t>& out, uint8_t code, const std::vector<uint8_t>& body) {
  const size_t length = body.size() + 2;
  out.insert(out.end(), {0xff, code, uint8_t(length >> 8), uint8_t(length)});
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

void keep_jpeg_markers(jpeg_decompress_struct& cinfo) {
  // A marker body is at most 65533 bytes: each is kept whole.
  for (int n = 0; n < 16; ++n) jpeg_save_markers(&cinfo, JPEG_APP0 + n, 0xffff);
  jpeg_save_markers(&cinfo, JPEG_COM, 0xffff);
}

std::shared_ptr<Jpeg_metadata> jpeg_metadata(const jpeg_decompress_struct& cinfo) {
  auto record = std::make_shared<Jpeg_metadata>();
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
    if (is_adobe(m->marker, m->data, m->data_length)) continue;
    Jpeg_marker marker;
    marker.code = uint8_t(m->marker);
    marker.data.assign(m->data, m->data + m->data_length);
    record->markers.push_back(std::move(marker));
  }
  for (int c = 0; c < cinfo.num_components; ++c)
    record->sampling.push_back(Jpeg_sampling{uint8_t(cinfo.comp_info[c].h_samp_factor),
                                             uint8_t(cinfo.comp_info[c].v_samp_factor)});
  record->progressive = cinfo.progressive_mode != 0;
  record->orientation = jpeg_orientation(cinfo);
  record->width = cinfo.image_width;
  record->height = cinfo.image_height;
  return record;
}

std::vector<Jpeg_marker> rewritten_markers(const std::vector<Jpeg_marker>& markers,
                                           const Marker_rewrite& how) {
  std::vector<Jpeg_marker> out;
  bool exif_seen = false;
  for (const Jpeg_marker& m : markers) {
    Jpeg_marker marker = m;
    if (m.code == k_app1 && !exif_seen &&
        has_exif_signature(reinterpret_cast<const uint8_t*>(m.data.data()), m.data.size())) {
      exif_seen = true;
      rewrite_exif_marker(marker, how);
    } else if (m.code == k_app1 && starts_with(m.data, k_xmp, sizeof k_xmp)) {
      rewrite_xmp(marker, how);
    } else if (m.code == k_app0 && starts_with(m.data, "JFIF\0", 5)) {
      rewrite_jfif(marker, how);
    } else if (m.code == k_app0 && starts_with(m.data, "JFXX\0", 5)) {
      if (!rewrite_jfxx(marker, how)) continue;
    }
    out.push_back(std::move(marker));
  }
  return out;
}

std::vector<uint8_t> jpeg_with_markers(const uint8_t* stream, size_t size,
                                       const std::vector<Jpeg_marker>& markers) {
  if (!stream || size < 4 || stream[0] != 0xff || stream[1] != k_soi) return {};
  std::vector<uint8_t> out = {0xff, k_soi};
  for (const Jpeg_marker& m : markers)
    if (m.data.size() <= k_max_body) append_segment(out, m.code, m.data);
  size_t at = 2;
  while (at < size) {
    const size_t start = at;
    if (stream[at] != 0xff) return {};
    while (at < size && stream[at] == 0xff) ++at;  // fill bytes may precede the code
    if (at >= size) return {};
    const uint8_t code = stream[at++];
    if (code == k_sos) {
      out.insert(out.end(), stream + start, stream + size);
      return out;
    }
    if (size - at < 2) return {};
    const size_t length = size_t(stream[at]) << 8 | stream[at + 1];
    if (length < 2 || length > size - at) return {};
    const size_t end = at + length;
    const bool own =
        (code >= k_app0 && code <= 0xef && !is_adobe(code, stream + at + 2, length - 2)) ||
        code == k_com;
    if (!own) out.insert(out.end(), stream + start, stream + end);
    at = end;
  }
  return {};
}
