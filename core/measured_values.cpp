// SSE2 (the x86-64 baseline) passes over whole planes that leave unmeasured values out,
// with scalar tails; a plain loop elsewhere. The compiler's -O2 leaves these selects and
// double conversions in scalar form.
#include "core/measured_values.h"

#include <limits>

#include "core/luminance.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline float luminance_or_nan(float r, float g, float b) {
  const bool measured = is_measured_value(r) && is_measured_value(g) && is_measured_value(b);
  return measured ? float(k_lum_r * r + k_lum_g * g + k_lum_b * b)
                  : std::numeric_limits<float>::quiet_NaN();
}

#if defined(__SSE2__)
// All-ones lanes where |v| < FLT_MAX (false for NaN, whose comparisons fail).
inline __m128 measured4(__m128 v) {
  const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.f), v);
  return _mm_cmplt_ps(magnitude, _mm_set1_ps(FLT_MAX));
}

// The weighted sum of two pixels in double, in the scalar order ((r + g) + b).
inline __m128 luminance2(__m128 r, __m128 g, __m128 b) {
  const __m128d l = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(k_lum_r), _mm_cvtps_pd(r)),
                                          _mm_mul_pd(_mm_set1_pd(k_lum_g), _mm_cvtps_pd(g))),
                               _mm_mul_pd(_mm_set1_pd(k_lum_b), _mm_cvtps_pd(b)));
  return _mm_cvtpd_ps(l);
}

inline __m128 select4(__m128 mask, __m128 a, __m128 b) {
  return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
#endif

}  // namespace

void measured_luminance(const float* red, const float* green, const float* blue, uint64_t n,
                        float* out) {
  uint64_t i = 0;
#if defined(__SSE2__)
  const __m128 nan = _mm_set1_ps(std::numeric_limits<float>::quiet_NaN());
  for (; i + 4 <= n; i += 4) {
    const __m128 r = _mm_loadu_ps(red + i), g = _mm_loadu_ps(green + i), b = _mm_loadu_ps(blue + i);
    const __m128 mask = _mm_and_ps(_mm_and_ps(measured4(r), measured4(g)), measured4(b));
    const __m128 low = luminance2(r, g, b);
    const __m128 high = luminance2(_mm_movehl_ps(r, r), _mm_movehl_ps(g, g), _mm_movehl_ps(b, b));
    _mm_storeu_ps(out + i, select4(mask, _mm_movelh_ps(low, high), nan));
  }
#endif
  for (; i < n; ++i) out[i] = luminance_or_nan(red[i], green[i], blue[i]);
}

void measured_extent(const float* values, uint64_t n, float& max, float& min_positive) {
  uint64_t i = 0;
  float hi = 0.f, lo = FLT_MAX;
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(FLT_MAX);
  __m128 hi4 = zero, lo4 = top;
  for (; i + 4 <= n; i += 4) {
    const __m128 v = _mm_loadu_ps(values + i);
    const __m128 measured = measured4(v);
    // Unmeasured lanes count as 0 for the maximum and FLT_MAX for the minimum.
    hi4 = _mm_max_ps(hi4, _mm_and_ps(measured, v));
    const __m128 positive = _mm_and_ps(measured, _mm_cmpgt_ps(v, zero));
    lo4 = _mm_min_ps(lo4, select4(positive, v, top));
  }
  float h[4], l[4];
  _mm_storeu_ps(h, hi4);
  _mm_storeu_ps(l, lo4);
  for (int k = 0; k < 4; ++k) {
    hi = h[k] > hi ? h[k] : hi;
    lo = l[k] < lo ? l[k] : lo;
  }
#endif
  for (; i < n; ++i) {
    const float v = values[i];
    if (!is_measured_value(v)) continue;
    if (v > hi) hi = v;
    if (v > 0.f && v < lo) lo = v;
  }
  max = hi;
  min_positive = lo;
}

void scale_measured(float* values, uint64_t n, float factor) {
  const float inf = std::numeric_limits<float>::infinity();
  uint64_t i = 0;
#if defined(__SSE2__)
  const __m128 f = _mm_set1_ps(factor), inf4 = _mm_set1_ps(inf);
  for (; i + 4 <= n; i += 4) {
    const __m128 v = _mm_loadu_ps(values + i);
    _mm_storeu_ps(values + i, _mm_mul_ps(v, select4(measured4(v), f, inf4)));
  }
#endif
  for (; i < n; ++i) values[i] *= is_measured_value(values[i]) ? factor : inf;
}
