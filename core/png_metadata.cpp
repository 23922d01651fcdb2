// The PNG record: chunk forms fitted to the pixels as read, and the chunks a rewrite
// writes back.
#include "core/png_metadata.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "core/exif_rewrite.h"
#include "core/exif_thumbnail.h"
#include "core/hdr_image.h"

namespace {

bool named(const Png_chunk& c, const char* name) {
  return std::memcmp(c.name.data(), name, 4) == 0;
}

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Chunks marked unsafe to copy that keep their meaning when the pixels are written anew:
// the colour meaning and the forms rewritten below.
bool understood(const Png_chunk& c) {
  static const char* const k_names[] = {"iCCP", "sRGB", "gAMA", "cHRM", "cICP",
                                        "sBIT", "bKGD", "sCAL", "sPLT", "tIME"};
  return std::any_of(std::begin(k_names), std::end(k_names),
                     [&c](const char* n) { return named(c, n); });
}

// The fifth bit of the fourth letter: set when an editor may copy the chunk whatever it
// changed.
bool safe_to_copy(const Png_chunk& c) { return (c.name[3] & 0x20) != 0; }

// The same values repeated for three colours (a grey form written as RGB).
std::vector<uint8_t> three_times(const std::vector<uint8_t>& v) {
  std::vector<uint8_t> out;
  for (int i = 0; i < 3; ++i) out.insert(out.end(), v.begin(), v.end());
  return out;
}

// sCAL: unit byte, width text, NUL, height text; the two texts swapped. False when the
// data has not that form.
bool swap_scale_axes(std::vector<uint8_t>& d) {
  if (d.size() < 4) return false;
  const auto nul = std::find(d.begin() + 1, d.end(), uint8_t(0));
  if (nul == d.end() || nul == d.begin() + 1 || nul + 1 == d.end()) return false;
  std::vector<uint8_t> out{d[0]};
  out.insert(out.end(), nul + 1, d.end());
  out.push_back(0);
  out.insert(out.end(), d.begin() + 1, nul);
  d.swap(out);
  return true;
}

std::vector<uint8_t> time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  const int year = t.tm_year + 1900;
  return {uint8_t(year >> 8), uint8_t(year),     uint8_t(t.tm_mon + 1),          uint8_t(t.tm_mday),
          uint8_t(t.tm_hour), uint8_t(t.tm_min), uint8_t(std::min(t.tm_sec, 60))};
}

}  // namespace

Png_chunk png_chunk(const char* name, std::vector<uint8_t> data, Png_place place) {
  Png_chunk c;
  std::memcpy(c.name.data(), name, 4);
  c.data = std::move(data);
  c.place = place;
  return c;
}

Png_metadata png_metadata_of(std::vector<Png_chunk> chunks, int colour_type, int bit_depth,
                             const std::vector<std::array<uint8_t, 3>>& palette) {
  Png_metadata m;
  m.grey = colour_type == 0 || colour_type == 4;
  m.bits = bit_depth == 16 ? 16 : 8;
  const bool palette_file = colour_type == 3;
  const size_t colours = m.grey ? 1 : 3;
  static constexpr size_t k_sbit_size[7] = {1, 0, 3, 3, 2, 0, 4};
  const size_t sbit_size = colour_type >= 0 && colour_type <= 6 ? k_sbit_size[colour_type] : 0;
  for (Png_chunk& c : chunks) {
    std::vector<uint8_t>& d = c.data;
    if (named(c, "sBIT")) {
      // Significant bits per sample; the alpha sample's is left with the alpha.
      if (d.size() != sbit_size) continue;
      d.resize(colours);
    } else if (named(c, "bKGD")) {
      if (palette_file) {
        // The index of a palette entry, as the entry's colour (16 bits a sample).
        if (d.size() != 1 || d[0] >= palette.size()) continue;
        const std::array<uint8_t, 3>& rgb = palette[d[0]];
        d = {0, rgb[0], 0, rgb[1], 0, rgb[2]};
      } else if (d.size() != 2 * colours) {
        continue;
      } else if (m.grey && bit_depth < 8) {
        // A level of 1, 2 or 4 bits, scaled as the reader scales the samples.
        const uint32_t top = (1u << bit_depth) - 1;
        const uint32_t level = std::min<uint32_t>(uint32_t(d[0]) << 8 | d[1], top);
        d = {0, uint8_t(level * 255 / top)};
      }
    }
    m.chunks.push_back(std::move(c));
  }
  return m;
}

uint32_t png_frames_besides_first(const Png_metadata& m) {
  uint32_t frames = 0;
  bool first_is_a_frame = false;  // a frame control before the image data: it is frame 0
  for (const Png_chunk& c : m.chunks) {
    if (named(c, "acTL") && c.data.size() == 8) frames = be32(c.data.data());
    if (named(c, "fcTL") && c.place != Png_place::after_data) first_is_a_frame = true;
  }
  return first_is_a_frame && frames > 0 ? frames - 1 : frames;
}

std::vector<Png_chunk> png_chunks_for_rewrite(const Png_metadata& m, const Source_geometry& g,
                                              const Hdr_image& picture, bool grey) {
  std::vector<Png_chunk> out;
  const bool colour_from_grey = m.grey && !grey;
  for (const Png_chunk& kept : m.chunks) {
    if (!safe_to_copy(kept) && !understood(kept)) continue;
    // A grey file's profile describes grey samples, which no colour file may carry.
    if (named(kept, "iCCP") && colour_from_grey) continue;
    Png_chunk c = kept;
    if ((named(c, "sBIT") || named(c, "bKGD")) && colour_from_grey) c.data = three_times(c.data);
    if (named(c, "pHYs") && g.swaps_sides() && c.data.size() == 9)
      std::swap_ranges(c.data.begin(), c.data.begin() + 4, c.data.begin() + 4);
    if (named(c, "sCAL") && g.swaps_sides() && !swap_scale_axes(c.data)) continue;
    if (named(c, "tIME")) c.data = time_now();
    if (named(c, "eXIf")) {
      Exif_rewrite rewrite;
      rewrite.orientation_normal = g.orientation() != 1;
      rewrite.width = uint32_t(picture.width());
      rewrite.height = uint32_t(picture.height());
      std::vector<uint8_t> thumbnail;
      if (!g.is_identity() && exif_has_thumbnail(c.data, 0)) {
        thumbnail = exif_thumbnail_jpeg(picture);
        rewrite.thumbnail = &thumbnail;
      }
      rewrite_exif(c.data, 0, rewrite);
    }
    out.push_back(std::move(c));
  }
  return out;
}
