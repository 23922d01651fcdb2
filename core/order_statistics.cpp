// Multiple selection by nested nth_element, and ranks found through a count of leading
// bits (see the header).
#include "core/order_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Places the ranks [r0, r1) of the sorted list within v[lo, hi), which holds no NaN:
// the middle rank first, then each side on its own part only, O(n log m) in all.
void select(float* v, uint64_t lo, uint64_t hi, const uint64_t* r0, const uint64_t* r1) {
  while (r0 < r1 && hi - lo > 1) {
    const uint64_t* mid = r0 + (r1 - r0) / 2;
    std::nth_element(v + lo, v + *mid, v + hi);
    select(v, lo, *mid, r0, mid);
    lo = *mid + 1;
    r0 = mid + 1;
  }
}

// Leading bits that name a range: 2^16 ranges of 256 KiB of counters, which stay in the
// cache while tens of millions of values are counted.
constexpr int k_range_shift = 16;
constexpr uint32_t k_ranges = 1u << (32 - k_range_shift);

// The bits of a number as an unsigned key in the numbers' order: negative values
// reversed below the positive ones. -0 is keyed as +0, which it equals, so that numbers
// in different ranges always differ.
inline uint32_t order_key(float v) {
  uint32_t u;
  const float canonical = v == 0.f ? 0.f : v;
  std::memcpy(&u, &canonical, sizeof u);
  return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

inline uint32_t range_of(float v) { return order_key(v) >> k_range_shift; }

}  // namespace

void select_ranks(float* v, uint64_t n, std::vector<uint64_t> ranks) {
  ranks.erase(std::remove_if(ranks.begin(), ranks.end(), [n](uint64_t r) { return r >= n; }),
              ranks.end());
  std::sort(ranks.begin(), ranks.end());
  ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
  // NaN values go to the front once; the ranks past them then need only '<'.
  const uint64_t nans =
      uint64_t(std::partition(v, v + n, [](float x) { return std::isnan(x); }) - v);
  const uint64_t* first = std::lower_bound(ranks.data(), ranks.data() + ranks.size(), nans);
  select(v, nans, n, first, ranks.data() + ranks.size());
}

namespace {

// Slots in 16 bits keep the table of ranges small enough for the cache: the numbers fill
// at most 65282 ranges (32641 of each sign), so k_no_slot is never a slot.
constexpr uint16_t k_no_slot = std::numeric_limits<uint16_t>::max();

}  // namespace

Ranked_values::Ranked_values() : m_counts(k_ranges, 0) {}

void Ranked_values::count(const float* part, uint64_t n) {
  uint64_t* counts = m_counts.data();
  uint64_t numbers = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const float x = part[i];
    if (std::isnan(x)) continue;
    ++counts[range_of(x)];
    ++numbers;
  }
  m_count += numbers;
}

void Ranked_values::settle() {
  if (!m_start.empty()) return;
  m_start.assign(size_t(k_ranges) + 1, 0);
  uint64_t sum = 0;
  for (uint32_t k = 0; k < k_ranges; ++k) {
    m_start[k] = sum;
    sum += m_counts[k];
  }
  m_start[k_ranges] = sum;
}

uint32_t Ranked_values::range_of_rank(uint64_t r) const {
  return uint32_t(std::upper_bound(m_start.begin(), m_start.end(), r) - m_start.begin() - 1);
}

bool Ranked_values::known_less(uint64_t a, uint64_t b) {
  settle();
  return a < m_count && b < m_count && range_of_rank(a) < range_of_rank(b);
}

void Ranked_values::want(const std::vector<uint64_t>& ranks) {
  m_ranks = ranks;
  settle();
  // The ranges that hold a wanted rank, each given a slot in one gathering buffer.
  m_slot_of.assign(k_ranges, k_no_slot);
  m_ranges.clear();
  for (uint64_t r : m_ranks) {
    if (r >= m_count) continue;
    const uint32_t k = range_of_rank(r);
    if (m_slot_of[k] == k_no_slot) {
      m_slot_of[k] = uint16_t(m_ranges.size());
      m_ranges.push_back(k);
    }
  }
  m_base.assign(m_ranges.size() + 1, 0);
  for (size_t s = 0; s < m_ranges.size(); ++s) m_base[s + 1] = m_base[s] + m_counts[m_ranges[s]];
  m_gathered.assign(m_base.back(), 0.f);
  m_fill.assign(m_base.begin(), m_base.end() - 1);
}

void Ranked_values::gather(const float* part, uint64_t n) {
  if (m_ranges.empty()) return;
  const uint16_t* slot_of = m_slot_of.data();
  float* gathered = m_gathered.data();
  uint64_t* fill = m_fill.data();
  // NaN lies in a range of its own unless its payload puts it beside an infinity, so it
  // is looked at only in a wanted range.
  for (uint64_t i = 0; i < n; ++i) {
    const float x = part[i];
    const uint16_t s = slot_of[range_of(x)];
    if (s != k_no_slot && !std::isnan(x)) gathered[fill[s]++] = x;
  }
}

std::vector<float> Ranked_values::values() {
  std::vector<float> out(m_ranks.size(), std::numeric_limits<float>::quiet_NaN());
  // Within each gathered range the wanted ranks are selected as in a full sort.
  std::vector<std::vector<uint64_t>> local(m_ranges.size());
  for (uint64_t r : m_ranks)
    if (r < m_count) {
      const uint32_t k = range_of_rank(r);
      local[m_slot_of[k]].push_back(r - m_start[k]);
    }
  for (size_t s = 0; s < m_ranges.size(); ++s)
    select_ranks(m_gathered.data() + m_base[s], m_base[s + 1] - m_base[s], local[s]);
  for (size_t i = 0; i < m_ranks.size(); ++i) {
    const uint64_t r = m_ranks[i];
    if (r >= m_count) continue;
    const uint32_t k = range_of_rank(r);
    out[i] = m_gathered[m_base[m_slot_of[k]] + (r - m_start[k])];
  }
  return out;
}

std::vector<float> ranked_values(const float* v, uint64_t n, const std::vector<uint64_t>& ranks) {
  Ranked_values ranked;
  ranked.count(v, n);
  ranked.want(ranks);
  ranked.gather(v, n);
  return ranked.values();
}
