// The inner loop of the merge over a run of pixels, with AVX2 and AVX-512 versions chosen
// once for the processor. All versions do the same single-precision operations in the
// same order, so they give the same bits.
#pragma once
#include <cstddef>
#include <cstdint>

/// Entries of a pair table: for each channel level z and luminance level L, at
/// 2 * (z * 256 + L), the weight W and the weighted irradiance W * Rad of one exposure.
constexpr uint64_t k_pair_table_floats = 2 * 256 * 256;

/// Levels (of a channel, or of the luminance) from which a sample counts as clipped: a
/// level this close to white is a lower bound of the irradiance (JPEG noise and rounding
/// leave a saturated area a few levels under 255), one this close to black an upper bound.
constexpr int k_clipped_level = 250;
constexpr int k_black_level = 5;

/// The exposures that decide a pixel's channel where its levels are no measurement.
/// Where the shortest exposure is clipped in a channel, every longer one is clipped there
/// too and only a lower bound is known: the shortest attests the largest, and a longer
/// exposure left under white by JPEG ringing, divided by its longer time, would pull a
/// highlight far darker than the unclipped pixels around it. Tables [c][z] hold
/// f_inv_c(z) / t of that exposure. Black in the longest only bounds the irradiance from
/// above, and there W, which falls to its floor towards black, says nothing of how exact
/// each estimate is: such a channel takes the mean of every exposure's estimate weighted
/// by its weight factor alone (an inverse variance), 0 only where every exposure reads 0.
struct Floor_irradiance {
  size_t shortest = 0;  // exposure whose levels are taken where it is clipped
  size_t longest = 0;   // exposure whose levels are taken where no sample carried weight
  const float* shortest_rad[3] = {};
  const float* longest_rad[3] = {};
  /// black_rad[3m + c][z]: exposure m's weight factor times f_inv_c(z) / t[m].
  const float* const* black_rad = nullptr;
  /// The sum of the n weight factors, in exposure order.
  float black_weight = 0.f;
};

/// A pair-table entry (both floats) of a sample that carries no weight: clipped in an
/// exposure other than the shortest, black in one other than the longest. The sums start
/// at -0 as well, so a channel whose every sample carries none keeps a weight sum of
/// exactly -0, and any other sum is the same bits as from +0.
constexpr float k_no_weight = -0.f;

/// For each pixel p of [first, first + count) and channel c: with L the luminance level of
/// exposure m at p and z its level in channel c, sums the pairs of table pairs[3m + c] at
/// (z, L) over m = 0..n-1 in that order, then out[c][p] = sum / (weight sum + 1e-12), NaN
/// and negative values made 0 and values beyond the largest float made the largest float.
/// planes[3m + c] is channel c of exposure m. With floor, a channel at level 250 or more
/// in the shortest exposure, or of a pixel at luminance level 250 or more there, takes
/// instead shortest_rad[c][its level]; else one at 5 or less in the longest (or of a pixel
/// at luminance level 5 or less there) the sum of black_rad[3m + c][its level in m] over
/// m = 0..n-1 in that order, from 0, divided by black_weight; else one whose every sample
/// carried no weight (k_no_weight) longest_rad[c][its level]; limited in the same way.
void merge_pixels(const uint8_t* const* planes, const float* const* pairs, size_t n, uint64_t first,
                  uint64_t count, float* const out[3], const Floor_irradiance* floor = nullptr);

/// Which version merge_pixels runs: "avx512", "avx2" or "scalar".
const char* merge_kernel_name();

/// Makes merge_pixels run the named version from now on (tests compare them); false, and
/// no change, when this processor lacks it.
bool use_merge_kernel(const char* name);
