// OpenEXR reader: float slices point straight into the planes, shifted so the data
// window's corner lands on the first value (slices address absolute pixel coordinates);
// luminance-chroma files pass through the library's RGBA interface a few lines at a time.
#include "core/exr_read.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfCompression.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfThreading.h>
#include <OpenEXR/ImfTileDescriptionAttribute.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/exr_header.h"
#include "core/exr_metadata.h"
#include "core/float_planes.h"
#include "core/hdr_image.h"
#include "core/image_errors.h"
#include "core/image_limits.h"
#include "core/regular_file.h"

namespace {

// Base address of a slice whose pixel (min_x, min_y) is plane[0]. Integer arithmetic:
// the shifted address generally lies outside the plane.
char* slice_base(float* plane, int64_t min_x, int64_t min_y, int64_t width) {
  const int64_t corner = min_x + min_y * width;
  return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(plane) -
                                 uintptr_t(corner) * sizeof(float));
}

// Scanlines read per step: a whole number of the compression's blocks (which hold 1, 16,
// 32 or 256 lines), so no block is decoded twice, and at least 16 lines.
int64_t chunk_lines(Imf::Compression compression) {
  switch (compression) {
    case Imf::DWAB_COMPRESSION:
      return 256;
    case Imf::PIZ_COMPRESSION:
    case Imf::B44_COMPRESSION:
    case Imf::B44A_COMPRESSION:
    case Imf::DWAA_COMPRESSION:
      return 32;
    default:
      return 16;
  }
}

// Refuses, before the pixel reader opens the file, a header that is damaged or declares
// more pixels than any image may have: that reader sizes its tables and its work by the
// declared window, and some damaged headers keep it busy for minutes. Gives the number of
// parts in the file.
int32_t refuse_unsound_header(const std::string& path) {
  Exr_window window;
  int32_t parts = 1;
  const Exr_header_check check = check_exr_header(path, window, k_max_image_pixels, &parts);
  if (check != Exr_header_check::sound) throw Read_error(exr_header_refusal(check, path));
  return parts;
}

// Where the picture comes from.
enum class Colours { rgb, luminance, luminance_chroma };

struct Plan {
  Colours colours = Colours::rgb;
  bool alpha = false;
  File_extras extras;
};

// The channels read and what the file holds beyond them: channels of other layers and
// views, depth (Z) and the like are left out; samples wider than floats hold are told.
// Luminance with chroma goes through the RGBA interface when laid out as that interface
// writes it (Y at full resolution, RY and BY at half); otherwise Y alone is read, as grey.
// An A channel is looked at when it has a value for every pixel.
Plan plan_of(const Imf::Header& header, int32_t parts) {
  const Imf::ChannelList& channels = header.channels();
  const auto find = [&](const char* name) { return channels.findChannel(name); };
  const auto sampled = [](const Imf::Channel* c, int step) {
    return c && c->xSampling == step && c->ySampling == step;
  };
  Plan plan;
  std::vector<const char*> read = {"R", "G", "B"};
  if (!find("R") && !find("G") && !find("B") && find("Y")) {
    const Imf::Channel *ry = find("RY"), *by = find("BY");
    const bool chroma =
        (ry || by) && sampled(find("Y"), 1) && (!ry || sampled(ry, 2)) && (!by || sampled(by, 2));
    plan.colours = chroma ? Colours::luminance_chroma : Colours::luminance;
    read = chroma ? std::vector<const char*>{"Y", "RY", "BY"} : std::vector<const char*>{"Y"};
    // The interface delivers half floats.
    if (chroma)
      for (const char* name : read)
        if (find(name) && find(name)->type != Imf::HALF) plan.extras.narrowed = true;
  }
  plan.alpha = sampled(find("A"), 1);
  if (plan.alpha) read.push_back("A");
  File_extras& e = plan.extras;
  e.bits = 16;
  e.sample_format = 3;  // floating point, as TIFF numbers it
  for (auto c = channels.begin(); c != channels.end(); ++c) {
    const std::string name = c.name();
    if (std::find(read.begin(), read.end(), name) == read.end()) {
      e.other_channels.push_back(name);
      continue;
    }
    // The widest kind of sample read: unsigned 32-bit integers over 32-bit floats.
    if (c.channel().type == Imf::UINT) {
      e.bits = 32;
      e.sample_format = 1;
    } else if (c.channel().type == Imf::FLOAT && e.sample_format == 3) {
      e.bits = 32;
    }
  }
  e.more_images = parts > 1 ? uint32_t(parts - 1) : 0;
  // Only the full-resolution level is read.
  e.levels = header.hasTileDescription() && header.tileDescription().mode != Imf::ONE_LEVEL;
  return plan;
}

// The header and how the picture was taken from it, for writing the file back.
std::shared_ptr<const Exr_metadata> carried_of(const Imf::Header& header, const Plan& plan) {
  auto meta = std::make_shared<Exr_metadata>();
  meta->header = header;
  const Imf::ChannelList& channels = header.channels();
  if (plan.colours == Colours::rgb) {
    // A colour the file lacks (read as 0) takes half only beside halves.
    bool all_half = true;
    const char* names[] = {"R", "G", "B"};
    for (const char* name : names)
      if (const Imf::Channel* c = channels.findChannel(name)) all_half &= c->type == Imf::HALF;
    for (int i = 0; i < 3; ++i) {
      const Imf::Channel* c = channels.findChannel(names[i]);
      meta->colour_types[i] = c ? c->type : all_half ? Imf::HALF : Imf::FLOAT;
    }
  } else {
    std::fill_n(meta->colour_types, 3, channels.findChannel("Y")->type);
  }
  meta->grey = plan.colours == Colours::luminance;
  meta->alpha = plan.alpha;
  if (plan.alpha) meta->alpha_type = channels.findChannel("A")->type;
  return meta;
}

// One row range of a chunk: lines y0..y1 of the window, first value at plane offset first.
struct Chunk {
  int64_t y0, y1;
  uint64_t first, count;
};

// Lines per chunk, never more than the window holds (a chunk buffer is sized by it).
int64_t chunk_height(Imf::Compression compression, const Imath::Box2i& window) {
  return std::min(chunk_lines(compression), int64_t(window.max.y) - window.min.y + 1);
}

template <typename Read>
void for_each_chunk(const Imath::Box2i& window, int64_t width, Imf::Compression compression,
                    Read read) {
  // A compression block of scanlines at a time, clamped while still in cache.
  const int64_t lines = chunk_height(compression, window);
  for (int64_t y0 = window.min.y; y0 <= window.max.y; y0 += lines) {
    const int64_t y1 = std::min<int64_t>(y0 + lines - 1, window.max.y);
    read(Chunk{y0, y1, uint64_t(y0 - window.min.y) * uint64_t(width),
               uint64_t(y1 - y0 + 1) * uint64_t(width)});
  }
}

bool any_below_one(const float* a, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i)
    if (!(a[i] >= 1.f)) return true;
  return false;
}

// R, G and B (or Y alone, into all three planes) through float slices, and A into a chunk
// of its own.
void read_channels(Imf::InputFile& file, Plan& plan, Hdr_image& image) {
  const Imath::Box2i window = file.header().dataWindow();
  const int64_t width = int64_t(window.max.x) - window.min.x + 1;
  float *r, *g, *b;
  rgb_planes(image, r, g, b);
  const size_t y_stride = sizeof(float) * size_t(width);
  const bool grey = plan.colours == Colours::luminance;
  Imf::FrameBuffer frame;
  const auto slice = [&](float* plane, int64_t min_y, float fill) {
    return Imf::Slice(Imf::FLOAT, slice_base(plane, window.min.x, min_y, width), sizeof(float),
                      y_stride, 1, 1, fill);
  };
  if (grey) {
    frame.insert("Y", slice(r, window.min.y, 0.0));
  } else {
    const char* names[] = {"R", "G", "B"};
    float* planes[] = {r, g, b};
    for (int c = 0; c < 3; ++c) frame.insert(names[c], slice(planes[c], window.min.y, 0.0));
  }
  const int64_t lines = chunk_height(file.header().compression(), window);
  std::vector<float> alpha(plan.alpha ? size_t(lines * width) : 0);
  if (!plan.alpha) file.setFrameBuffer(frame);
  File_extras& e = plan.extras;
  for_each_chunk(window, width, file.header().compression(), [&](const Chunk& c) {
    if (plan.alpha) {
      // The alpha chunk's first value is pixel (min.x, y0).
      frame.insert("A", slice(alpha.data(), c.y0, 1.0));
      file.setFrameBuffer(frame);
    }
    file.readPixels(int(c.y0), int(c.y1));
    if (grey) {
      e.clamped |= clamp_loaded_values(r + c.first, c.count);
      std::copy_n(r + c.first, c.count, g + c.first);
      std::copy_n(r + c.first, c.count, b + c.first);
    } else {
      for (float* plane : {r, g, b}) e.clamped |= clamp_loaded_values(plane + c.first, c.count);
    }
    if (plan.alpha && !e.transparent) e.transparent = any_below_one(alpha.data(), c.count);
  });
}

// Y, RY and BY through the library's RGBA interface, which fills in the chroma it keeps at
// half resolution and turns the three into RGB with the file's chromaticities.
void read_luminance_chroma(const std::string& path, Plan& plan, Hdr_image& image) {
  Imf::RgbaInputFile file(path.c_str(), Imf::globalThreadCount());
  const Imath::Box2i window = file.dataWindow();
  const int64_t width = int64_t(window.max.x) - window.min.x + 1;
  float *r, *g, *b;
  rgb_planes(image, r, g, b);
  std::vector<Imf::Rgba> rows(size_t(chunk_height(file.compression(), window) * width));
  File_extras& e = plan.extras;
  for_each_chunk(window, width, file.compression(), [&](const Chunk& c) {
    // The chunk's first value is pixel (min.x, y0); integer arithmetic, as slice_base.
    const int64_t corner = window.min.x + c.y0 * width;
    file.setFrameBuffer(reinterpret_cast<Imf::Rgba*>(reinterpret_cast<uintptr_t>(rows.data()) -
                                                     uintptr_t(corner) * sizeof(Imf::Rgba)),
                        1, size_t(width));
    file.readPixels(int(c.y0), int(c.y1));
    for (uint64_t i = 0; i < c.count; ++i) {
      const Imf::Rgba& p = rows[i];
      r[c.first + i] = float(p.r);
      g[c.first + i] = float(p.g);
      b[c.first + i] = float(p.b);
      if (plan.alpha && !(float(p.a) >= 1.f)) e.transparent = true;
    }
    for (float* plane : {r, g, b}) e.clamped |= clamp_loaded_values(plane + c.first, c.count);
  });
}

}  // namespace

void read_exr(Hdr_image& image, const std::string& path) {
  if (!is_regular_file(path)) throw Read_error("Cannot open OpenEXR file: " + path);
  const int32_t parts = refuse_unsound_header(path);
  bool too_large = false;
  try {
    std::unique_ptr<Imf::InputFile> file =
        std::make_unique<Imf::InputFile>(path.c_str(), Imf::globalThreadCount());
    Plan plan = plan_of(file->header(), parts);
    plan.extras.carried = carried_of(file->header(), plan);
    const Imath::Box2i window = file->header().dataWindow();
    const int64_t width = int64_t(window.max.x) - window.min.x + 1;
    const int64_t height = int64_t(window.max.y) - window.min.y + 1;
    if (width < 1 || height < 1 || !image_size_ok(uint64_t(width), uint64_t(height))) {
      too_large = true;
    } else {
      image.assign(uint32_t(width), uint32_t(height), 1, 3);
      if (plan.colours == Colours::luminance_chroma) {
        file.reset();
        read_luminance_chroma(path, plan, image);
      } else {
        read_channels(*file, plan, image);
      }
      image.file_extras = std::move(plan.extras);
    }
  } catch (const std::exception& e) {
    image.assign();
    throw Read_error(e.what());
  }
  if (too_large) throw Read_error("Image too large in file: " + path);
}
