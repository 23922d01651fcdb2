// SSE2 (the x86-64 baseline) versions of the readers' per-value loops, with scalar tails;
// a plain loop elsewhere. max(0, v) then min(largest, v) in this operand order keep NaN.
#include "core/float_planes.h"

#include "core/image_limits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr float k_top = 3.4028235e38f;

#if defined(__SSE2__)
// v clamped to the loaded range; out_of_range gathers the lanes that changed.
inline __m128 clamp4(__m128 v, __m128& out_of_range) {
  const __m128 zero = _mm_setzero_ps();
  const __m128 top = _mm_set1_ps(k_top);
  // Comparisons with NaN are false: NaN counts as in range, as it passes.
  out_of_range = _mm_or_ps(out_of_range, _mm_or_ps(_mm_cmplt_ps(v, zero), _mm_cmpgt_ps(v, top)));
  // max_ps(a, b) is a > b ? a : b and min_ps(a, b) is a < b ? a : b: with v second, a NaN
  // v fails both comparisons and is returned unchanged.
  return _mm_min_ps(top, _mm_max_ps(zero, v));
}
#endif

inline bool out_of_range(float v) { return v < 0.f || v > k_top; }

}  // namespace

bool clamp_loaded_values(float* values, uint64_t n) {
  uint64_t i = 0;
  bool changed = false;
#if defined(__SSE2__)
  __m128 outside = _mm_setzero_ps();
  for (; i + 4 <= n; i += 4) _mm_storeu_ps(values + i, clamp4(_mm_loadu_ps(values + i), outside));
  changed = _mm_movemask_ps(outside) != 0;
#endif
  for (; i < n; ++i) {
    changed |= out_of_range(values[i]);
    values[i] = clamp_loaded_value(values[i]);
  }
  return changed;
}

bool split_rgb_clamped(const float* rgb, uint64_t n, float* red, float* green, float* blue) {
  uint64_t i = 0;
  bool changed = false;
#if defined(__SSE2__)
  __m128 outside = _mm_setzero_ps();
  for (; i + 4 <= n; i += 4) {
    // a0 = r0 g0 b0 r1, a1 = g1 b1 r2 g2, a2 = b2 r3 g3 b3
    const __m128 a0 = _mm_loadu_ps(rgb + 3 * i);
    const __m128 a1 = _mm_loadu_ps(rgb + 3 * i + 4);
    const __m128 a2 = _mm_loadu_ps(rgb + 3 * i + 8);
    const __m128 r23 = _mm_shuffle_ps(a1, a2, _MM_SHUFFLE(0, 1, 0, 2));  // r2 . r3 .
    const __m128 r = _mm_shuffle_ps(a0, r23, _MM_SHUFFLE(2, 0, 3, 0));
    const __m128 g01 = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(0, 0, 0, 1));  // g0 . g1 .
    const __m128 g23 = _mm_shuffle_ps(a1, a2, _MM_SHUFFLE(0, 2, 0, 3));  // g2 . g3 .
    const __m128 g = _mm_shuffle_ps(g01, g23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 b01 = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(0, 1, 0, 2));  // b0 . b1 .
    const __m128 b23 = _mm_shuffle_ps(a2, a2, _MM_SHUFFLE(0, 3, 0, 0));  // b2 . b3 .
    const __m128 b = _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(2, 0, 2, 0));
    _mm_storeu_ps(red + i, clamp4(r, outside));
    _mm_storeu_ps(green + i, clamp4(g, outside));
    _mm_storeu_ps(blue + i, clamp4(b, outside));
  }
  changed = _mm_movemask_ps(outside) != 0;
#endif
  for (; i < n; ++i) {
    const float r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
    changed |= out_of_range(r) || out_of_range(g) || out_of_range(b);
    red[i] = clamp_loaded_value(r);
    green[i] = clamp_loaded_value(g);
    blue[i] = clamp_loaded_value(b);
  }
  return changed;
}
