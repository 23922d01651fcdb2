// Chosen order statistics of a large array without sorting all of it: the percentiles
// of the display exposure need about a hundred ranks of tens of millions of values.
#pragma once
#include <cstdint>
#include <vector>

/// Reorders v (n values) so that v[r] holds, for every rank r in ranks (each below n),
/// the value a full ascending sort would put there; NaN values sort first. The other
/// positions hold the remaining values in no useful order.
void select_ranks(float* v, uint64_t n, std::vector<uint64_t> ranks);

/// The numbers of a stream of values (NaN left out) by rank in ascending order, without
/// keeping or sorting the values: a first pass counts them per range of their leading bits;
/// a second pass over the same values, in the same stretches or others, gathers only
/// those in the ranges that hold a wanted rank, which are then selected. A caller that
/// computes the values (the luminance of an image) can so work a block at a time, each
/// block in the cache, and never hold all of them.
class Ranked_values {
 public:
  Ranked_values();

  /// First pass: counts a stretch of the values. Every value is counted exactly once.
  void count(const float* part, uint64_t n);
  /// How many values counted are numbers (not NaN).
  uint64_t count() const { return m_count; }

  /// After the first pass, without a second: true when the counts alone show that the
  /// value of rank a is below that of rank b (they lie in different ranges); false when
  /// only the values could tell, or a rank is at or beyond count().
  bool known_less(uint64_t a, uint64_t b);

  /// Between the passes: the ranks wanted (0 the smallest number). Ranks at or beyond
  /// count() are kept, and give NaN.
  void want(const std::vector<uint64_t>& ranks);
  /// Second pass: the same values again, every one exactly once, in any stretches.
  void gather(const float* part, uint64_t n);
  /// After the second pass: the value of each wanted rank, in the order asked, as a full
  /// ascending sort of the numbers would place it.
  std::vector<float> values();

 private:
  // The ranks where each range starts, from the counts (once, after the first pass).
  void settle();
  // The range that holds rank r (below count()).
  uint32_t range_of_rank(uint64_t r) const;

  std::vector<uint64_t> m_counts;  // per range of leading bits: its numbers
  std::vector<uint64_t> m_start;   // per range: the rank of its first number
  uint64_t m_count = 0;
  std::vector<uint64_t> m_ranks;    // wanted
  std::vector<uint16_t> m_slot_of;  // per range: its slot in the gathering buffer
  std::vector<uint32_t> m_ranges;   // per slot: its range
  std::vector<uint64_t> m_base;     // per slot: where its values start; one past the end
  std::vector<uint64_t> m_fill;     // per slot: the next free place
  std::vector<float> m_gathered;
};

/// The values at the given ranks of the ascending order of v's numbers (NaN left out);
/// NaN for a rank at or beyond their count. v is not changed.
std::vector<float> ranked_values(const float* v, uint64_t n, const std::vector<uint64_t>& ranks);
