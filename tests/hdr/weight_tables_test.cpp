#include "hdr/weight_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

TEST(TaperTable, Values) {
  const Taper_table t = make_taper_table();
  for (int z = 0; z <= 200; ++z) EXPECT_EQ(t[z], 1.f) << z;
  EXPECT_NEAR(t[225], 0.5f, 1e-6);
  EXPECT_NEAR(t[210], 0.896f, 1e-6);  // u = 0.2: 1 - 0.12 + 0.016
  EXPECT_NEAR(t[249], 0.001184f, 1e-6);
  for (int z = 250; z < 256; ++z) EXPECT_EQ(t[z], 0.f) << z;
  for (int z = 1; z < 256; ++z) EXPECT_LE(t[z], t[z - 1]) << z;
}

class WeightTablesTest : public ::testing::TestWithParam<int> {};

TEST_P(WeightTablesTest, HatOverLuminanceAndPositiveFloor) {
  auto state = std::make_unique<Response_state>();
  int choice = GetParam();
  Message_questions questions;  // sRGB and linear ask nothing
  ASSERT_EQ(select_response(*state, choice, {}, {}, nullptr, questions), 0);
  Weight_tables tables;
  build_weight_tables(state->active, tables);
  for (int c = 0; c < 3; ++c) {
    for (int z = 0; z < 256; ++z) {
      const float* w = tables.row(c, z);
      // The hat is exactly 0 at the ends: only the floor is left.
      EXPECT_EQ(w[0], k_weight_floor) << z;
      EXPECT_EQ(w[255], k_weight_floor) << z;
      const double p = double(state->active.f_pri[c][z]) * state->active.f_inv[c][z];
      // At mid-grey the hat is 1 to within 1e-28.
      EXPECT_NEAR(w[127], p + 1e-6, 3e-7 * (p + 1e-6)) << z;
      for (int l = 1; l < 255; ++l) {
        EXPECT_GE(w[l], k_weight_floor);
        EXPECT_NEAR(w[l], w[255 - l], 1e-6 * w[l]) << z << " " << l;
        const double h = std::pow(l / 127.5 - 1, 12);
        EXPECT_NEAR(w[l], p * (1 - h) + 1e-6, 1e-6 * (p + 1e-6)) << z << " " << l;
      }
    }
    // Level 0 has no irradiance, so only the floor weighs it.
    for (int l = 0; l < 256; ++l) EXPECT_EQ(tables.row(c, 0)[l], k_weight_floor);
  }
}

// Up to 199 and from 250 a level's weights keep the time factor whole. Between, a sample
// consistent with one at 199 of a shorter exposure gets back no more than that sample's
// weight gain, and the taper fades it: at 240 under x^2.2 (240 / 199)^-4.4 * 0.104. A
// response that falls or holds 0 there leaves the taper alone.
TEST_P(WeightTablesTest, NearClipFactorGivesBackTheTimeFactorsGainAndFades) {
  auto state = std::make_unique<Response_state>();
  int choice = GetParam();
  Message_questions questions;
  ASSERT_EQ(select_response(*state, choice, {}, {}, nullptr, questions), 0);
  Weight_tables tables;
  build_weight_tables(state->active, tables);
  const Taper_table taper = make_taper_table();
  for (int c = 0; c < 3; ++c) {
    const float* f_inv = state->active.f_inv[c];
    for (int z = 0; z < 256; ++z) {
      const double expected =
          z < 200 || z >= 250 ? 1.0 : std::pow(double(f_inv[199]) / f_inv[z], 2) * taper[z];
      EXPECT_NEAR(tables.near_clip[c][z], expected, 1e-6 * expected) << c << " " << z;
    }
    for (int z = 201; z < 250; ++z) EXPECT_LT(tables.near_clip[c][z], tables.near_clip[c][z - 1]);
  }
  if (GetParam() == k_response_srgb) {
    EXPECT_NEAR(tables.near_clip[1][240], std::pow(240.0 / 199, -4.4) * taper[240], 0.02);
  }

  Active_response odd = state->active;
  Response_table falling{};
  for (int z = 0; z < 256; ++z) falling[size_t(z)] = z < 220 ? float(z) : 0.f;
  for (auto& f : odd.f_inv) f = falling.data();
  build_weight_tables(odd, tables);
  for (int z = 220; z < 250; ++z) EXPECT_EQ(tables.near_clip[0][z], taper[z]) << z;

  // Nearly 0 at 199: the square would vanish in float and leave a counted sample without
  // weight; the factor stops at its floor.
  Response_table steep{};
  for (int z = 0; z < 256; ++z) steep[size_t(z)] = z < 200 ? 1e-24f : 0.5f;
  for (auto& f : odd.f_inv) f = steep.data();
  build_weight_tables(odd, tables);
  for (int z = 200; z < 250; ++z) EXPECT_EQ(tables.near_clip[0][z], k_near_clip_floor) << z;
}

INSTANTIATE_TEST_SUITE_P(Responses, WeightTablesTest,
                         ::testing::Values(k_response_srgb, k_response_linear));

// An estimate f_inv(z) / t carries noise in proportion to 1 / t: each exposure's weights
// grow as t^2, relative to the geometric mean of the shortest and longest time (so the
// factors of those two multiply to 1), in any order of the times; brackets beyond 100
// stops keep finite, positive factors.
TEST(ExposureWeightFactors, GrowAsTheSquareOfTheTime) {
  const std::vector<std::vector<float>> cases = {
      {1.f, 4.f, 16.f},
      {1.f / 8000, 1.f / 500, 1.f / 30, 0.5f, 30.f},
      {16.f, 0.25f, 4.f, 1.f, 64.f, 1024.f, 4096.f},
      {2.f, 2.f},
  };
  for (const auto& times : cases) {
    SCOPED_TRACE(::testing::PrintToString(times));
    const std::vector<float> f = exposure_weight_factors(times);
    ASSERT_EQ(f.size(), times.size());
    const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
    const double reference = std::sqrt(double(*lo) * double(*hi));
    for (size_t m = 0; m < times.size(); ++m) {
      const double expected = std::pow(times[m] / reference, 2.0);
      EXPECT_NEAR(f[m], expected, 1e-6 * expected) << m;
    }
    EXPECT_NEAR(double(f[size_t(lo - times.begin())]) * f[size_t(hi - times.begin())], 1.0, 1e-6);
  }
  for (const auto& times : {std::vector<float>{1e-30f, 1.f, 3e30f}, std::vector<float>{1e-44f}}) {
    for (float v : exposure_weight_factors(times)) {
      EXPECT_TRUE(std::isfinite(v) && v > 0.f) << v;
    }
  }
  EXPECT_TRUE(exposure_weight_factors({}).empty());
}

}  // namespace
