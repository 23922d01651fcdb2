// The merge against a scene of known radiance, rendered into 8-bit exposures through the
// very response the merge is told to assume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "hdr/hdr_assembly.h"
#include "hdr/merge_kernel.h"
#include "tests/support/exposure_series.h"

namespace {

constexpr uint32_t k_width = 512, k_height = 48;
constexpr int k_stops = 16;

// A left-to-right ramp over 16 stops with a wave across it, slightly coloured.
std::vector<float> scene() {
  const float tint[3] = {1.f, 0.85f, 0.7f};
  std::vector<float> radiance(k_width * k_height * 3);
  for (uint32_t y = 0; y < k_height; ++y)
    for (uint32_t x = 0; x < k_width; ++x) {
      const double stops =
          -k_stops + k_stops * (x + 0.5) / k_width + 0.25 * std::sin(0.7 * y + 0.05 * x);
      for (int c = 0; c < 3; ++c)
        radiance[(c * k_height + y) * k_width + x] = float(std::exp2(stops) * tint[c]);
    }
  return radiance;
}

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

class MergeAccuracy : public ::testing::TestWithParam<int> {};

TEST_P(MergeAccuracy, MatchesTheSceneWithinTwoPercent) {
  auto state = std::make_unique<Assembly_state>();
  Assembly_settings settings;
  settings.response_choice = GetParam();
  int choice = GetParam();
  Message_questions questions;  // sRGB and linear ask nothing
  ASSERT_EQ(select_response(state->response, choice, {}, {}, nullptr, questions), 0);
  const float* f_inv = state->response.active.f_inv[0];

  const std::vector<float> truth = scene();
  Exposure_series series;
  render_exposures(series, truth, k_width, k_height, {1, 4, 16, 64, 256}, f_inv);
  Hdr_image result(k_width, k_height, 1, 3, 0.f);
  Silent_progress progress;
  ASSERT_EQ(build_hdr(*state, result, series.planes, series.times, settings, progress, questions),
            0);

  // Values well exposed (level 32 to 224) in at least one shot.
  std::vector<size_t> counted;
  for (size_t i = 0; i < truth.size(); ++i) {
    for (const auto& e : series.pixels)
      if (e[i] >= 32 && e[i] <= 224) {
        counted.push_back(i);
        break;
      }
  }
  ASSERT_GT(counted.size(), truth.size() * 6 / 10);
  std::vector<double> ratios;
  for (size_t i : counted) ratios.push_back(double(result[i]) / truth[i]);
  const double scale = median(ratios);
  std::vector<double> errors;
  for (double r : ratios) errors.push_back(std::abs(r / scale - 1));
  EXPECT_LT(median(errors), 0.02) << "scale " << scale;
  // The irradiance unit is the inverse response per relative exposure: the scale is 1.
  EXPECT_NEAR(scale, 1.0, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Responses, MergeAccuracy,
                         ::testing::Values(k_response_srgb, k_response_linear),
                         [](const auto& info) {
                           return std::string(info.param == k_response_srgb ? "srgb" : "linear");
                         });

// --- Noisy brackets, dark areas ---------------------------------------------------------

// A bracket as a digital camera gives it: frames 2 EV apart centred on relative exposure
// 16, Gaussian read noise of `noise` linear levels (of 255), the x^2.2 curve and rounding
// to 8 bits, above a black level the encoding lifts the darkest level to.
struct Noisy_case {
  int frames;
  float noise;
  int black;
  double dark_bound;  // stops: the median |log2 error| of the darkest tenth stays below
};

void render_noisy(Exposure_series& series, const std::vector<float>& radiance, uint32_t w,
                  uint32_t h, const Noisy_case& nc) {
  std::vector<float> times;
  std::vector<std::vector<uint8_t>> levels;
  for (int m = 0; m < nc.frames; ++m) {
    times.push_back(16.f * std::exp2(2.f * float(m - nc.frames / 2)));
    std::mt19937 rng(uint32_t(31 + m));
    std::normal_distribution<float> normal(0.f, 1.f);
    levels.emplace_back(radiance.size());
    for (size_t i = 0; i < radiance.size(); ++i) {
      const float linear = 255.f * radiance[i] * times[size_t(m)] + nc.noise * normal(rng);
      const float x = std::clamp(linear / 255.f, 0.f, 1.f);
      levels.back()[i] =
          uint8_t(std::lround(float(nc.black) + (255.f - float(nc.black)) * std::pow(x, 1 / 2.2f)));
    }
  }
  make_series(series, w, h, levels, times);
}

// The merge an inverse-variance weighting gives: f_inv(z) / t carries the read noise
// divided by t, so each unclipped sample counts with t^2; a channel clipped in every
// exposure takes the shortest's estimate.
std::vector<double> inverse_variance_merge(const Exposure_series& series, const float* f_inv) {
  const size_t values = series.pixels[0].size();
  std::vector<double> out(values);
  for (size_t i = 0; i < values; ++i) {
    double sum = 0, wsum = 0;
    for (size_t m = 0; m < series.times.size(); ++m) {
      const int z = series.pixels[m][i];
      if (z >= 250) continue;
      const double t = series.times[m];
      sum += t * t * f_inv[z] / t;
      wsum += t * t;
    }
    out[i] = wsum > 0 ? sum / wsum : f_inv[series.pixels[0][i]] / series.times[0];
  }
  return out;
}

double median_log2_error(const std::vector<size_t>& values, const std::vector<float>& truth,
                         const std::function<double(size_t)>& merged) {
  std::vector<double> errors;
  for (size_t i : values) {
    const double v = merged(i);
    errors.push_back(v > 0 ? std::abs(std::log2(v / truth[i])) : 30.0);
  }
  return median(errors);
}

class NoisyDarkAreas : public ::testing::TestWithParam<Noisy_case> {};

// The darkest tenth of a scene over 11 stops, merged through build_hdr from noisy brackets:
// its median error stays within 1.25 times that of the inverse-variance merge and below
// the row's bound (with the time-blind weights a short frame's noise, or its black level,
// divided by its short time brightened it by up to a few stops). No value comes out
// exactly 0 where some frame read above 0, and every version of the kernel gives the
// same bits.
TEST_P(NoisyDarkAreas, StayWithinTheInverseVarianceMergesError) {
  const Noisy_case& nc = GetParam();
  constexpr uint32_t w = 160, h = 48;
  std::vector<float> truth(size_t(w) * h * 3);
  const float tint[3] = {1.f, 0.8f, 0.55f};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const double stops = -11.5 + 11.0 * (x + 0.5) / w + 0.4 * std::sin(0.9 * y + 0.3 * x);
      for (int c = 0; c < 3; ++c)
        truth[(size_t(c) * h + y) * w + x] = float(std::exp2(stops) * tint[c]);
    }
  auto state = std::make_unique<Assembly_state>();
  Assembly_settings settings;  // sRGB: x^2.2
  Message_questions questions;
  Silent_progress progress;
  Exposure_series series;
  render_noisy(series, truth, w, h, nc);

  // The darkest tenth of the pixels by true luminance, every channel of them.
  const size_t plane = size_t(w) * h;
  std::vector<std::pair<float, size_t>> by_luminance;
  for (size_t p = 0; p < plane; ++p)
    by_luminance.push_back(
        {0.2126f * truth[p] + 0.7152f * truth[plane + p] + 0.0722f * truth[2 * plane + p], p});
  std::sort(by_luminance.begin(), by_luminance.end());
  std::vector<size_t> dark;
  for (size_t k = 0; k < plane / 10; ++k)
    for (size_t c = 0; c < 3; ++c) dark.push_back(c * plane + by_luminance[k].second);

  const std::string original = merge_kernel_name();
  Hdr_image reference_bits;
  for (const char* kernel : {"scalar", "avx2", "avx512"}) {
    if (!use_merge_kernel(kernel)) continue;
    SCOPED_TRACE(kernel);
    Hdr_image result(w, h, 1, 3, 0.f);
    std::vector<Exposure_planes> planes = series.planes;
    ASSERT_EQ(build_hdr(*state, result, planes, series.times, settings, progress, questions), 0);
    if (reference_bits.size() == 0) {
      reference_bits = result;
    } else {
      ASSERT_EQ(0,
                std::memcmp(result.data(), reference_bits.data(), result.size() * sizeof(float)));
      continue;
    }
    const std::vector<double> ideal =
        inverse_variance_merge(series, state->response.active.f_inv[0]);
    const double ours = median_log2_error(dark, truth, [&](size_t i) { return result[i]; });
    const double theirs = median_log2_error(dark, truth, [&](size_t i) { return ideal[i]; });
    EXPECT_LT(ours, nc.dark_bound);
    EXPECT_LE(ours, 1.25 * theirs) << "inverse-variance merge: " << theirs;
    size_t lit_zeros = 0;
    for (size_t i = 0; i < result.size(); ++i) {
      if (result[i] != 0.f) continue;
      for (const auto& frame : series.pixels) lit_zeros += frame[i] > 0;
    }
    EXPECT_EQ(lit_zeros, 0u);
  }
  use_merge_kernel(original.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Brackets, NoisyDarkAreas,
    ::testing::Values(
        Noisy_case{3, 0.f, 0, 0.025}, Noisy_case{3, 1.f, 0, 0.2}, Noisy_case{3, 3.f, 0, 0.55},
        Noisy_case{5, 0.f, 0, 0.012}, Noisy_case{5, 1.f, 0, 0.05}, Noisy_case{5, 3.f, 0, 0.15},
        Noisy_case{7, 0.f, 0, 0.006}, Noisy_case{7, 1.f, 0, 0.013}, Noisy_case{7, 3.f, 0, 0.035},
        Noisy_case{3, 0.f, 8, 0.5}, Noisy_case{3, 1.f, 8, 0.5}, Noisy_case{3, 3.f, 8, 0.7},
        Noisy_case{5, 0.f, 8, 0.23}, Noisy_case{5, 1.f, 8, 0.23}, Noisy_case{5, 3.f, 8, 0.24},
        Noisy_case{7, 0.f, 8, 0.07}, Noisy_case{7, 1.f, 8, 0.07}, Noisy_case{7, 3.f, 8, 0.065}),
    [](const auto& info) {
      return std::to_string(info.param.frames) + "_frames_noise_" +
             std::to_string(int(info.param.noise)) + "_black_" + std::to_string(info.param.black);
    });

}  // namespace
