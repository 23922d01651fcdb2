// Chosen order statistics of a large array without sorting all of it: the percentiles
// of the display exposure need about a hundred ranks of tens of millions of values.
#pragma once
#include <cstdint>
#include <vector>

/// Reorders v (n values) so that v[r] holds, for every rank r in ranks (each below n),
/// the value a full ascending sort would put there; NaN values sort first. The other
/// positions hold the remaining values in no useful order.
void select_ranks(float* v, uint64_t n, std::vector<uint64_t> ranks);

/// The numbers of an array (NaN left out) by rank in ascending order, without reordering
/// or copying the array: a first pass counts the values per range of their leading bits,
/// and only the values in the ranges that hold a wanted rank are gathered and selected.
/// The array must outlive the object and stay unchanged.
class Ranked_values {
 public:
  /// Counts the numbers of v at once.
  Ranked_values(const float* v, uint64_t n);
  /// Leaves the counting to count(), for a caller that fills v a stretch at a time and
  /// counts each stretch while it is still in the cache.
  enum Count_later { k_count_later };
  Ranked_values(const float* v, uint64_t n, Count_later);
  /// Counts a stretch of v; every value of v must be counted exactly once before the
  /// first call of count() or at().
  void count(const float* part, uint64_t n);

  /// How many values are numbers (not NaN).
  uint64_t count() const;
  /// The value of each rank (0 the smallest number), as a full ascending sort of the
  /// numbers would place it; NaN for a rank at or beyond count().
  std::vector<float> at(const std::vector<uint64_t>& ranks) const;

 private:
  // The ranks where each range starts, from the counts.
  void settle() const;

  const float* m_v;
  uint64_t m_n;
  std::vector<uint64_t> m_counts;         // per range of leading bits: its numbers
  mutable std::vector<uint64_t> m_start;  // per range: the rank of its first value
  mutable uint64_t m_count = 0;
};
