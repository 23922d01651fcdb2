// Writes OpenEXR scanline files through the OpenEXR library: any channel names, a data
// window anywhere (negative origins too), half or float samples.
#pragma once
#include <OpenEXR/ImfForward.h>

#include <map>
#include <string>
#include <vector>

struct Exr_channel {
  std::string name;   // "R", "G", "B", "Y", ...
  const float* data;  // width*height values, row by row
};

struct Exr_layout {
  int width = 0, height = 0;
  int origin_x = 0, origin_y = 0;  // data window's top-left corner
  bool half = false;               // HALF samples (saturate to +inf above 65504)
  bool compress = true;            // ZIP compression; false writes uncompressed
};

/// Writes the channels; throws the library's exception on failure.
void write_exr(const std::string& path, const Exr_layout& layout,
               const std::vector<Exr_channel>& channels);

/// Writes the channels into each of parts parts of one multi-part file (named "part0",
/// "part1", ...); throws the library's exception on failure.
void write_exr_parts(const std::string& path, const Exr_layout& layout,
                     const std::vector<Exr_channel>& channels, int parts);

/// Writes the channels with header as it stands (its attributes, windows, compression, line
/// order; tiles when it has a tile description, every level of a mipmap or ripmap as the
/// full picture's nearest samples), each in the sample type the header's channel list
/// gives it. Every channel of the list needs its data: data-window width x height values,
/// row by row. Throws the library's exception on failure.
void write_exr_with_header(const std::string& path, const Imf::Header& header,
                           const std::vector<Exr_channel>& channels);

/// Writes a deep file of one FLOAT channel "Z" through the library's deep writers (deep
/// scanlines, or deep 4 x 4 tiles when tiled), pixel i holding i % 3 samples; origin and
/// size from layout. Throws the library's exception on failure.
void write_exr_deep(const std::string& path, const Exr_layout& layout, bool tiled);

/// Writes interleaved RGBA floats (width*height*4) through the library's RGBA interface
/// with its luminance options: Y alone ("Y"), luminance-chroma ("YC", chroma at half
/// resolution), either with alpha ("YA", "YCA"); tiled into 16 x 16 tiles when tiled.
/// Throws the library's exception on failure.
void write_exr_luminance(const std::string& path, const Exr_layout& layout, const float* rgba,
                         const std::string& channels, bool tiled = false);

/// Every attribute of header by name: its type name and its value as the file stores it.
std::map<std::string, std::string> exr_attributes(const Imf::Header& header);
