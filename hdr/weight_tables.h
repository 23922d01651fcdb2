// Tables that weight each exposure's estimate in the merge, and the taper that fades
// near-saturated neighbours out of the noise reduction.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "hdr/response_tables.h"

/// Exponent of the hat over the luminance level: near 1 around mid-grey, 0 at 0 and 255.
constexpr int k_hat_exponent = 12;
/// Keeps every weight positive, so a pixel dark or clipped in every exposure still has one.
constexpr float k_weight_floor = 1e-6f;

/// T[z]: 1 up to 199, a smooth cubic fall over 200..249 (1 - 3u^2 + 2u^3 with
/// u = (z - 200)/50), 0 from 250.
using Taper_table = std::array<float, k_response_levels>;
Taper_table make_taper_table();

/// The least near-clip factor: with the weight floor and the least time factor a counted
/// sample's weight stays above 0 in float.
constexpr float k_near_clip_floor = 1e-6f;

/// W_R, W_G, W_B: 256 x 256 floats each, indexed [z * 256 + L] by a channel level z and
/// a luminance level L. Allocated once; refilled by build_weight_tables.
struct Weight_tables {
  Weight_tables();
  std::vector<float> w[3];
  /// near_clip[c][z]: the factor of a level's weights beyond the exposure's time factor.
  /// Past level 199 a sample is less and less a measurement: a JPEG's ringing and blurred
  /// colour leave pixels of a clipped area a little under white, reading far less light
  /// than there is, and the time factor would let such a sample of the longest exposure
  /// outweigh those that measure the pixel well. Over 200..249 the factor gives back what
  /// a consistent sample's level adds to the time factor over 199,
  /// (f_inv_c[199] / f_inv_c[z])^2 (1 where that is not in (0, 1]), and fades the rest by
  /// T[z], never below k_near_clip_floor; elsewhere it is 1 (from 250 a level counts only in the
  /// shortest exposure, where nothing else measures the pixel).
  Response_table near_clip[3] = {};
  const float* row(int c, int z) const { return w[c].data() + z * k_response_levels; }
};

/// W_c[z][L] = f_pri_c[z] f_inv_c[z] (1 - (L/127.5 - 1)^12) + 1e-6: the product of the
/// tables and the hat in single precision, the rest in double, stored as float; and the
/// near-clip factors, in single precision.
void build_weight_tables(const Active_response& response, Weight_tables& tables);

/// The factor of each exposure's weights in the merge: (t[m] / t_ref)^2, t_ref the
/// geometric mean of the shortest and longest time, formed in double, kept within
/// [1e-30, 1e30] and stored as float. An estimate f_inv(z) / t carries the sensor's noise
/// divided by t, so its inverse variance grows as t^2: without the factor a short
/// exposure's noise (or black level) a few levels above 0, divided by its short time,
/// brightens the shadows that a longer exposure measures well. t_ref cancels in the mean;
/// it keeps the factors around 1 (within t_max / t_min either way), so no weight sinks
/// towards the merge's 1e-12 guard or overflows. One factor per time, in their order.
std::vector<float> exposure_weight_factors(const std::vector<float>& times);
