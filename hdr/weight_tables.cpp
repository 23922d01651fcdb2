// The merge's weighting tables and the noise taper.
#include "hdr/weight_tables.h"

#include <algorithm>
#include <cmath>

// Sizes the three tables once to 256 x 256 zeros; build_weight_tables then writes every entry in
// place, so a rebuild allocates nothing.
Weight_tables::Weight_tables() {
  for (auto& t : w) t.assign(size_t(k_response_levels) * k_response_levels, 0.f);
}

void build_weight_tables(const Active_response& response, Weight_tables& tables) {
  std::array<double, k_response_levels> hat;
  // The hat is 0 at levels 0 and 255, where (l / 127.5 - 1)^12 is exactly 1, and near 1 around
  // levels 127 and 128; the power is taken in float and only the subtraction in double.
  for (int l = 0; l < k_response_levels; ++l) {
    const float h = std::pow(float(l) / 127.5f - 1.f, float(k_hat_exponent));
    hat[l] = 1.0 - double(h);
  }
  for (int c = 0; c < 3; ++c) {
    float* w = tables.w[c].data();
    for (int z = 0; z < k_response_levels; ++z) {
      const float p = response.f_pri[c][z] * response.f_inv[c][z];
      for (int l = 0; l < k_response_levels; ++l)
        w[z * k_response_levels + l] = float(double(p) * hat[l] + double(k_weight_floor));
    }
  }
  const Taper_table taper = make_taper_table();
  constexpr int k_knee = 199;
  for (int c = 0; c < 3; ++c)
    for (int z = 0; z < k_response_levels; ++z) {
      float f = 1.f;
      // Only levels 200..249 are faded. At z = 225, u = 0.5 and the taper is 0.5, so with
      // f_inv[199] / f_inv[225] = 0.8 the factor is 0.64 * 0.5 = 0.32; a ratio outside (0, 1], NaN
      // included, counts as 1.
      if (z > k_knee && z < 250) {
        float r = response.f_inv[c][k_knee] / response.f_inv[c][z];
        if (!(r > 0.f && r <= 1.f)) r = 1.f;
        // Kept from 0, so no counted sample's weight vanishes for an odd response.
        f = std::max(r * r * taper[size_t(z)], k_near_clip_floor);
      }
      tables.near_clip[c][size_t(z)] = f;
    }
}

std::vector<float> exposure_weight_factors(const std::vector<float>& times) {
  if (times.empty()) return {};
  const auto [shortest, longest] = std::minmax_element(times.begin(), times.end());
  // Times 0.01, 0.04 and 0.16 give t_ref = 0.1 * 0.4 = 0.04 and factors 0.0625, 1 and 16; an empty
  // list gives no factors.
  const double reference = std::sqrt(double(*shortest)) * std::sqrt(double(*longest));
  // Beyond 100 stops either way the float would overflow or vanish; such brackets only
  // need to stay finite.
  constexpr double k_bound = 1e30;
  std::vector<float> factors;
  for (float t : times) {
    const double r = double(t) / reference;
    factors.push_back(float(std::clamp(r * r, 1.0 / k_bound, k_bound)));
  }
  return factors;
}

Taper_table make_taper_table() {
  Taper_table t;
  for (int z = 0; z < k_response_levels; ++z) {
    if (z < 200) {
      t[z] = 1.f;
    } else if (z < 250) {
      const float u = 1.f - float(250 - z) / 50.f;
      t[z] = (1.f - 3.f * u * u) + 2.f * u * u * u;
    } else {
      t[z] = 0.f;
    }
  }
  return t;
}
