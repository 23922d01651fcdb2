// OpenEXR fixture writer for tests and benchmarks.
#include "tests/support/exr_fixture.h"

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfDeepFrameBuffer.h>
#include <OpenEXR/ImfDeepScanLineOutputFile.h>
#include <OpenEXR/ImfDeepTiledOutputFile.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfMultiPartOutputFile.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfOutputPart.h>
#include <OpenEXR/ImfPartType.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfStdIO.h>
#include <OpenEXR/ImfTileDescriptionAttribute.h>
#include <OpenEXR/ImfTiledOutputFile.h>
#include <OpenEXR/ImfTiledRgbaFile.h>
#include <OpenEXR/ImfVersion.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Box2i's max corner is inclusive, so a layout at origin (3, 2) of 10 x 4 pixels spans (3, 2) to
// (12, 5).
Imath::Box2i window_of(const Exr_layout& layout) {
  return Imath::Box2i(
      Imath::V2i(layout.origin_x, layout.origin_y),
      Imath::V2i(layout.origin_x + layout.width - 1, layout.origin_y + layout.height - 1));
}

// The header and frame buffer of the channels; halves keeps the half copies alive.
Imf::Header header_of(const Exr_layout& layout, const std::vector<Exr_channel>& channels) {
  // Data and display window are the same box, and every channel gets the one pixel type that
  // layout.half picks, HALF or FLOAT.
  const Imath::Box2i window = window_of(layout);
  Imf::Header header(window, window);
  header.compression() = layout.compress ? Imf::ZIP_COMPRESSION : Imf::NO_COMPRESSION;
  const Imf::PixelType type = layout.half ? Imf::HALF : Imf::FLOAT;
  for (const Exr_channel& c : channels) header.channels().insert(c.name, Imf::Channel(type));
  return header;
}

// Each channel's data must hold width * height floats in row order. For half layouts the floats
// are converted into new buffers appended to halves, which the caller must keep until the pixels
// are written; float slices point straight at the caller's data.
Imf::FrameBuffer frame_of(const Exr_layout& layout, const std::vector<Exr_channel>& channels,
                          std::vector<std::unique_ptr<half[]>>& halves) {
  const size_t n = size_t(layout.width) * size_t(layout.height);
  Imf::FrameBuffer fb;
  // Slices address absolute pixel coordinates: shift the base by the window's corner.
  const ptrdiff_t corner = ptrdiff_t(layout.origin_x) + ptrdiff_t(layout.origin_y) * layout.width;
  // Integer arithmetic: the shifted address may lie outside the buffer.
  auto base = [&](const void* p, size_t size) {
    // With origin (3, 2) and width 10 the corner is 3 + 2 * 10 = 23, so pixel (3, 2) lands on the
    // buffer's first element.
    return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(p) - uintptr_t(corner) * size);
  };
  for (const Exr_channel& c : channels) {
    if (layout.half) {
      halves.emplace_back(new half[n]);
      for (size_t i = 0; i < n; ++i) halves.back()[i] = half(c.data[i]);
      fb.insert(c.name, Imf::Slice(Imf::HALF, base(halves.back().get(), sizeof(half)), sizeof(half),
                                   sizeof(half) * size_t(layout.width)));
    } else {
      fb.insert(c.name, Imf::Slice(Imf::FLOAT, base(c.data, sizeof(float)), sizeof(float),
                                   sizeof(float) * size_t(layout.width)));
    }
  }
  return fb;
}

}  // namespace

void write_exr(const std::string& path, const Exr_layout& layout,
               const std::vector<Exr_channel>& channels) {
  // halves is declared before the file, so the half copies outlive every write; one writePixels
  // call of layout.height rows writes the whole data window.
  std::vector<std::unique_ptr<half[]>> halves;
  const Imf::FrameBuffer fb = frame_of(layout, channels, halves);
  Imf::OutputFile file(path.c_str(), header_of(layout, channels));
  file.setFrameBuffer(fb);
  file.writePixels(layout.height);
}

void write_exr_parts(const std::string& path, const Exr_layout& layout,
                     const std::vector<Exr_channel>& channels, int parts) {
  // Every part gets the same window, channels and compression, its own name (part0, part1 and so
  // on) and the scanline type, since a multipart file needs each part named and typed.
  std::vector<Imf::Header> headers;
  for (int p = 0; p < parts; ++p) {
    headers.push_back(header_of(layout, channels));
    headers.back().setName("part" + std::to_string(p));
    headers.back().setType(Imf::SCANLINEIMAGE);
  }
  Imf::MultiPartOutputFile file(path.c_str(), headers.data(), parts);
  std::vector<std::unique_ptr<half[]>> halves;
  const Imf::FrameBuffer fb = frame_of(layout, channels, halves);
  // The one frame buffer serves each part in turn, so all parts hold the same pixels.
  for (int p = 0; p < parts; ++p) {
    Imf::OutputPart part(file, p);
    part.setFrameBuffer(fb);
    part.writePixels(layout.height);
  }
}

void write_exr_luminance(const std::string& path, const Exr_layout& layout, const float* rgba,
                         const std::string& channels, bool tiled) {
  // Any string other than Y, YA or YC selects luminance, chroma and alpha.
  const Imf::RgbaChannels which = channels == "Y"    ? Imf::WRITE_Y
                                  : channels == "YA" ? Imf::WRITE_YA
                                  : channels == "YC" ? Imf::WRITE_YC
                                                     : Imf::WRITE_YCA;
  const size_t n = size_t(layout.width) * size_t(layout.height);
  std::vector<Imf::Rgba> pixels(n);
  // rgba holds four interleaved floats per pixel for width * height pixels, converted into
  // Imf::Rgba's half values.
  for (size_t i = 0; i < n; ++i)
    pixels[i] = Imf::Rgba(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]);
  const Imath::Box2i window = window_of(layout);
  Imf::Header header(window, window);
  // This writer compresses with PIZ rather than the ZIP that write_exr uses.
  header.compression() = layout.compress ? Imf::PIZ_COMPRESSION : Imf::NO_COMPRESSION;
  const ptrdiff_t corner = ptrdiff_t(layout.origin_x) + ptrdiff_t(layout.origin_y) * layout.width;
  // Same corner shift as in frame_of, counted in Rgba units; the frame buffer strides of 1 and
  // width also count pixels, not bytes.
  Imf::Rgba* base = reinterpret_cast<Imf::Rgba*>(reinterpret_cast<uintptr_t>(pixels.data()) -
                                                 uintptr_t(corner) * sizeof(Imf::Rgba));
  if (tiled) {
    // Tiled output uses 16 x 16 tiles on a single level, all written in one call.
    Imf::TiledRgbaOutputFile file(path.c_str(), header, which, 16, 16, Imf::ONE_LEVEL);
    file.setFrameBuffer(base, 1, size_t(layout.width));
    file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
    return;
  }
  Imf::RgbaOutputFile file(path.c_str(), header, which);
  file.setFrameBuffer(base, 1, size_t(layout.width));
  file.writePixels(layout.height);
}

namespace {

// The channels' values for the level lx, ly (the full picture's nearest samples) in the
// header's sample types, and a frame buffer on them for pixels (min_x, min_y) on.
struct Level_frame {
  // values owns the bytes that frame points into, so a Level_frame must stay alive while its frame
  // is in use.
  std::vector<std::vector<char>> values;
  Imf::FrameBuffer frame;
};

// Fills each level pixel by nearest sampling of the full picture: level pixel (x, y) takes full
// pixel (x << lx, y << ly), so at lx = ly = 1 pixel (2, 3) reads row 6, column 4. Every channel
// named must exist in the header; UINT channels store the float truncated to unsigned, 4 bytes
// like FLOAT.
Level_frame level_frame(const Imf::Header& header, const std::vector<Exr_channel>& channels,
                        int level_w, int level_h, int lx, int ly) {
  const Imath::Box2i window = header.dataWindow();
  const int64_t width = int64_t(window.max.x) - window.min.x + 1;
  // The corner uses the level's width as row stride, matching the slice's y stride below.
  const ptrdiff_t corner = ptrdiff_t(window.min.x) + ptrdiff_t(window.min.y) * level_w;
  Level_frame out;
  for (const Exr_channel& c : channels) {
    const Imf::PixelType type = header.channels().findChannel(c.name)->type;
    const size_t size = type == Imf::HALF ? sizeof(half) : 4;
    std::vector<char> v(size_t(level_w) * size_t(level_h) * size);
    for (int y = 0; y < level_h; ++y)
      for (int x = 0; x < level_w; ++x) {
        const float f = c.data[(int64_t(y) << ly) * width + (int64_t(x) << lx)];
        char* at = v.data() + (size_t(y) * size_t(level_w) + size_t(x)) * size;
        if (type == Imf::HALF) {
          const half h(f);
          std::memcpy(at, &h, size);
        } else if (type == Imf::FLOAT) {
          std::memcpy(at, &f, size);
        } else {
          const unsigned u = unsigned(f);
          std::memcpy(at, &u, size);
        }
      }
    out.values.push_back(std::move(v));
    // The base is taken from values.back() after the push; later push_backs move the inner
    // vectors, which keeps their buffers at the same addresses.
    char* base = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(out.values.back().data()) -
                                         uintptr_t(corner) * size);
    out.frame.insert(c.name, Imf::Slice(type, base, size, size * size_t(level_w)));
  }
  return out;
}

}  // namespace

void write_exr_with_header(const std::string& path, const Imf::Header& header,
                           const std::vector<Exr_channel>& channels) {
  const Imath::Box2i window = header.dataWindow();
  const int width = window.max.x - window.min.x + 1, height = window.max.y - window.min.y + 1;
  // Without a tile description the header is written as scanlines, from level 0 alone.
  if (!header.hasTileDescription()) {
    const Level_frame level = level_frame(header, channels, width, height, 0, 0);
    Imf::OutputFile file(path.c_str(), header);
    file.setFrameBuffer(level.frame);
    file.writePixels(height);
    return;
  }
  Imf::TiledOutputFile file(path.c_str(), header);
  // Each level the file has is written from its own Level_frame; in MIPMAP mode only lx == ly
  // levels exist, so the others are skipped, while RIPMAP writes every pair and ONE_LEVEL only (0,
  // 0).
  for (int ly = 0; ly < file.numYLevels(); ++ly)
    for (int lx = 0; lx < file.numXLevels(); ++lx) {
      if (file.levelMode() == Imf::MIPMAP_LEVELS && lx != ly) continue;
      const Level_frame level =
          level_frame(header, channels, file.levelWidth(lx), file.levelHeight(ly), lx, ly);
      // level stays in scope until writeTiles has read from it.
      file.setFrameBuffer(level.frame);
      file.writeTiles(0, file.numXTiles(lx) - 1, 0, file.numYTiles(ly) - 1, lx, ly);
    }
}

void write_exr_deep(const std::string& path, const Exr_layout& layout, bool tiled) {
  const Imath::Box2i window = window_of(layout);
  Imf::Header header(window, window);
  // Deep output gets ZIPS compression, one FLOAT deep channel Z, and the deep scanline or deep
  // tiled type.
  header.compression() = layout.compress ? Imf::ZIPS_COMPRESSION : Imf::NO_COMPRESSION;
  header.channels().insert("Z", Imf::Channel(Imf::FLOAT));
  header.setType(tiled ? Imf::DEEPTILE : Imf::DEEPSCANLINE);
  const size_t n = size_t(layout.width) * size_t(layout.height);
  std::vector<unsigned> counts(n);
  std::vector<std::vector<float>> samples(n);
  std::vector<float*> pointers(n);
  for (size_t i = 0; i < n; ++i) {
    // Pixel i holds i % 3 samples, so counts cycle 0, 1, 2, and every sample of pixel i equals
    // float(i).
    counts[i] = unsigned(i % 3);
    samples[i].assign(counts[i] + 1, float(i));  // never empty, so every pointer is valid
    pointers[i] = samples[i].data();
  }
  const ptrdiff_t corner = ptrdiff_t(layout.origin_x) + ptrdiff_t(layout.origin_y) * layout.width;
  auto base = [&](const void* p, size_t size) {
    return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(p) - uintptr_t(corner) * size);
  };
  Imf::DeepFrameBuffer frame;
  frame.insertSampleCountSlice(Imf::Slice(Imf::UINT, base(counts.data(), sizeof(unsigned)),
                                          sizeof(unsigned), sizeof(unsigned) * layout.width));
  // The Z slice addresses the per-pixel pointer array: the x and y strides step through pointers,
  // and the last stride, sizeof(float), steps through one pixel's samples.
  frame.insert("Z", Imf::DeepSlice(Imf::FLOAT, base(pointers.data(), sizeof(float*)),
                                   sizeof(float*), sizeof(float*) * layout.width, sizeof(float)));
  if (tiled) {
    // Tiled deep output uses 4 x 4 tiles on a single level.
    header.setTileDescription(Imf::TileDescription(4, 4, Imf::ONE_LEVEL));
    Imf::DeepTiledOutputFile file(path.c_str(), header);
    file.setFrameBuffer(frame);
    file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
    return;
  }
  Imf::DeepScanLineOutputFile file(path.c_str(), header);
  file.setFrameBuffer(frame);
  file.writePixels(layout.height);
}

// Maps each attribute's name to its type name, a colon and a space, then the value as writeValueTo
// serializes it into a memory stream, in the file's binary form rather than as readable text; the
// map orders the entries by name.
std::map<std::string, std::string> exr_attributes(const Imf::Header& header) {
  std::map<std::string, std::string> out;
  for (auto a = header.begin(); a != header.end(); ++a) {
    Imf::StdOSStream value;
    a.attribute().writeValueTo(value, Imf::EXR_VERSION);
    out[a.name()] = std::string(a.attribute().typeName()) + ": " + value.str();
  }
  return out;
}
