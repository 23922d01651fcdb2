// The framing and the preview of an OpenEXR header moved with the pixels.
#include "core/exr_metadata.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The translation that, with the linear part m, maps a box of w x h onto the box it came
// from: a row that reverses its axis starts from that axis's far end.
void box_shift(const int m[4], int64_t w, int64_t h, int64_t& s0, int64_t& s1) {
  s0 = (m[0] < 0 || m[1] < 0) ? w - 1 : 0;
  s1 = (m[2] < 0 || m[3] < 0) ? h - 1 : 0;
}

bool fits_int(int64_t v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

int64_t box_width(const Imath::Box2i& b) { return int64_t(b.max.x) - b.min.x + 1; }
int64_t box_height(const Imath::Box2i& b) { return int64_t(b.max.y) - b.min.y + 1; }

}  // namespace

Exr_frame moved_frame(const Exr_frame& read, const Source_geometry& g, uint32_t width,
                      uint32_t height) {
  const int* m = g.m;
  const bool swap = g.swaps_sides();
  const int64_t frame_w = box_width(read.display), frame_h = box_height(read.display);
  const int64_t read_w = box_width(read.data), read_h = box_height(read.data);
  // A geometry that starts from another picture than this window's cannot place the pixels.
  const bool resampled =
      g.resampled || int64_t(g.read_width) != read_w || int64_t(g.read_height) != read_h;
  // The present (x, y) shows frame point m (x, y) + t + o - s of the frame read, where o is
  // the data window's place in it and s the frame's own turn; so its place in the turned
  // frame is (x, y) plus the transpose of m (the inverse of a turn or mirror) applied to
  // t + o - s.
  int64_t s0, s1, t0 = g.t[0], t1 = g.t[1];
  box_shift(m, frame_w, frame_h, s0, s1);
  if (resampled) box_shift(m, read_w, read_h, t0, t1);  // the whole picture, turned
  const int64_t a0 = t0 + int64_t(read.data.min.x) - read.display.min.x - s0;
  const int64_t a1 = t1 + int64_t(read.data.min.y) - read.display.min.y - s1;
  int64_t origin_x = m[0] * a0 + m[2] * a1, origin_y = m[1] * a0 + m[3] * a1;
  int64_t display_w = swap ? frame_h : frame_w, display_h = swap ? frame_w : frame_h;
  if (resampled) {
    const double sx = double(width) / double(swap ? read_h : read_w);
    const double sy = double(height) / double(swap ? read_w : read_h);
    display_w = std::max<int64_t>(1, std::llround(double(display_w) * sx));
    display_h = std::max<int64_t>(1, std::llround(double(display_h) * sy));
    origin_x = std::llround(double(origin_x) * sx);
    origin_y = std::llround(double(origin_y) * sy);
  }
  Exr_frame out = read;
  const int64_t x0 = read.display.min.x, y0 = read.display.min.y;
  const int64_t corners[] = {
      x0 + display_w - 1, y0 + display_h - 1,        x0 + origin_x,
      y0 + origin_y,      x0 + origin_x + width - 1, y0 + origin_y + height - 1};
  if (std::all_of(std::begin(corners), std::end(corners), fits_int)) {
    out.display.max = Imath::V2i(int(corners[0]), int(corners[1]));
    out.data = Imath::Box2i(Imath::V2i(int(corners[2]), int(corners[3])),
                            Imath::V2i(int(corners[4]), int(corners[5])));
  } else {
    out.display = out.data =
        Imath::Box2i(Imath::V2i(0, 0), Imath::V2i(int(width) - 1, int(height) - 1));
  }
  if (swap) {
    // The screen window's height over its width is that of the frame in screen units.
    out.screen_width = float(double(read.screen_width) * double(frame_h) /
                             (double(frame_w) * double(read.pixel_aspect)));
    out.pixel_aspect = 1.f / read.pixel_aspect;
  }
  // In screen space (y up) the turn is m's transpose with the y axis reversed on both sides.
  // Adding +0 keeps a centre on an axis from becoming -0.
  const Imath::V2f c = read.screen_centre;
  out.screen_centre = Imath::V2f(float(m[0]) * c.x - float(m[2]) * c.y + 0.f,
                                 -float(m[1]) * c.x + float(m[3]) * c.y + 0.f);
  return out;
}

Imf::PreviewImage moved_preview(const Imf::PreviewImage& preview, const Source_geometry& g,
                                uint32_t width, uint32_t height) {
  const int64_t pw = preview.width(), ph = preview.height();
  if (pw < 1 || ph < 1 || g.read_width == 0 || g.read_height == 0) return preview;
  const int* m = g.m;
  // The part of the picture read that the present pixels show, in preview pixels (rounded
  // outwards).
  int64_t x0 = 0, y0 = 0, x1 = pw - 1, y1 = ph - 1;
  if (!g.resampled && width > 0 && height > 0) {
    const int64_t xs[] = {0, int64_t(width) - 1}, ys[] = {0, int64_t(height) - 1};
    int64_t u0 = INT64_MAX, u1 = INT64_MIN, v0 = INT64_MAX, v1 = INT64_MIN;
    for (int64_t x : xs)
      for (int64_t y : ys) {
        const int64_t u = m[0] * x + m[1] * y + g.t[0], v = m[2] * x + m[3] * y + g.t[1];
        u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
      }
    const int64_t rw = g.read_width, rh = g.read_height;
    x0 = std::clamp<int64_t>(u0 * pw / rw, 0, pw - 1);
    y0 = std::clamp<int64_t>(v0 * ph / rh, 0, ph - 1);
    x1 = std::clamp<int64_t>(((u1 + 1) * pw + rw - 1) / rw - 1, x0, pw - 1);
    y1 = std::clamp<int64_t>(((v1 + 1) * ph + rh - 1) / rh - 1, y0, ph - 1);
  }
  const int64_t cw = x1 - x0 + 1, ch = y1 - y0 + 1;
  const bool swap = g.swaps_sides();
  const int64_t out_w = swap ? ch : cw, out_h = swap ? cw : ch;
  int64_t s0, s1;
  box_shift(m, cw, ch, s0, s1);
  std::vector<Imf::PreviewRgba> pixels(size_t(out_w * out_h));
  for (int64_t y = 0; y < out_h; ++y)
    for (int64_t x = 0; x < out_w; ++x)
      pixels[size_t(y * out_w + x)] = preview.pixel(unsigned(x0 + m[0] * x + m[1] * y + s0),
                                                    unsigned(y0 + m[2] * x + m[3] * y + s1));
  return Imf::PreviewImage(unsigned(out_w), unsigned(out_h), pixels.data());
}
