// What a file carries beyond its pixels (kept from the one decode, for writing the file
// back over itself), and how the pixels now stand to the picture as it was read.
#pragma once
#include <cstdint>

/// Metadata a reader keeps so that its writer, rewriting the same file, writes it back:
/// each format derives its own record (markers, chunks, tags, a header) and its writer
/// looks for it with dynamic_cast. Shared and never changed once read, so that copies of
/// an image (undo steps) cost nothing.
struct Carried_metadata {
  virtual ~Carried_metadata() = default;
};

/// How the present pixels map onto the picture as it was read (after the reader's own
/// EXIF Orientation turn, at the size it was read): the picture at (x, y) now shows the
/// read picture's pixel (m[0] x + m[1] y + t[0], m[2] x + m[3] y + t[1]) while nothing was
/// resampled. The linear part is one of the eight turns and mirrors; quarter turns,
/// mirrors and crops keep the mapping exact, a resize only marks it.
struct Source_geometry {
  int m[4] = {1, 0, 0, 1};
  int64_t t[2] = {0, 0};
  uint32_t read_width = 0, read_height = 0;  // the picture as read; 0 before any read
  bool resampled = false;                    // resized since: the translation means nothing

  /// Starts over at the picture as read: identity, width x height.
  void reset(uint32_t width, uint32_t height);
  /// The pixels of a width x height picture turned by degrees (a multiple of 90, positive
  /// clockwise on screen); other angles are ignored.
  void turn(int degrees, uint32_t width, uint32_t height);
  /// The pixels of a width x height picture mirrored: 'x' reverses every row, 'y' the
  /// order of the rows; other axes are ignored.
  void flip(char axis, uint32_t width, uint32_t height);
  /// The picture cut to the rectangle whose top-left pixel was (x0, y0).
  void crop(int64_t x0, int64_t y0);
  /// The picture resampled to another size.
  void resample() { resampled = true; }

  /// The EXIF Orientation code (1 to 8) that shows the read picture as the present one:
  /// 1 for the identity, 6 for a quarter turn clockwise, 2 for a mirror of the rows, and
  /// so on (the codes of orientation_walk).
  uint32_t orientation() const;
  /// True when width and height have swapped since the read (codes 5 to 8).
  bool swaps_sides() const { return m[0] == 0; }
  /// True when a w x h picture is the whole picture read, only turned or mirrored since
  /// (no crop, no resample).
  bool shows_whole_read(uint32_t w, uint32_t h) const {
    const uint32_t read_w = swaps_sides() ? read_height : read_width;
    const uint32_t read_h = swaps_sides() ? read_width : read_height;
    return !resampled && w == read_w && h == read_h;
  }
  /// True when the pixels are those read, where they were read.
  bool is_identity() const {
    return m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1 && t[0] == 0 && t[1] == 0 && !resampled;
  }
};

/// The EXIF Orientation code (1 to 8) that shows a stored picture as `then` shows the
/// picture that `first` shows of it: the one turn or mirror that does both. Codes outside
/// 1..8 count as 1.
uint32_t compose_orientations(uint32_t first, uint32_t then);
