// Exposure factors, gamma tables and the float-to-byte display conversion.
#include "core/display_convert.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/display_gamma.h"
#include "core/luminance.h"
#include "core/order_statistics.h"

namespace {

constexpr uint32_t k_table_size = 10000;  // display range 0..9999

struct Gamma_table {
  bool built = false;
  float gamma = 0.f;  // as requested, to compare with the next request
  uint8_t entry[k_table_size];

  void build(float g) {
    for (uint32_t i = 0; i < k_table_size; ++i) entry[i] = gamma_table_entry(i, g);
    gamma = g;
    built = true;
  }
  bool holds(float g) const {
    return built && (gamma == g || (std::isnan(gamma) && std::isnan(g)));
  }
};

struct Identity_table {
  uint8_t entry[256];
  Identity_table() {
    for (uint32_t i = 0; i < 256; ++i) entry[i] = uint8_t(i);
  }
};

const uint8_t* planar_table(bool hdr) {
  static Gamma_table gamma_table;
  if (!hdr) {
    static const Identity_table identity;
    return identity.entry;
  }
  const float g = display_gamma();
  if (!gamma_table.holds(g)) gamma_table.build(g);
  return gamma_table.entry;
}

const uint8_t* interleaved_table(bool hdr) {
  if (!hdr) {
    static const Identity_table identity;
    return identity.entry;
  }
  // Built once: thumbnails and the tone-mapping preview keep the gamma of their first use.
  static const std::unique_ptr<Gamma_table> table = [] {
    auto t = std::make_unique<Gamma_table>();
    t->build(display_gamma());
    return t;
  }();
  return table->entry;
}

// Table index of a value: 0 for NaN and values below 0, limit above it, else
// trunc(v + 0.5). Computed from 2v, which is exact in float: floor(2v) + 1 halved is
// trunc(v + 0.5) without the rounding of a float addition, and the form vectorises.
// NaN fails both comparisons and lands on 0.
inline uint32_t table_index(float v, float limit2) {
  float c = v * 2.f;
  c = limit2 < c ? limit2 : c;
  c = c > 0.f ? c : 0.f;
  return (uint32_t(int32_t(c)) + 1) >> 1;
}

// Indexes are computed a block at a time so that the clamp and rounding vectorise (a
// fixed trip count lets -O2's cheap vectoriser take the loop), then looked up.
template <uint64_t stride>
void lookup(const float* in, uint64_t count, float limit, const uint8_t* table, uint8_t* out) {
  const float limit2 = 2.f * limit;
  constexpr uint64_t k_block = 1024;
  uint16_t index[k_block];
  uint64_t start = 0;
  for (; start + k_block <= count; start += k_block) {
    const float* p = in + start;
    for (uint64_t i = 0; i < k_block; ++i) index[i] = uint16_t(table_index(p[i], limit2));
    // Fetch the next block while this one is looked up, so memory and lookups overlap.
    if (start + 2 * k_block <= count)
      for (uint64_t i = 0; i < k_block; i += 16) __builtin_prefetch(p + k_block + i);
    uint8_t* o = out + start * stride;
    for (uint64_t i = 0; i < k_block; ++i) o[i * stride] = table[index[i]];
  }
  for (; start < count; ++start) out[start * stride] = table[table_index(in[start], limit2)];
}

void require_rgb(const Hdr_image& image) {
  if (image.spectrum() < 3)
    throw std::invalid_argument("display conversion: the image needs three channels");
}

}  // namespace

uint8_t gamma_table_entry(uint32_t i, float gamma) {
  if (!(gamma > 0.f) || !std::isfinite(gamma)) gamma = k_default_display_gamma;
  const float v = powf(float(i) / 9999.f, 1.f / gamma) * 255.f + 0.5f;
  // i beyond the table would exceed 255; clamp rather than wrap.
  return v >= 255.f ? uint8_t(255) : uint8_t(v);
}

int compare_luminance(const float* a, const float* b) {
  if (*a < *b) return -1;
  if (*a > *b) return 1;
  return 0;
}

namespace {

// The ranks of the display exposure among m numbers: 0 to 100 the percentiles p, whose
// rises are counted; then the 92nd and 97th percentiles and the maximum, the references.
constexpr size_t k_rank_92 = 101, k_rank_97 = 102, k_rank_max = 103;

std::vector<uint64_t> exposure_ranks(uint64_t m) {
  // Index of a fraction of m, never below 0 (small images).
  auto rank = [&](double index) {
    const double i = std::trunc(index) - 1;
    return i < 0 ? uint64_t(0) : uint64_t(i);
  };
  std::vector<uint64_t> ranks;
  for (int p = 0; p <= 100; ++p) ranks.push_back(rank(p * 0.01 * double(m)));
  ranks.push_back(rank(0.92 * double(m)));
  ranks.push_back(rank(0.97 * double(m)));
  ranks.push_back(m - 1);
  return ranks;
}

// The reference luminance once it is known which percentiles rise above the one before.
float exposure_reference(const std::vector<bool>& rises, const std::vector<float>& at) {
  uint32_t count = 0;
  for (int p = 1; p <= 100; ++p) count += rises[size_t(p)];
  if (count >= 91) return at[k_rank_92];
  if (count >= 51) return at[k_rank_97];
  return at[k_rank_max];
}

// About this many pixels are sampled to place the threshold above which the first pass
// keeps the luminance.
constexpr uint64_t k_threshold_samples = 16384;
// The threshold's place in the sorted sample: the references, the 92nd percentile and
// above, lie above it unless the sample misleads, which the counts then show.
constexpr double k_threshold_fraction = 0.85;

float luminance_threshold(const float* r, const float* g, const float* b, uint64_t n) {
  const uint64_t step = std::max<uint64_t>(1, n / k_threshold_samples);
  std::vector<float> sample;
  for (uint64_t i = step / 2; i < n; i += step) {
    float l;
    measured_luminance(r + i, g + i, b + i, 1, &l);
    if (!std::isnan(l)) sample.push_back(l);
  }
  if (sample.empty()) return std::numeric_limits<float>::infinity();
  const auto at = sample.begin() + std::ptrdiff_t(double(sample.size() - 1) * k_threshold_fraction);
  std::nth_element(sample.begin(), at, sample.end());
  return *at;
}

}  // namespace

Display_exposure display_exposure(const Hdr_image& image) {
  Display_exposure e;
  const uint64_t n = uint64_t(image.width()) * image.height();
  if (n == 0 || image.spectrum() < 3) return e;
  const float *r, *g, *b;
  rgb_planes(image, r, g, b);
  // The luminance (NaN where a pixel is not measured, so that the percentiles are those of
  // the other pixels) is made a block at a time in the cache and never held whole. The
  // first pass counts it by range of leading bits, takes the extent of the values, and
  // keeps the values above a threshold sampled beforehand (a sixth or so of them). The
  // counts then tell most rises of the percentiles, and the kept values give the
  // references and the rest; only when they do not (a flat stretch of luminance below the
  // threshold, a sample that misled) does a second pass gather the values of the ranges
  // that hold the wanted ranks.
  constexpr uint64_t k_block = 8192;
  std::vector<float> block(k_block);
  auto for_each_block = [&](auto&& use) {
    for (uint64_t start = 0; start < n; start += k_block) {
      const uint64_t len = std::min(k_block, n - start);
      measured_luminance(r + start, g + start, b + start, len, block.data());
      use(start, len);
    }
  };
  const float threshold = luminance_threshold(r, g, b, n);
  const uint64_t most_kept = n / 4;  // beyond this the sample misled
  std::vector<float> kept;
  bool kept_all = true;
  Ranked_values sorted;
  float max = 0.f, min_positive = FLT_MAX;
  for_each_block([&](uint64_t start, uint64_t len) {
    sorted.count(block.data(), len);
    for (const float* plane : {r, g, b}) {
      float hi = 0.f, lo = FLT_MAX;
      measured_extent(plane + start, len, hi, lo);
      max = std::max(max, hi);
      min_positive = std::min(min_positive, lo);
    }
    if (!kept_all) return;
    for (uint64_t i = 0; i < len; ++i)
      if (block[i] > threshold) kept.push_back(block[i]);
    if (kept.size() > most_kept) {
      kept_all = false;
      kept = std::vector<float>();
    }
  });
  if (max > 0.f) {
    e.max = max;
    e.min_positive = min_positive;
  }
  const uint64_t m = sorted.count();
  if (m == 0) return e;
  const std::vector<uint64_t> ranks = exposure_ranks(m);

  // From the first pass alone: a rise between ranks in different ranges is certain; ranks
  // at or above the first kept one are read from the kept values.
  const uint64_t below = m - kept.size();  // numbers at or below the threshold
  std::vector<bool> rises(101, false);
  std::vector<uint64_t> from_kept;
  bool known = kept_all && !kept.empty();
  for (int p = 1; known && p <= 100; ++p) {
    if (sorted.known_less(ranks[size_t(p - 1)], ranks[size_t(p)])) {
      rises[size_t(p)] = true;
    } else if (ranks[size_t(p - 1)] >= below) {
      from_kept.push_back(ranks[size_t(p - 1)] - below);
      from_kept.push_back(ranks[size_t(p)] - below);
    } else {
      known = false;
    }
  }
  for (size_t k : {k_rank_92, k_rank_97, k_rank_max})
    if (ranks[k] >= below) from_kept.push_back(ranks[k] - below);
  std::vector<float> at(ranks.size(), std::numeric_limits<float>::quiet_NaN());
  if (known) {
    const std::vector<float> values = ranked_values(kept.data(), kept.size(), from_kept);
    auto kept_value = [&](uint64_t rank) {
      return values[size_t(std::find(from_kept.begin(), from_kept.end(), rank - below) -
                           from_kept.begin())];
    };
    for (int p = 1; p <= 100; ++p)
      if (!rises[size_t(p)] && ranks[size_t(p - 1)] >= below)
        rises[size_t(p)] = kept_value(ranks[size_t(p)]) > kept_value(ranks[size_t(p - 1)]);
    for (size_t k : {k_rank_92, k_rank_97, k_rank_max})
      if (ranks[k] >= below) at[k] = kept_value(ranks[k]);
    const float reference = exposure_reference(rises, at);
    // A reference below the threshold was not kept: the second pass finds it.
    if (!std::isnan(reference)) {
      e.scale = float(9999.0 / (double(reference) + 1e-12));
      return e;
    }
  }

  sorted.want(ranks);
  for_each_block([&](uint64_t, uint64_t len) { sorted.gather(block.data(), len); });
  at = sorted.values();
  for (int p = 1; p <= 100; ++p) rises[size_t(p)] = at[size_t(p)] > at[size_t(p - 1)];
  e.scale = float(9999.0 / (double(exposure_reference(rises, at)) + 1e-12));
  return e;
}

float display_scale(const Hdr_image& image) { return display_exposure(image).scale; }

float mean_exposure_scale(const Hdr_image& image) {
  const uint64_t n = uint64_t(image.width()) * image.height();
  double mean = 0;
  if (n > 0 && image.spectrum() >= 3) {
    const float *r, *g, *b;
    rgb_planes(image, r, g, b);
    // In double: a float sum stops growing once it reaches 2^24 times the values.
    // Unmeasured pixels are left out, or a single one would make the factor NaN or 0.
    double sum = 0;
    uint64_t counted = 0;
    for (uint64_t i = 0; i < n; ++i) {
      if (!is_measured_value(r[i]) || !is_measured_value(g[i]) || !is_measured_value(b[i]))
        continue;
      sum += k_lum_r * r[i] + k_lum_g * g[i] + k_lum_b * b[i];
      ++counted;
    }
    mean = counted ? sum / double(counted) : 0.0;
  }
  return float(127.5 / (mean + 1e-6));
}

void to_display_rgb8(const Hdr_image& image, Rgb8_image& out, uint32_t type) {
  if (image.is_empty()) {
    out.assign();
    return;
  }
  require_rgb(image);
  if (out.width() != image.width() || out.height() != image.height() ||
      out.depth() != image.depth() || out.spectrum() != 3)
    out.assign(image.width(), image.height(), image.depth(), 3);
  const bool hdr = is_hdr_type(type);
  const uint8_t* table = planar_table(hdr);
  const float limit = hdr ? k_display_max : 255.f;
  lookup<1>(image.data(), image.plane_size() * 3, limit, table, out.data());
}

void to_display_rgb8_interleaved(uint8_t* out, const Hdr_image& image, uint32_t type) {
  if (image.is_empty()) return;
  require_rgb(image);
  const bool hdr = is_hdr_type(type);
  const uint8_t* table = interleaved_table(hdr);
  const float limit = hdr ? k_display_max : 255.f;
  const uint64_t n = image.plane_size();
  for (uint64_t c = 0; c < 3; ++c) lookup<3>(image.data() + c * n, n, limit, table, out + c);
}
