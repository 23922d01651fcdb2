// The whole-plane passes over measured values against a plain loop, value by value, over
// every length of tail and every kind of value that is not measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/measured_values.h"

namespace {

const float k_nan = std::numeric_limits<float>::quiet_NaN();
const float k_inf = std::numeric_limits<float>::infinity();

// Ordinary values over many decades, zeros, negatives, and now and then a value that is
// not measured.
std::vector<float> values(uint32_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> exponent(-20.f, 20.f);
  const float odd[] = {k_nan, k_inf, -k_inf, FLT_MAX, -FLT_MAX, 0.f, -0.f, FLT_MIN, 3e38f};
  std::vector<float> v(n);
  for (float& x : v) {
    x = std::pow(10.f, exponent(rng)) * (rng() % 5 ? 1.f : -1.f);
    if (rng() % 7 == 0) x = odd[rng() % 9];
  }
  return v;
}

bool same_bits(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class Measured_values : public ::testing::TestWithParam<uint32_t> {};

TEST_P(Measured_values, LuminanceIsTheWeightedSumInDoubleOrNaN) {
  const uint32_t n = GetParam();
  const std::vector<float> r = values(n, 1), g = values(n, 2), b = values(n, 3);
  std::vector<float> out(n + 1, 123.f);
  measured_luminance(r.data(), g.data(), b.data(), n, out.data());
  for (uint32_t i = 0; i < n; ++i) {
    const bool measured =
        is_measured_value(r[i]) && is_measured_value(g[i]) && is_measured_value(b[i]);
    const float want = measured ? float(0.2125 * r[i] + 0.7154 * g[i] + 0.0721 * b[i]) : k_nan;
    ASSERT_TRUE(same_bits(out[i], want)) << i << ": " << out[i] << " against " << want;
  }
  EXPECT_EQ(out[n], 123.f);  // nothing written past the end
}

TEST_P(Measured_values, ExtentLeavesOutWhatIsNotMeasured) {
  const uint32_t n = GetParam();
  const std::vector<float> v = values(n, 4);
  float max = -1.f, min_positive = -1.f;
  measured_extent(v.data(), n, max, min_positive);
  float want_max = 0.f, want_min = FLT_MAX;
  for (float x : v) {
    if (!(std::fabs(x) < FLT_MAX)) continue;
    want_max = std::max(want_max, x);
    if (x > 0.f) want_min = std::min(want_min, x);
  }
  EXPECT_EQ(max, want_max);
  EXPECT_EQ(min_positive, want_min);
}

TEST_P(Measured_values, ScalingMultipliesMeasuredValuesAndMakesTheLargestFloatInfinite) {
  const uint32_t n = GetParam();
  const std::vector<float> before = values(n, 5);
  std::vector<float> v = before;
  scale_measured(v.data(), n, 0.5f);
  for (uint32_t i = 0; i < n; ++i) {
    const float x = before[i];
    float want = x * 0.5f;
    if (std::isnan(x)) want = k_nan;
    if (x >= FLT_MAX) want = k_inf;
    if (x <= -FLT_MAX) want = -k_inf;
    ASSERT_TRUE(same_bits(v[i], want)) << i << ": " << x << " became " << v[i];
  }
}

// Every tail length after the four-wide steps, and longer runs.
INSTANTIATE_TEST_SUITE_P(Lengths, Measured_values,
                         ::testing::Values(0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 1001u, 40000u));

}  // namespace
