// What an OpenEXR file carries beyond its pixels, kept from the one decode so that writing
// the file back over itself keeps it; and where the parts of its header that describe the
// picture's framing go when the pixels have moved.
#pragma once
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfPixelType.h>
#include <OpenEXR/ImfPreviewImage.h>

#include <cstdint>

#include "core/source_geometry.h"

/// The first part's header as read (every attribute, standard or not) and how the reader
/// took the picture from it.
struct Exr_metadata : Carried_metadata {
  Imf::Header header;
  /// The sample type R, G and B were read from; for a luminance file Y's, for all three.
  Imf::PixelType colour_types[3] = {Imf::FLOAT, Imf::FLOAT, Imf::FLOAT};
  bool grey = false;   // the picture came from Y alone (no chroma)
  bool alpha = false;  // an A channel with a value for every pixel
  Imf::PixelType alpha_type = Imf::HALF;
};

/// The header's description of a picture's framing.
struct Exr_frame {
  Imath::Box2i display, data;  // corners included
  float pixel_aspect = 1.f;
  Imath::V2f screen_centre{0.f, 0.f};
  float screen_width = 1.f;
};

/// The framing of the present pixels (width x height) of a picture read with the framing
/// read, its pixels moved since as geometry says. The display window turns and mirrors as a
/// frame about its own top-left corner (its sides swap on a quarter turn) and the data
/// window moves the same way inside it, so that an overscan or a crop keeps its place
/// relative to the frame; a crop leaves the display window and takes its part of the data
/// window. After a resize both windows are scaled about the display window's corner by the
/// factors between the present size and the size read (turned as the pixels were), the data
/// window taking the present size. A quarter turn inverts the pixel aspect and gives the
/// screen window the width its height had; the screen window's centre turns and mirrors
/// with the picture (screen space's y axis points up, pixel space's down). Windows that
/// would leave the range of the file's coordinates become (0, 0) to (width - 1, height - 1).
Exr_frame moved_frame(const Exr_frame& read, const Source_geometry& geometry, uint32_t width,
                      uint32_t height);

/// The header's preview of the picture read (read_width x read_height, the data window)
/// moved as the present pixels (width x height): cut to the part still shown (the whole
/// picture once resampled) and turned or mirrored with the pixels.
Imf::PreviewImage moved_preview(const Imf::PreviewImage& preview, const Source_geometry& geometry,
                                uint32_t width, uint32_t height);
