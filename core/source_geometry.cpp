// The mapping of present pixels onto the picture as read, composed edit by edit.
#include "core/source_geometry.h"

namespace {

// The linear part of each code's shown-to-stored mapping (see orientation_walk).
constexpr int k_codes[8][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {-1, 0, 0, -1}, {1, 0, 0, -1},
                               {0, 1, 1, 0}, {0, 1, -1, 0}, {0, -1, -1, 0}, {0, -1, 1, 0}};

uint32_t code_of(const int (&m)[4]) {
  for (uint32_t i = 0; i < 8; ++i)
    if (k_codes[i][0] == m[0] && k_codes[i][1] == m[1] && k_codes[i][2] == m[2] &&
        k_codes[i][3] == m[3])
      return i + 1;
  return 1;
}

// Appends the step "present (x, y) was (a x + b y + c, d x + e y + f) before this edit"
// to a mapping from the pixels before the edit onto the picture as read.
void compose(Source_geometry& g, int a, int b, int d, int e, int64_t c, int64_t f) {
  const int m0 = g.m[0] * a + g.m[1] * d, m1 = g.m[0] * b + g.m[1] * e;
  const int m2 = g.m[2] * a + g.m[3] * d, m3 = g.m[2] * b + g.m[3] * e;
  const int64_t t0 = g.m[0] * c + g.m[1] * f + g.t[0];
  const int64_t t1 = g.m[2] * c + g.m[3] * f + g.t[1];
  g.m[0] = m0, g.m[1] = m1, g.m[2] = m2, g.m[3] = m3;
  g.t[0] = t0, g.t[1] = t1;
}

}  // namespace

void Source_geometry::reset(uint32_t width, uint32_t height) {
  *this = Source_geometry();
  read_width = width;
  read_height = height;
}

void Source_geometry::turn(int degrees, uint32_t width, uint32_t height) {
  if (degrees % 90 != 0) return;
  const int64_t w = width, h = height;
  switch (((degrees / 90) % 4 + 4) % 4) {
    case 1:  // clockwise: the old (x, y) is now at (h-1-y, x)
      compose(*this, 0, 1, -1, 0, 0, h - 1);
      break;
    case 2:
      compose(*this, -1, 0, 0, -1, w - 1, h - 1);
      break;
    case 3:  // counter-clockwise: the old (x, y) is now at (y, w-1-x)
      compose(*this, 0, -1, 1, 0, w - 1, 0);
      break;
    default:
      break;
  }
}

void Source_geometry::flip(char axis, uint32_t width, uint32_t height) {
  if (axis == 'x') compose(*this, -1, 0, 0, 1, int64_t(width) - 1, 0);
  if (axis == 'y') compose(*this, 1, 0, 0, -1, 0, int64_t(height) - 1);
}

void Source_geometry::crop(int64_t x0, int64_t y0) { compose(*this, 1, 0, 0, 1, x0, y0); }

uint32_t Source_geometry::orientation() const { return code_of(m); }

uint32_t compose_orientations(uint32_t first, uint32_t then) {
  if (first < 1 || first > 8) first = 1;
  if (then < 1 || then > 8) then = 1;
  // Shown by `then` to shown by `first`, then on to stored: the product of the two
  // shown-to-stored mappings.
  const int(&a)[4] = k_codes[first - 1];
  const int(&b)[4] = k_codes[then - 1];
  const int m[4] = {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
                    a[2] * b[1] + a[3] * b[3]};
  return code_of(m);
}
