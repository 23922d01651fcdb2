// Exposure factors, gamma tables and the float-to-byte display conversion.
#include "core/display_convert.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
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

Display_exposure display_exposure(const Hdr_image& image) {
  Display_exposure e;
  const uint64_t n = uint64_t(image.width()) * image.height();
  if (n == 0 || image.spectrum() < 3) return e;
  const float *r, *g, *b;
  rgb_planes(image, r, g, b);
  // Two passes over the planes a block at a time, each block's luminance (NaN where a
  // pixel is not measured, so the percentiles are those of the other pixels) made in the
  // cache and never held whole: the first counts it by range and takes the extent of the
  // values, the second gathers what the wanted ranks need.
  constexpr uint64_t k_block = 8192;
  std::vector<float> block(k_block);
  auto for_each_block = [&](auto&& use) {
    for (uint64_t start = 0; start < n; start += k_block) {
      const uint64_t len = std::min(k_block, n - start);
      measured_luminance(r + start, g + start, b + start, len, block.data());
      use(start, len);
    }
  };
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
  });
  if (max > 0.f) {
    e.max = max;
    e.min_positive = min_positive;
  }
  const uint64_t m = sorted.count();
  if (m == 0) return e;

  // Index of a fraction of m, never below 0 (small images).
  auto rank = [&](double index) {
    const double i = std::trunc(index) - 1;
    return i < 0 ? uint64_t(0) : uint64_t(i);
  };
  // Only these ranks of the sorted luminance are read: find them instead of sorting.
  std::vector<uint64_t> ranks;
  for (int p = 0; p <= 100; ++p) ranks.push_back(rank(p * 0.01 * double(m)));
  ranks.push_back(rank(0.92 * double(m)));
  ranks.push_back(rank(0.97 * double(m)));
  ranks.push_back(m - 1);
  sorted.want(ranks);
  for_each_block([&](uint64_t, uint64_t len) { sorted.gather(block.data(), len); });
  const std::vector<float> at = sorted.values();
  uint32_t count = 0;
  for (int p = 1; p <= 100; ++p)
    if (at[size_t(p)] > at[size_t(p - 1)]) ++count;
  float reference;
  if (count >= 91)
    reference = at[101];
  else if (count >= 51)
    reference = at[102];
  else
    reference = at[103];
  e.scale = float(9999.0 / (double(reference) + 1e-12));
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
