// What takes part in the computations over an image's values (display exposure, tile,
// histogram, statistics, tone mapping), and the whole-plane passes that leave the rest out.
// A handful of NaN or infinite pixels must not steer the picture around them.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>

/// A measured value: finite and below the largest float, which the loaders store in place
/// of +inf. NaN and the infinities are not; shown, NaN and -inf are black and +inf white.
inline bool is_measured_value(float v) { return std::fabs(v) < FLT_MAX; }

/// Into out[i] the luminance 0.2125 R + 0.7154 G + 0.0721 B of pixel i (in double, stored
/// as float), or NaN when one of its channels is not a measured value. n pixels.
void measured_luminance(const float* red, const float* green, const float* blue, uint64_t n,
                        float* out);

/// The largest measured value and the smallest measured value above 0 of n values; 0 and
/// FLT_MAX when there is none.
void measured_extent(const float* values, uint64_t n, float& max, float& min_positive);

/// Multiplies every measured value by factor and every other one by +inf: NaN and -inf
/// stay as they are and the largest float (the loaders' +inf) becomes +inf, so that it
/// keeps standing for +inf whatever factor comes next.
void scale_measured(float* values, uint64_t n, float factor);
