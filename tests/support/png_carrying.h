// PNG fixtures that carry what photographs carry besides their pixels, written through
// libpng's own chunk setters: a colour profile, an XMP packet, a pixel density, texts, EXIF
// data, times and private chunks.
#pragma once
#include <string>

#include "tests/support/png_fixture.h"

/// A small ICC profile libpng accepts: the 128-byte header of a display profile for RGB or
/// grey samples, an empty tag table and padding.
std::string test_icc_profile(bool grey);

/// The XMP packet the fixtures carry in iTXt "XML:com.adobe.xmp".
extern const char k_test_xmp[];

/// pHYs of the fixtures: pixels per metre across and down (72 and 144 per inch).
constexpr unsigned k_test_density_x = 2835, k_test_density_y = 5669;

/// The chunks the in-place rewrite must keep above all: iCCP (test_icc_profile, named
/// "test profile"), iTXt XMP and pHYs.
void add_profile_xmp_and_density(Png_layout& layout, bool grey = false);

/// Everything a rewrite meets: add_profile_xmp_and_density, and gAMA, cHRM, sBIT, bKGD, sCAL
/// (0.25 m across, 0.5 m down),
/// tEXt "Title", zTXt "Comment", eXIf (Make, Orientation 6, PixelXDimension and
/// PixelYDimension as given, a SHORT and a LONG), a private chunk "vlTs" (safe to copy) and
/// one "vlTU" (not safe to copy) before the image data; tIME (2001-02-03 04:05:06), tEXt
/// "Author" and a private chunk "vlTa" after it. sBIT and bKGD fit layout.channels and
/// layout.bits (grey or colour; 8 or 16 bits).
void add_every_chunk(Png_layout& layout, unsigned exif_width, unsigned exif_height);
