// write_exr: an OpenEXR output file whose float slices point straight at the image's
// planes; written over the file it was read from, that file's header with only what the
// picture changed, half samples converted a strip at a time.
#include "core/exr_write.h"
#include "core/pixel_buffers.h"

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfThreading.h>
#include <OpenEXR/ImfTileDescriptionAttribute.h>
#include <OpenEXR/ImfTiledOutputFile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "core/atomic_write.h"
#include "core/exr_metadata.h"
#include "core/hdr_image.h"
#include "core/image_errors.h"
#include "core/image_formats.h"

namespace {

// The library writes its line-offset table while the output file is destroyed and drops
// any error there; this stream remembers failures so the file is never taken as whole.
class Checked_stream : public Imf::OStream {
 public:
  Checked_stream(const std::string& temp, const std::string& path)
      : Imf::OStream(path.c_str()), m_file(std::fopen(temp.c_str(), "wb")), m_path(path) {
    if (!m_file) throw Write_error("Cannot open image file for writing: " + path);
    std::setvbuf(m_file, nullptr, _IOFBF, 1 << 20);  // the library writes in small pieces
  }
  ~Checked_stream() override {
    if (m_file) std::fclose(m_file);
  }
  void write(const char c[], int n) override {
    if (n > 0 && std::fwrite(c, 1, size_t(n), m_file) != size_t(n)) fail();
  }
  uint64_t tellp() override {
    const off_t pos = ftello(m_file);
    if (pos < 0) fail();
    return uint64_t(pos);
  }
  void seekp(uint64_t pos) override {
    if (fseeko(m_file, off_t(pos), SEEK_SET) != 0) fail();
  }
  /// Closes the file; throws when any write failed.
  void finish() {
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!closed || m_failed) fail();
  }

 private:
  [[noreturn]] void fail() {
    m_failed = true;
    throw Write_error("Cannot write openexr data to file: " + m_path);
  }
  std::FILE* m_file;
  std::string m_path;
  bool m_failed = false;
};

// One channel written: a plane of the image as FLOAT or HALF, or the value 1 for every pixel.
struct Out_channel {
  std::string name;
  Imf::PixelType type;
  const float* plane = nullptr;  // null: every pixel holds 1
  std::vector<half> strip;       // a HALF plane's values for the lines being written
  std::vector<char> ones;        // a row of ones in the channel's type, for every line
};

// width values of 1 in type's representation.
std::vector<char> row_of_ones(Imf::PixelType type, int64_t width) {
  const half h(1.f);
  const float f = 1.f;
  const unsigned u = 1;
  const void* one = type == Imf::HALF    ? static_cast<const void*>(&h)
                    : type == Imf::FLOAT ? static_cast<const void*>(&f)
                                         : static_cast<const void*>(&u);
  const size_t size = type == Imf::HALF ? sizeof(half) : 4;
  std::vector<char> row(size_t(width) * size);
  for (size_t i = 0; i < row.size(); i += size) std::memcpy(row.data() + i, one, size);
  return row;
}

// Base address of a slice whose pixel (min_x, y0) is values[0] (slices address absolute
// pixel coordinates). Integer arithmetic: the shifted address generally lies outside.
char* slice_base(const void* values, size_t size, int64_t min_x, int64_t y0, int64_t width) {
  const int64_t corner = min_x + y0 * width;
  return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(values) - uintptr_t(corner) * size);
}

// Lines per step when HALF planes are converted: whole blocks of the compression or tiles,
// enough of them for the library's threads to share, a few megabytes of halves.
int64_t strip_lines(const Imf::Header& header) {
  int64_t block = 16;
  if (header.hasTileDescription()) block = header.tileDescription().ySize;
  const int64_t lines = std::max<int64_t>(256, block);
  return (lines + block - 1) / block * block;
}

// The frame buffer for lines y0 to y1: float planes in place, halves converted.
Imf::FrameBuffer frame_for(std::vector<Out_channel>& channels, const Imath::Box2i& window,
                           int64_t y0, int64_t y1) {
  const int64_t width = int64_t(window.max.x) - window.min.x + 1;
  const uint64_t first = uint64_t(y0 - window.min.y) * uint64_t(width);
  const uint64_t count = uint64_t(y1 - y0 + 1) * uint64_t(width);
  Imf::FrameBuffer frame;
  for (Out_channel& c : channels) {
    if (!c.plane) {
      // One row read for every line (a y stride of 0; the library needs an x stride).
      if (c.ones.empty()) c.ones = row_of_ones(c.type, width);
      const size_t size = c.ones.size() / size_t(width);
      frame.insert(
          c.name,
          Imf::Slice(c.type, slice_base(c.ones.data(), size, window.min.x, 0, width), size, 0));
    } else if (c.type == Imf::HALF) {
      c.strip.resize(count);
      for (uint64_t i = 0; i < count; ++i) c.strip[i] = half(c.plane[first + i]);
      frame.insert(
          c.name,
          Imf::Slice(Imf::HALF, slice_base(c.strip.data(), sizeof(half), window.min.x, y0, width),
                     sizeof(half), sizeof(half) * size_t(width)));
    } else {
      // The slices take non-const pointers but are only read when writing.
      frame.insert(c.name,
                   Imf::Slice(Imf::FLOAT,
                              slice_base(c.plane, sizeof(float), window.min.x, window.min.y, width),
                              sizeof(float), sizeof(float) * size_t(width)));
    }
  }
  return frame;
}

bool converts(const std::vector<Out_channel>& channels) {
  return std::any_of(channels.begin(), channels.end(),
                     [](const Out_channel& c) { return c.plane && c.type == Imf::HALF; });
}

void write_scanlines(Imf::OStream& stream, const Imf::Header& header,
                     std::vector<Out_channel>& channels) {
  Imf::OutputFile file(stream, header, Imf::globalThreadCount());
  const Imath::Box2i window = header.dataWindow();
  const int64_t height = int64_t(window.max.y) - window.min.y + 1;
  const int64_t step = converts(channels) ? strip_lines(header) : height;
  const bool decreasing = header.lineOrder() == Imf::DECREASING_Y;
  for (int64_t done = 0; done < height;) {
    // The library takes the lines in the file's order, from currentScanLine on.
    const int64_t next = file.currentScanLine(), n = std::min(step, height - done);
    const int64_t y0 = decreasing ? next - n + 1 : next;
    file.setFrameBuffer(frame_for(channels, window, y0, y0 + n - 1));
    file.writePixels(int(n));
    done += n;
  }
}

void write_tiles(Imf::OStream& stream, const Imf::Header& header,
                 std::vector<Out_channel>& channels) {
  Imf::TiledOutputFile file(stream, header, Imf::globalThreadCount());
  const Imath::Box2i window = header.dataWindow();
  const int rows = file.numYTiles(), tile_h = int(file.tileYSize());
  const int step = converts(channels) ? int(strip_lines(header) / tile_h) : rows;
  // Rows of tiles in the file's order: others would wait in memory until the end.
  const bool decreasing = header.lineOrder() == Imf::DECREASING_Y;
  for (int done = 0; done < rows; done += step) {
    const int n = std::min(step, rows - done);
    const int first = decreasing ? rows - done - n : done;
    const int64_t y0 = int64_t(window.min.y) + int64_t(first) * tile_h;
    const int64_t y1 = std::min<int64_t>(y0 + int64_t(n) * tile_h - 1, window.max.y);
    file.setFrameBuffer(frame_for(channels, window, y0, y1));
    file.writeTiles(0, file.numXTiles() - 1, first, first + n - 1);
  }
}

void write_file(const std::string& path, const Imf::Header& header,
                std::vector<Out_channel>& channels) {
  Atomic_file target(path);
  Checked_stream stream(target.temp_path(), path);
  if (header.hasTileDescription())
    write_tiles(stream, header, channels);
  else
    write_scanlines(stream, header, channels);
  // The offset table is written as the file object goes, above.
  stream.finish();
  target.commit();
}

// Whether every value of the plane has a finite half (NaN has one too). 65520 is the least
// magnitude that rounds to infinity; a half value divided and multiplied again by the
// viewer's exposure may lie a float step above 65504 and still rounds back to it.
bool fits_half(const float* plane, uint64_t n) {
  constexpr float k_half_overflow = 65520.f;
  for (uint64_t i = 0; i < n; ++i)
    if (plane[i] >= k_half_overflow || plane[i] <= -k_half_overflow) return false;
  return true;
}

// The sample type a colour read as type is written back as: half while every value fits
// (exact for those read from half), floats for everything else.
Imf::PixelType written_type(Imf::PixelType type, const float* plane, uint64_t n) {
  return type == Imf::HALF && fits_half(plane, n) ? Imf::HALF : Imf::FLOAT;
}

// The header read, changed where the picture changed: windows and framing moved with the
// pixels, the preview with them, the channels written (sampled once per pixel, keeping
// their linearity flag), one resolution level, and no stale block count.
Imf::Header in_place_header(const Exr_metadata& meta, const Hdr_image& image,
                            const std::vector<Out_channel>& channels) {
  // Every attribute but a stated block count, which the library keeps as it stands (it sets
  // a part's type itself). Header::erase would leak the attribute it drops.
  Imf::Header header;
  for (auto a = meta.header.begin(); a != meta.header.end(); ++a)
    if (std::strcmp(a.name(), "chunkCount") != 0) header.insert(a.name(), a.attribute());
  const Source_geometry& g = image.file_extras.geometry;
  const uint32_t w = uint32_t(image.width()), h = uint32_t(image.height());
  Exr_frame frame{header.displayWindow(), header.dataWindow(), header.pixelAspectRatio(),
                  header.screenWindowCenter(), header.screenWindowWidth()};
  frame = moved_frame(frame, g, w, h);
  header.displayWindow() = frame.display;
  header.dataWindow() = frame.data;
  header.pixelAspectRatio() = frame.pixel_aspect;
  header.screenWindowCenter() = frame.screen_centre;
  header.screenWindowWidth() = frame.screen_width;
  if (header.hasPreviewImage())
    header.setPreviewImage(moved_preview(header.previewImage(), g, w, h));
  Imf::ChannelList list;
  for (const Out_channel& c : channels) {
    const Imf::Channel* read = meta.header.channels().findChannel(c.name);
    list.insert(c.name, Imf::Channel(c.type, 1, 1, read && read->pLinear));
  }
  header.channels() = list;
  if (header.hasTileDescription()) {
    Imf::TileDescription tiles = header.tileDescription();
    tiles.mode = Imf::ONE_LEVEL;
    header.setTileDescription(tiles);
  } else if (header.lineOrder() == Imf::RANDOM_Y) {
    header.lineOrder() = Imf::INCREASING_Y;  // only tiles may come in any order
  }
  return header;
}

// The channels of an image written over its file: the picture as Y while a grey file stays
// grey, else R, G and B; an A channel read stays, opaque.
std::vector<Out_channel> in_place_channels(const Exr_metadata& meta, const Hdr_image& image) {
  const float* planes[3];
  rgb_planes(image, planes[0], planes[1], planes[2]);
  const uint64_t n = image.plane_size();
  std::vector<Out_channel> channels;
  const bool grey = meta.grey && planes_equal(image);
  if (grey) {
    channels.push_back({"Y", written_type(meta.colour_types[0], planes[0], n), planes[0], {}, {}});
  } else {
    const char* names[] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i)
      channels.push_back(
          {names[i], written_type(meta.colour_types[i], planes[i], n), planes[i], {}, {}});
  }
  if (meta.alpha) channels.push_back({"A", meta.alpha_type, nullptr, {}, {}});
  return channels;
}

}  // namespace

void write_exr(const Hdr_image& image, const std::string& path) {
  // Pixel aspect 1, screen window centre (0, 0) and width 1, increasing Y, ZIP (16 lines).
  Imf::Header header(image.width(), image.height(), 1.f, Imath::V2f(0.f, 0.f), 1.f,
                     Imf::INCREASING_Y, Imf::ZIP_COMPRESSION);
  const float* planes[3];
  rgb_planes(image, planes[0], planes[1], planes[2]);
  std::vector<Out_channel> channels;
  const char* names[] = {"R", "G", "B"};
  for (int i = 0; i < 3; ++i) {
    channels.push_back({names[i], Imf::FLOAT, planes[i], {}, {}});
    header.channels().insert(names[i], Imf::Channel(Imf::FLOAT));
  }
  write_file(path, header, channels);
}

void write_exr_file(const Hdr_image& image, const std::string& path, const Write_source& source) {
  const auto* meta = source.in_place
                         ? dynamic_cast<const Exr_metadata*>(image.file_extras.carried.get())
                         : nullptr;
  if (!meta) {
    write_exr(image, path);
    return;
  }
  std::vector<Out_channel> channels = in_place_channels(*meta, image);
  write_file(path, in_place_header(*meta, image, channels), channels);
}

void start_exr_threads() {
  const unsigned cores = std::thread::hardware_concurrency();
  Imf::setGlobalThreadCount(cores > 1 ? int(cores) : 0);
}
