#include "hdr/merge_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

struct Kernel_input {
  static constexpr size_t n = 3;
  static constexpr uint64_t pixels = 1000;  // not a multiple of 8 or 16: tails run too
  std::vector<uint8_t> levels;
  std::vector<float> tables;
  std::vector<const uint8_t*> planes;
  std::vector<const float*> pairs;

  Kernel_input() : levels(n * 3 * pixels), tables(n * 3 * k_pair_table_floats) {
    std::mt19937 rng(11);
    for (auto& v : levels) v = uint8_t(rng());
    std::uniform_real_distribution<float> value(0.f, 2.f);
    for (auto& v : tables) v = value(rng);
    // Entries a broken response can produce must come out the same in every version.
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), -1.f, -0.f, FLT_MAX};
    for (size_t i = 0; i < tables.size(); i += 97) tables[i] = odd[(i / 97) % 5];
    for (size_t j = 0; j < 3 * n; ++j) {
      planes.push_back(levels.data() + j * pixels);
      pairs.push_back(tables.data() + j * k_pair_table_floats);
    }
  }

  std::vector<float> merge(uint64_t first, uint64_t count,
                           const Floor_irradiance* floor = nullptr) const {
    std::vector<float> out(3 * pixels, -7.f);
    float* const o[3] = {out.data(), out.data() + pixels, out.data() + 2 * pixels};
    merge_pixels(planes.data(), pairs.data(), n, first, count, o, floor);
    return out;
  }
};

// The input with channels clipped (level 250 or more) in the shortest exposure or black
// (5 or less) in the longest, among them lone pixels and runs that fill whole vector
// groups, pixels at the rule's edges, channels whose every sample carries no weight, and
// stand-in tables that tell the shortest and longest exposure apart and include values to
// be limited.
struct Floor_input : Kernel_input {
  std::vector<float> rad;    // [exposure][channel][level]
  std::vector<float> black;  // [exposure][channel][level]
  std::vector<const float*> black_tables;
  Floor_irradiance floor;
  std::vector<uint64_t> unweighted;  // pixels whose green samples all carry no weight

  Floor_input() : rad(n * 3 * 256), black(n * 3 * 256) {
    for (uint64_t p : {5ull, 17ull, 18ull, 31ull, 700ull})
      for (size_t m = 0; m < n; ++m)
        for (size_t c = 0; c < 3; ++c)
          levels[(3 * m + c) * pixels + p] = uint8_t(c == 2 && m == 1 ? 254 : 255);
    for (uint64_t p = 64; p < 96; ++p)
      for (size_t m = 0; m < n; ++m)
        for (size_t c = 0; c < 3; ++c) levels[(3 * m + c) * pixels + p] = 255;
    for (uint64_t p : {9ull, 40ull, 41ull, 511ull})
      for (size_t m = 0; m < n; ++m)
        for (int c = 0; c < 3; ++c) levels[(3 * m + c) * pixels + p] = c == 0 ? uint8_t(m) : 0;
    for (uint64_t p = 128; p < 144; ++p)
      for (size_t m = 0; m < n; ++m)
        for (int c = 0; c < 3; ++c) levels[(3 * m + c) * pixels + p] = 0;
    // Two whole groups of 16 (of 8 each) clipped in red alone, in every exposure, green
    // and blue mid-level: only red takes the shortest exposure, green and blue their mean.
    for (uint64_t p = 256; p < 288; ++p)
      for (size_t m = 0; m < n; ++m) {
        levels[(3 * m + 0) * pixels + p] = 255;
        levels[(3 * m + 1) * pixels + p] = uint8_t(60 + 20 * m + p % 32);
        levels[(3 * m + 2) * pixels + p] = uint8_t(140 - 30 * m + p % 16);
      }
    // Pixel 700 is clipped only in the longer exposures: the weighted mean.
    levels[(3 * 0 + 1) * pixels + 700] = 100;
    // The rule's edges: levels (r, g, b) per exposure, each pixel in a different lane of
    // its vector group. Only the shortest exposure decides a clipped channel, only the
    // longest a black one, each channel for itself or all by the luminance; clipped in the
    // shortest wins over black in the longest.
    const struct {
      uint64_t p;
      uint8_t rgb[n][3];
    } edges[] = {
        {200, {{250, 250, 250}, {250, 250, 250}, {250, 250, 250}}},
        {201, {{249, 249, 249}, {249, 249, 249}, {249, 249, 249}}},
        {202, {{255, 255, 255}, {255, 255, 255}, {249, 249, 249}}},
        {203, {{249, 249, 249}, {255, 255, 255}, {255, 255, 255}}},
        {204, {{100, 100, 100}, {100, 100, 100}, {255, 255, 255}}},
        {205, {{254, 254, 254}, {254, 254, 254}, {254, 254, 254}}},
        {206, {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}},
        {207, {{6, 6, 6}, {6, 6, 6}, {6, 6, 6}}},
        {208, {{6, 6, 6}, {5, 5, 5}, {5, 5, 5}}},
        {209, {{5, 5, 5}, {5, 5, 5}, {6, 6, 6}}},
        {210, {{100, 100, 100}, {100, 100, 100}, {0, 0, 0}}},
        {211, {{0, 0, 0}, {100, 100, 100}, {100, 100, 100}}},
        {213, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {214, {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}}},
        {219, {{250, 250, 250}, {100, 100, 100}, {100, 100, 100}}},
        {220, {{100, 100, 100}, {255, 255, 255}, {100, 100, 100}}},
        {221, {{100, 100, 100}, {5, 5, 5}, {100, 100, 100}}},
        // Red clipped at luminance level 127: only red takes the shortest exposure.
        {222, {{255, 85, 85}, {255, 120, 120}, {255, 200, 200}}},
        // Blue black in the longest under a bright luminance.
        {223, {{200, 180, 1}, {230, 220, 3}, {240, 240, 4}}},
        // Clipped in the shortest and black in the longest, in one channel and in all.
        {224, {{255, 100, 100}, {100, 100, 100}, {0, 100, 100}}},
        {225, {{255, 255, 255}, {100, 100, 100}, {0, 0, 0}}},
        {226, {{120, 250, 100}, {120, 249, 5}, {120, 6, 5}}},
        // Luminance level 250 with blue at 236 in the shortest: every channel takes it.
        {227, {{255, 250, 236}, {255, 255, 255}, {245, 245, 245}}},
        {228, {{255, 249, 236}, {255, 255, 255}, {245, 245, 245}}},
        // Luminance level 5 in the longest with red at 20: every channel takes it.
        {229, {{2, 2, 2}, {10, 3, 3}, {20, 1, 1}}},
    };
    for (const auto& e : edges)
      for (size_t m = 0; m < n; ++m)
        for (int c = 0; c < 3; ++c) levels[(3 * m + c) * pixels + e.p] = e.rgb[m][c];
    // Green samples carrying no weight in every exposure, in lone lanes and a whole group;
    // pixel 239 only in two of them.
    for (uint64_t p :
         {230ull, 237ull, 239ull, 240ull, 241ull, 242ull, 243ull, 244ull, 245ull, 246ull, 247ull,
          248ull, 249ull, 250ull, 251ull, 252ull, 253ull, 254ull, 255ull})
      unweighted.push_back(p);
    for (uint64_t p : unweighted)
      for (size_t m = 0; m < n; ++m) {
        const int grey = int(m) + (p == 239 ? 70 : 60);  // a table entry of its own
        uint8_t* z = &levels[3 * m * pixels + p];
        z[0] = z[pixels] = z[2 * pixels] = uint8_t(grey);
        if (p == 239 && m == 1) continue;
        float* pair = tables.data() + (3 * m + 1) * k_pair_table_floats + 2 * (grey * 256 + grey);
        pair[0] = pair[1] = k_no_weight;
      }
    unweighted.erase(std::find(unweighted.begin(), unweighted.end(), 239ull));
    for (size_t i = 0; i < rad.size(); ++i) rad[i] = float(i % 509) * 0.25f + 1.f;
    rad[(0 * 3 + 1) * 256 + 255] = std::numeric_limits<float>::infinity();
    rad[(2 * 3 + 0) * 256 + 2] = std::numeric_limits<float>::quiet_NaN();
    floor.shortest = 0;
    floor.longest = 2;
    for (int c = 0; c < 3; ++c) {
      floor.shortest_rad[c] = rad.data() + (floor.shortest * 3 + c) * 256;
      floor.longest_rad[c] = rad.data() + (floor.longest * 3 + c) * 256;
    }
    // Black channels sum their exposures' entries: values whose sum rounds differently in
    // another order, an infinity and a NaN among them.
    for (size_t i = 0; i < black.size(); ++i)
      black[i] = float(i % 251) * (i / 256 % 2 ? 1e-7f : 0.37f) + 0.001f;
    black[(1 * 3 + 0) * 256 + 1] = std::numeric_limits<float>::infinity();     // pixel 9's red
    black[(0 * 3 + 2) * 256 + 100] = std::numeric_limits<float>::quiet_NaN();  // 210's blue
    for (size_t j = 0; j < 3 * n; ++j) black_tables.push_back(black.data() + j * 256);
    floor.black_rad = black_tables.data();
    floor.black_weight = 2.75f;
  }
  uint8_t level(size_t m, int c, uint64_t p) const { return levels[(3 * m + c) * pixels + p]; }
  // 0 the weighted mean, 1 the shortest exposure's estimate, 2 the mean of every
  // exposure's, 3 the longest's.
  int luminance(size_t m, uint64_t p) const {
    return int(0.7152f * float(level(m, 1, p)) + 0.2126f * float(level(m, 0, p)) +
               0.0722f * float(level(m, 2, p)) + 0.5f);
  }
  int kind(uint64_t p, int c) const {
    if (level(floor.shortest, c, p) >= 250 || luminance(floor.shortest, p) >= 250) return 1;
    if (level(floor.longest, c, p) <= 5 || luminance(floor.longest, p) <= 5) return 2;
    if (c == 1 && std::find(unweighted.begin(), unweighted.end(), p) != unweighted.end()) return 3;
    return 0;
  }
  // What a channel of kind 2 takes: the black entries summed in exposure order from 0.
  float black_mean(uint64_t p, int c) const {
    float sum = 0.f;
    for (size_t m = 0; m < n; ++m) sum += black[(m * 3 + size_t(c)) * 256 + level(m, c, p)];
    return sum / floor.black_weight;
  }
};

class MergeKernels : public ::testing::TestWithParam<std::string> {
 protected:
  void TearDown() override { use_merge_kernel(m_default.c_str()); }
  std::string m_default = merge_kernel_name();
};

TEST_P(MergeKernels, GiveTheScalarBits) {
  const Kernel_input input;
  ASSERT_TRUE(use_merge_kernel("scalar"));
  const std::vector<float> expected = input.merge(3, 990);
  if (!use_merge_kernel(GetParam().c_str())) GTEST_SKIP() << GetParam() << " not available";
  const std::vector<float> actual = input.merge(3, 990);
  ASSERT_EQ(0, std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(float)));
  for (size_t i = 0; i < actual.size(); ++i) {
    const uint64_t p = i % Kernel_input::pixels;
    if (p < 3 || p >= 993) {
      ASSERT_EQ(actual[i], -7.f) << i;  // outside the run nothing is written
    } else {
      ASSERT_TRUE(actual[i] >= 0.f && actual[i] <= FLT_MAX) << i << " " << actual[i];
      ASSERT_FALSE(std::signbit(actual[i])) << i;
    }
  }
}

TEST_P(MergeKernels, SumPairsInExposureOrder) {
  if (!use_merge_kernel(GetParam().c_str())) GTEST_SKIP() << GetParam() << " not available";
  // Every level 128 (luminance 128), pairs (1, 2) in exposure 0 and (3, 12) later:
  // (2 + 12 + 12) / (1 + 3 + 3) per pixel.
  const size_t n = 3;
  const uint64_t pixels = 37;
  std::vector<uint8_t> levels(n * 3 * pixels, 128);
  std::vector<float> tables(n * 3 * k_pair_table_floats, 0.f);
  std::vector<const uint8_t*> planes;
  std::vector<const float*> pairs;
  for (size_t j = 0; j < 3 * n; ++j) {
    float* t = tables.data() + j * k_pair_table_floats;
    t[2 * (128 * 256 + 128)] = j < 3 ? 1.f : 3.f;
    t[2 * (128 * 256 + 128) + 1] = j < 3 ? 2.f : 12.f;
    planes.push_back(levels.data() + j * pixels);
    pairs.push_back(t);
  }
  std::vector<float> out(3 * pixels);
  float* const o[3] = {out.data(), out.data() + pixels, out.data() + 2 * pixels};
  merge_pixels(planes.data(), pairs.data(), n, 0, pixels, o);
  for (float v : out) ASSERT_EQ(v, 26.f / (7.f + 1e-12f));
}

TEST_P(MergeKernels, ClippedInTheShortestTakesItBlackInTheLongestTheMeanOfAll) {
  const Floor_input input;
  ASSERT_TRUE(use_merge_kernel("scalar"));
  const std::vector<float> mean = input.merge(0, Kernel_input::pixels);
  if (!use_merge_kernel(GetParam().c_str())) GTEST_SKIP() << GetParam() << " not available";
  const std::vector<float> out = input.merge(0, Kernel_input::pixels, &input.floor);
  const uint64_t pixels = Kernel_input::pixels;
  int kinds[4] = {};
  for (uint64_t p = 0; p < pixels; ++p)
    for (int c = 0; c < 3; ++c) {
      const float v = out[c * pixels + p];
      const int kind = input.kind(p, c);
      ++kinds[kind];
      if (kind == 0) {
        ASSERT_EQ(0, std::memcmp(&v, &mean[c * pixels + p], sizeof v)) << p << " " << c;
        continue;
      }
      const size_t m = kind == 1 ? input.floor.shortest : input.floor.longest;
      const float* table = kind == 1 ? input.floor.shortest_rad[c] : input.floor.longest_rad[c];
      const float t = kind == 2 ? input.black_mean(p, c) : table[input.level(m, c, p)];
      const float expected = t > 0.f ? std::min(t, FLT_MAX) : 0.f;  // NaN as 0
      ASSERT_EQ(v, expected) << p << " " << c << " kind " << kind;
    }
  EXPECT_GT(kinds[1], 100);
  EXPECT_GT(kinds[2], 100);
  EXPECT_GT(kinds[3], 10);
  EXPECT_EQ(out[9], FLT_MAX);
  EXPECT_EQ(out[2 * pixels + 210], 0.f);
  // The pixels merged by their mean in some channel and floored in another.
  for (uint64_t p : {222ull, 223ull, 224ull, 226ull, 228ull, 256ull, 287ull})
    EXPECT_NE(input.kind(p, 0) == 0, input.kind(p, 1) == 0 && input.kind(p, 2) == 0) << p;
  for (uint64_t p : {227ull, 229ull})
    EXPECT_TRUE(input.kind(p, 0) != 0 && input.kind(p, 1) != 0 && input.kind(p, 2) != 0) << p;
}

INSTANTIATE_TEST_SUITE_P(Versions, MergeKernels, ::testing::Values("scalar", "avx2", "avx512"));

}  // namespace
