// The merge of an exposure series. Per pixel it does only table look-ups, products and
// sums; powers and the divisions by the exposure are taken once per table entry.
#include "hdr/hdr_assembly.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/refusal.h"
#include "hdr/merge_kernel.h"

const char* const k_message_size_mismatch =
    "All images should have the same resolution for HDR creation.";
const char* const k_message_bad_exposure =
    "Cannot create the HDR image: an exposure value is zero, negative or not a number.";

namespace {

// Keeps the normalising divisions finite where every weight is 0.
constexpr float k_tiny = 1e-12f;

bool same_shape(const Exposure_planes& e, const Hdr_image& result) {
  return e.width == uint32_t(result.width()) && e.height == uint32_t(result.height()) &&
         e.channels == 3 && (e.pixels != nullptr || e.plane_size() == 0);
}

// Throws the refusal of a group that cannot be merged.
void check_group(const Hdr_image& result, const std::vector<Exposure_planes>& exposures,
                 const std::vector<float>& times) {
  if (result.depth() != 1 || result.spectrum() != 3 || result.width() <= 0 || result.height() <= 0)
    throw Refusal(k_message_size_mismatch);
  for (const auto& e : exposures)
    if (!same_shape(e, result)) throw Refusal(k_message_size_mismatch);
  for (float t : times)
    if (!(t > 0.f) || !std::isfinite(t)) throw Refusal(k_message_bad_exposure);
}

// A response value mapped back to a level; tables from a recovery may hold anything.
uint8_t level_of(float x) {
  const float v = x * 255.f;
  if (!(v > 0.f)) return 0;
  if (v >= 255.f) return 255;
  return uint8_t(int(v));
}

// Replaces each exposure's levels by the response's image of the irradiance averaged over
// it and its next five brighter neighbours; neighbours near saturation fade out via T.
int reduce_noise(std::vector<Exposure_planes>& exposures, const std::vector<float>& t,
                 const Active_response& response, const std::vector<Response_table> rad[3],
                 const Taper_table& taper, Progress& progress) {
  const int n = int(exposures.size());
  const uint64_t pixels = exposures[0].plane_size();
  uint8_t f_byte[3][k_response_levels];
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < k_response_levels; ++v) f_byte[c][v] = level_of(response.f[c][v]);

  progress.start(0.f, 0.f, float(n), "Reducing noise");
  std::vector<Response_table> weight(k_noise_window), weighted_rad(k_noise_window);
  for (int k = 0; k < n; ++k) {
    const int e = std::min(n, k + k_noise_window);
    const float t255 = t[k] * 255.f;
    for (int c = 0; c < 3; ++c) {
      // w_m = t[m] for the exposure itself, t[m] T[z] for its neighbours; both products
      // are the ones a per-pixel evaluation would form.
      for (int m = k; m < e; ++m) {
        Response_table& w = weight[m - k];
        Response_table& wr = weighted_rad[m - k];
        for (int z = 0; z < k_response_levels; ++z) {
          w[z] = m == k ? t[m] : t[m] * taper[z];
          wr[z] = w[z] * rad[c][m][z];
        }
      }
      uint8_t* out = exposures[k].plane(c);
      const uint8_t* in[k_noise_window];
      for (int m = k; m < e; ++m) in[m - k] = exposures[m].plane(c);
      const int count = e - k;
      for (uint64_t p = 0; p < pixels; ++p) {
        float s = 0.f, v = 0.f;
        for (int j = 0; j < count; ++j) {
          const uint8_t z = in[j][p];
          s += weighted_rad[j][z];
          v += weight[j][z];
        }
        const float x = s / (v + k_tiny) * t255;
        int level = 0;
        if (x >= 255.f)
          level = 255;
        else if (x > 0.f)
          level = int(x);
        out[p] = f_byte[c][level];
      }
    }
    if (progress.update(float(k + 1)) == -1) return -1;
  }
  return 0;
}

// Distance between two pair tables in floats. The 17 cache lines beyond the table's own
// size put the same entry of different tables into different cache sets; at a plain
// power-of-two distance the look-ups of one pixel in all tables would evict each other.
constexpr uint64_t k_pair_table_stride = k_pair_table_floats + 17 * 16;

// The exposures with the shortest and the longest time among members (the first of equal
// shortest, the last of equal longest), as indices into members.
void shortest_and_longest(const std::vector<size_t>& members, const std::vector<float>& t,
                          size_t& shortest, size_t& longest) {
  shortest = longest = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    if (t[members[i]] < t[members[shortest]]) shortest = i;
    if (t[members[i]] >= t[members[longest]]) longest = i;
  }
}

// Per exposure and channel, the pair (V, V * Rad_c[z][m]) for every level and luminance
// level, V = W_c[z][L] times the exposure's weight factor (and the near-clip factor): the products
// a per-pixel evaluation would form, taken once. A level that is no measurement in this exposure
// (clipped unless it is the shortest, black unless it is the longest) carries no weight.
// Table 3m + c starts at (3m + c) * k_pair_table_stride.
std::vector<float> pair_tables(const Weight_tables& weights, const std::vector<float>& factors,
                               const std::vector<Response_table> rad[3], size_t shortest,
                               size_t longest) {
  const size_t n = rad[0].size();
  std::vector<float> pairs(3 * n * k_pair_table_stride);
  for (size_t m = 0; m < n; ++m)
    for (int c = 0; c < 3; ++c) {
      float* table = pairs.data() + (m * 3 + c) * k_pair_table_stride;
      for (int z = 0; z < k_response_levels; ++z) {
        const bool counted =
            (m == shortest || z < k_clipped_level) && (m == longest || z > k_black_level);
        const float* w = weights.row(c, z);
        const float irradiance = rad[c][m][z];
        float* out = table + 2 * z * k_response_levels;
        // The shortest exposure (and any as short) is the one measure of the brightest
        // pixels: nothing a sample of it reads low there would outweigh. The series' roles
        // decide, as they do for what counts.
        const bool shortest_time = factors[m] == factors[shortest];
        const float factor = factors[m] * (shortest_time ? 1.f : weights.near_clip[c][size_t(z)]);
        for (int l = 0; l < k_response_levels; ++l) {
          const float v = w[l] * factor;
          out[2 * l] = counted ? v : k_no_weight;
          out[2 * l + 1] = counted ? v * irradiance : k_no_weight;
        }
      }
    }
  return pairs;
}

// The planes, tables and clipping floor of the merge over some of the exposures. Not
// copyable: floor points into black.
struct Merge_inputs {
  std::vector<const float*> tables;
  std::vector<const uint8_t*> planes;
  std::vector<const float*> black;
  Floor_irradiance floor;

  Merge_inputs(const Merge_inputs&) = delete;
  Merge_inputs& operator=(const Merge_inputs&) = delete;
  Merge_inputs(const std::vector<size_t>& members, const std::vector<Exposure_planes>& exposures,
               const std::vector<float>& t, const std::vector<float>& pairs,
               const std::vector<Response_table> rad[3], const std::vector<float>& factors,
               const std::vector<Response_table>& black_tables) {
    for (size_t m : members) {
      for (uint32_t c = 0; c < 3; ++c) {
        tables.push_back(pairs.data() + (m * 3 + c) * k_pair_table_stride);
        planes.push_back(exposures[m].plane(c));
        black.push_back(black_tables[m * 3 + c].data());
      }
      floor.black_weight += factors[m];
    }
    floor.black_rad = black.data();
    if (members.empty()) return;
    shortest_and_longest(members, t, floor.shortest, floor.longest);
    for (int c = 0; c < 3; ++c) {
      floor.shortest_rad[c] = rad[c][members[floor.shortest]].data();
      floor.longest_rad[c] = rad[c][members[floor.longest]].data();
    }
  }
  void run(uint64_t first, uint64_t count, float* const out[3]) const {
    if (planes.empty()) {
      for (int c = 0; c < 3; ++c) std::fill(out[c] + first, out[c] + first + count, 0.f);
      return;
    }
    merge_pixels(planes.data(), tables.data(), planes.size() / 3, first, count, out, &floor);
  }
};

// The columns [x0, x1) and rows [y0, y1) of the frame whose pixels an exposure translated
// by (dx, dy) still measures; the rest is fill.
struct Coverage {
  int64_t x0, x1, y0, y1;
};
Coverage coverage(int64_t w, int64_t h, int64_t dx, int64_t dy) {
  return {std::clamp<int64_t>(-dx, 0, w), std::clamp<int64_t>(w - dx, 0, w),
          std::clamp<int64_t>(-dy, 0, h), std::clamp<int64_t>(h - dy, 0, h)};
}

bool moved(const Exposure_shifts& shifts, size_t n) {
  if (shifts.dx.size() != n || shifts.dy.size() != n) return false;
  for (size_t m = 0; m < n; ++m)
    if (shifts.dx[m] != 0 || shifts.dy[m] != 0) return true;
  return false;
}

// The weighted mean. Pixels are taken in n equal runs (of rows when the exposures were
// moved), each followed by one progress step, so the bar moves and "Cancel" is seen as
// often as with one pass per exposure; every pixel still sums its exposures in ascending
// order. Where a shift left exposures' fill, each stretch of a row is merged from the
// exposures that cover it alone.
int merge(Hdr_image& result, const std::vector<Exposure_planes>& exposures,
          const std::vector<float>& t, const Weight_tables& weights,
          const std::vector<Response_table> rad[3], const Exposure_shifts& shifts,
          Progress& progress) {
  const uint64_t n = exposures.size();
  const uint64_t pixels = result.plane_size();
  float* out[3];
  rgb_planes(result, out[0], out[1], out[2]);
  progress.start(0.f, 0.f, float(n), "Assembling images");
  std::vector<size_t> all(n);
  for (size_t m = 0; m < n; ++m) all[m] = m;
  size_t shortest = 0, longest = 0;
  shortest_and_longest(all, t, shortest, longest);
  const std::vector<float> factors = exposure_weight_factors(t);
  const std::vector<float> pairs = pair_tables(weights, factors, rad, shortest, longest);
  // Where the longest exposure is black: factor * Rad per exposure and channel.
  std::vector<Response_table> black_tables(3 * n);
  for (size_t m = 0; m < n; ++m)
    for (int c = 0; c < 3; ++c)
      for (int z = 0; z < k_response_levels; ++z)
        black_tables[m * 3 + c][z] = factors[m] * rad[c][m][z];
  const Merge_inputs everyone(all, exposures, t, pairs, rad, factors, black_tables);
  if (!moved(shifts, n)) {
    for (uint64_t step = 0; step < n; ++step) {
      const uint64_t begin = pixels * step / n, end = pixels * (step + 1) / n;
      everyone.run(begin, end - begin, out);
      if (progress.update(float(step + 1)) == -1) return -1;
    }
    return 0;
  }

  const int64_t w = result.width(), h = result.height();
  std::vector<Coverage> cover;
  std::vector<int64_t> cuts{0, w};
  for (size_t m = 0; m < n; ++m) {
    cover.push_back(coverage(w, h, shifts.dx[m], shifts.dy[m]));
    cuts.push_back(cover.back().x0);
    cuts.push_back(cover.back().x1);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (uint64_t step = 0; step < n; ++step) {
    for (int64_t y = h * int64_t(step) / int64_t(n); y < h * int64_t(step + 1) / int64_t(n); ++y)
      for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const int64_t a = cuts[i], b = cuts[i + 1];
        std::vector<size_t> members;
        for (size_t m = 0; m < n; ++m)
          if (cover[m].y0 <= y && y < cover[m].y1 && cover[m].x0 <= a && b <= cover[m].x1)
            members.push_back(m);
        const uint64_t first = uint64_t(y * w + a), count = uint64_t(b - a);
        if (members.size() == n)
          everyone.run(first, count, out);
        else
          Merge_inputs(members, exposures, t, pairs, rad, factors, black_tables)
              .run(first, count, out);
      }
    if (progress.update(float(step + 1)) == -1) return -1;
  }
  return 0;
}

}  // namespace

int build_hdr(Assembly_state& state, Hdr_image& result, std::vector<Exposure_planes>& exposures,
              const std::vector<float>& exposure_times, Assembly_settings& settings,
              Progress& progress, Hdr_questions& questions) {
  if (exposures.empty() || exposure_times.size() != exposures.size()) return -1;
  check_group(result, exposures, exposure_times);
  if (select_response(state.response, settings.response_choice, exposures, exposure_times,
                      settings.camera_source, questions) == -1)
    return -1;
  const Active_response& response = state.response.active;
  build_weight_tables(response, state.weights);

  // Rad_c[z][m] = f_inv_c[z] / t[m], one table of levels per channel and exposure.
  const size_t n = exposures.size();
  std::vector<Response_table> rad[3];
  for (int c = 0; c < 3; ++c) {
    rad[c].resize(n);
    for (size_t m = 0; m < n; ++m)
      for (int z = 0; z < k_response_levels; ++z)
        rad[c][m][z] = response.f_inv[c][z] / exposure_times[m];
  }

  if (settings.reduce_noise &&
      reduce_noise(exposures, exposure_times, response, rad, state.taper, progress) == -1)
    return -1;
  settings.uncompared_pairs.clear();
  Exposure_shifts shifts;
  if (settings.align && settings.align_exposures &&
      settings.align_exposures(exposures, progress, settings.uncompared_pairs, shifts) == -1)
    return -1;
  return merge(result, exposures, exposure_times, state.weights, rad, shifts, progress);
}
