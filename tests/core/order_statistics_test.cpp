// Selected ranks agree with a full sort, NaN first, with repeats, edges and unsorted ranks;
// ranked values found through counts of leading bits agree with a sort of the numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/order_statistics.h"

namespace {

bool nan_first(float a, float b) { return std::isnan(a) ? !std::isnan(b) : a < b; }

class Select_ranks : public ::testing::TestWithParam<int> {};

TEST_P(Select_ranks, AgreeWithAFullSort) {
  std::mt19937 rng(GetParam());
  const uint64_t n = 1 + rng() % 5000;
  std::vector<float> v(n);
  std::uniform_int_distribution<int> level(0, GetParam() % 2 ? 40 : 1000000);
  for (float& x : v) x = float(level(rng)) * 0.5f;
  for (int i = 0; i < GetParam() % 4; ++i) v[rng() % n] = NAN;
  std::vector<float> sorted = v;
  std::sort(sorted.begin(), sorted.end(), nan_first);

  std::vector<uint64_t> ranks = {n - 1, 0, n / 2, n - 1, n + 5};
  for (int i = 0; i < 101; ++i) ranks.push_back(rng() % n);
  select_ranks(v.data(), n, ranks);
  for (uint64_t r : ranks) {
    if (r >= n) continue;
    if (std::isnan(sorted[r]))
      EXPECT_TRUE(std::isnan(v[r])) << r;
    else
      EXPECT_EQ(v[r], sorted[r]) << r;
  }
  // Nothing lost or invented.
  std::sort(v.begin(), v.end(), nan_first);
  for (uint64_t i = 0; i < n; ++i)
    if (!std::isnan(sorted[i])) {
      EXPECT_EQ(v[i], sorted[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Select_ranks, ::testing::Range(1, 13));

TEST(Select_ranks_edges, EmptyAndSingle) {
  select_ranks(nullptr, 0, {0, 3});
  float one = 4.f;
  select_ranks(&one, 1, {0});
  EXPECT_EQ(one, 4.f);
}

}  // namespace

namespace {

// The numbers of v (NaN left out) sorted ascending.
std::vector<float> sorted_numbers(const std::vector<float>& v) {
  std::vector<float> s;
  for (float x : v)
    if (!std::isnan(x)) s.push_back(x);
  std::sort(s.begin(), s.end());
  return s;
}

struct Ranked_case {
  const char* name;
  std::vector<float> (*values)(std::mt19937&);
};

void PrintTo(const Ranked_case& c, std::ostream* os) { *os << c.name; }

class Ranked_values_table : public ::testing::TestWithParam<std::tuple<Ranked_case, int>> {};

// Every rank agrees with a full sort of the numbers, whether the values came in one go or
// a stretch at a time; ranks past the numbers give NaN; the values are untouched.
TEST_P(Ranked_values_table, AgreeWithAFullSortOfTheNumbers) {
  std::mt19937 rng(uint32_t(std::get<1>(GetParam())));
  const std::vector<float> v = std::get<0>(GetParam()).values(rng);
  const std::vector<float> before = v;
  const std::vector<float> sorted = sorted_numbers(v);
  const uint64_t m = sorted.size();

  std::vector<uint64_t> ranks = {0, m / 2, m + 3, m ? m - 1 : 0, 0};
  for (int i = 0; i < 150; ++i) ranks.push_back(m ? rng() % m : 0);

  // Counted and gathered in stretches of different lengths, as a caller working a block at
  // a time may; and in one go.
  Ranked_values stretches;
  for (uint64_t start = 0; start < v.size(); start += 777)
    stretches.count(v.data() + start, std::min<uint64_t>(777, v.size() - start));
  ASSERT_EQ(stretches.count(), m);
  stretches.want(ranks);
  for (uint64_t start = 0; start < v.size(); start += 1000)
    stretches.gather(v.data() + start, std::min<uint64_t>(1000, v.size() - start));
  for (const std::vector<float>& got :
       {stretches.values(), ranked_values(v.data(), v.size(), ranks)}) {
    ASSERT_EQ(got.size(), ranks.size());
    for (size_t i = 0; i < ranks.size(); ++i) {
      if (ranks[i] >= m)
        EXPECT_TRUE(std::isnan(got[i])) << ranks[i];
      else
        EXPECT_EQ(got[i], sorted[ranks[i]]) << "rank " << ranks[i];
    }
  }
  for (size_t i = 0; i < v.size(); ++i)
    ASSERT_EQ(std::memcmp(&v[i], &before[i], sizeof(float)), 0) << i;
}

std::vector<float> wide_spread(std::mt19937& rng) {
  // Positive and negative over many decades, zeros of both signs, infinities, and NaN of
  // several payloads, some with the bits of a value beside an infinity.
  std::vector<float> v(20000);
  std::uniform_real_distribution<float> exponent(-30.f, 30.f);
  for (float& x : v) x = (rng() % 2 ? 1.f : -1.f) * std::pow(10.f, exponent(rng));
  const uint32_t odd_nans[] = {0x7F800001u, 0x7FC00000u, 0xFF800001u, 0xFFC00000u, 0x7F80FFFFu};
  for (int i = 0; i < 50; ++i) {
    uint32_t bits = odd_nans[i % 5];
    std::memcpy(&v[rng() % v.size()], &bits, sizeof bits);
  }
  v[rng() % v.size()] = 0.f;
  v[rng() % v.size()] = -0.f;
  v[rng() % v.size()] = INFINITY;
  v[rng() % v.size()] = -INFINITY;
  v[rng() % v.size()] = FLT_MAX;
  return v;
}

std::vector<float> few_levels(std::mt19937& rng) {
  // Long runs of equal values in one range: the whole array gathered for one rank.
  std::vector<float> v(30000);
  for (float& x : v) x = float(rng() % 3) * 0.25f;
  return v;
}

std::vector<float> one_range(std::mt19937& rng) {
  // Values that differ only in their low bits.
  std::vector<float> v(10000);
  for (float& x : v) x = 1.f + float(rng() % 100) * 1e-6f;
  return v;
}

std::vector<float> every_range(std::mt19937& rng) {
  // Numbers in nearly every range of leading bits.
  std::vector<float> v(200000);
  for (float& x : v) {
    uint32_t bits = rng() & 0x7F7FFFFFu;  // any positive number below infinity
    std::memcpy(&x, &bits, sizeof bits);
  }
  return v;
}

std::vector<float> only_nan(std::mt19937&) { return std::vector<float>(10, NAN); }
std::vector<float> empty(std::mt19937&) { return {}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, Ranked_values_table,
    ::testing::Combine(::testing::Values(Ranked_case{"WideSpread", wide_spread},
                                         Ranked_case{"FewLevels", few_levels},
                                         Ranked_case{"OneRange", one_range},
                                         Ranked_case{"EveryRange", every_range},
                                         Ranked_case{"OnlyNan", only_nan},
                                         Ranked_case{"Empty", empty}),
                       ::testing::Values(1, 2, 3)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" +
             std::to_string(std::get<1>(info.param));
    });

// A rank in every range of leading bits that holds a number: every range gathered.
TEST(Ranked_values_many_ranks, AgreeWithAFullSort) {
  std::mt19937 rng(9);
  const std::vector<float> v = every_range(rng);
  const std::vector<float> sorted = sorted_numbers(v);
  std::vector<uint64_t> ranks(v.size());
  for (uint64_t i = 0; i < ranks.size(); ++i) ranks[i] = i;
  const std::vector<float> got = ranked_values(v.data(), v.size(), ranks);
  EXPECT_EQ(got, sorted);
}

}  // namespace
