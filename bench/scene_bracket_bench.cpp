// How well the merge and the alignment do on a bracket rendered from a scene of known
// radiance: a sky with clouds, a sun clipped even in the shortest frame and its glittering
// reflection, a dark textured shore. Five frames two stops apart through the sRGB curve,
// with shot and read noise and a JPEG round trip (quality 90, 4:2:0), as a camera gives
// them; the shifted twin moves every frame by (3, -1) pixels against the one before.
// Beside them, digital-like brackets of this scene and of a room lit by a window (read
// noise, black levels, 3 to 7 frames) merged by us and by OpenCV's Robertson merge given
// the same curve: the error of the darkest and brightest tenth and of every pixel.
// The figures are counters; the times only say what one run costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/jpeg_codec.h"
#include "hdr/exposure_alignment.h"
#include "hdr/hdr_assembly.h"

#ifdef VELTRUM_HAVE_OPENCV_PHOTO
#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>
#endif

namespace {

constexpr uint32_t k_width = 1536, k_height = 1024;
constexpr int k_pad = 24;  // the scene reaches this far beyond every frame
constexpr int k_step_x = 3, k_step_y = -1;
const std::vector<float> k_times{1.f, 4.f, 16.f, 64.f, 256.f};

// Value noise of several octaves, about -1..1.
struct Fractal {
  std::vector<float> lattice = std::vector<float>(256 * 256);
  explicit Fractal(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    for (float& v : lattice) v = u(rng);
  }
  float value(double x, double y) const {
    const int xi = int(std::floor(x)), yi = int(std::floor(y));
    const double fx = x - xi, fy = y - yi;
    auto at = [&](int a, int b) { return double(lattice[size_t((b & 255) * 256 + (a & 255))]); };
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = at(xi, yi) + (at(xi + 1, yi) - at(xi, yi)) * sx;
    const double bottom = at(xi, yi + 1) + (at(xi + 1, yi + 1) - at(xi, yi + 1)) * sx;
    return float(top + (bottom - top) * sy);
  }
  float octaves(double x, double y, int n) const {
    float sum = 0.f, amplitude = 0.5f;
    for (int i = 0; i < n; ++i, x *= 2.03, y *= 2.03, amplitude *= 0.5f)
      sum += amplitude * value(x, y);
    return sum;
  }
};

// Planar RGB radiance of the scene over (width + 2 pad) x (height + 2 pad); the frames'
// unit: radiance times relative exposure 1 is the top of the response at level 255.
struct Scene {
  uint32_t w = k_width + 2 * k_pad, h = k_height + 2 * k_pad;
  std::vector<float> radiance = std::vector<float>(size_t(w) * h * 3);

  Scene() {
    const Fractal clouds(1), ground(2), ripples(3);
    const double horizon = 0.46 * h, sun_x = 0.68 * w, sun_y = 0.2 * h, sun_r = 26;
    const float sky_tint[3] = {0.75f, 0.9f, 1.15f}, sun_tint[3] = {1.f, 0.97f, 0.9f};
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        float rgb[3];
        const double d_sun = std::hypot(x - sun_x, y - sun_y);
        if (y < horizon) {
          const double up = 1 - y / horizon;
          const float cloud = clouds.octaves(x / 90.0, y / 45.0, 6);
          const float base = float(0.045 * (1 - 0.6 * up) * std::exp2(1.6 * cloud));
          const float glow = float(1.2 * std::exp(-d_sun / 40) + 0.08 * std::exp(-d_sun / 200));
          const float sun = d_sun < sun_r ? 60.f : 0.f;
          for (int c = 0; c < 3; ++c) rgb[c] = base * sky_tint[c] + (glow + sun) * sun_tint[c];
        } else if (y < horizon + 0.08 * h) {
          // A dark shore: rocks and trees, shadows of a few thousandths of the sky.
          const float t = ground.octaves(x / 25.0, y / 25.0, 7);
          const float v = float(0.0015 * std::exp2(4.5 * t));
          for (int c = 0; c < 3; ++c) rgb[c] = v * (c == 1 ? 1.1f : c == 2 ? 0.8f : 1.f);
        } else {
          // Water: a dim mirror of the sky, ripples, and the sun's glitter under it.
          const double depth = (y - horizon) / (h - horizon);
          const float r = ripples.octaves(x / 12.0, y / 4.0, 5);
          const float base = float(0.012 * std::exp2(1.2 * r));
          const double spread = 30 + 120 * depth;
          const double lane = std::exp(-std::pow((x - sun_x) / spread, 2));
          const float glitter = r > 0.12f ? float(lane * 40 * (r - 0.12f)) : float(lane * 0.02);
          for (int c = 0; c < 3; ++c) rgb[c] = base * sky_tint[c] + glitter * sun_tint[c];
        }
        for (int c = 0; c < 3; ++c) radiance[(size_t(c) * h + y) * w + x] = rgb[c];
      }
  }
  float at(int c, int64_t x, int64_t y) const {
    return radiance[(size_t(c) * h + size_t(y)) * w + size_t(x)];
  }
};

const Scene& scene() {
  static const Scene s;
  return s;
}

// The sRGB level nearest to x (0..1 scale), as the merge's sRGB response reads it.
uint8_t srgb_level(float x, const float* f_inv) {
  if (!(x > 0.f)) return 0;
  if (x >= f_inv[255]) return 255;
  const float* above = std::upper_bound(f_inv, f_inv + 256, x);
  const int z = int(above - f_inv) - 1;
  return uint8_t((x - f_inv[z]) / (f_inv[z + 1] - f_inv[z]) < 0.5f ? z : z + 1);
}

// A JPEG round trip of planar RGB bytes (in place).
void jpeg_round_trip(std::vector<uint8_t>& planar, uint32_t w, uint32_t h) {
  const uint64_t plane = uint64_t(w) * h;
  std::vector<uint8_t> rgb(plane * 3);
  for (uint64_t i = 0; i < plane; ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = planar[c * plane + i];
  Jpeg_encoding coding;
  coding.quality = 90;
  const std::vector<uint8_t> jpeg = encode_jpeg_memory(
      w, h, coding, [&](uint32_t y) { return rgb.data() + uint64_t(y) * w * 3; });
  Jpeg_source source;
  source.bytes = jpeg.data();
  source.size = jpeg.size();
  uint32_t dw = 0, dh = 0;
  const Rgb_bytes decoded = decode_jpeg_rgb(source, dw, dh, plane);
  if (!decoded || dw != w || dh != h) std::abort();
  for (uint64_t i = 0; i < plane; ++i)
    for (int c = 0; c < 3; ++c) planar[c * plane + i] = decoded[i * 3 + c];
}

// Frame m shows the scene from (pad + step * m * shifted) on, with shot and read noise.
struct Bracket {
  std::vector<std::vector<uint8_t>> pixels;
  std::vector<Exposure_planes> planes;
  std::vector<float> times = k_times;

  explicit Bracket(bool shifted) {
    const Fixed_responses responses = make_fixed_responses();
    const Scene& s = scene();
    std::mt19937 rng(7);
    std::normal_distribution<float> normal(0.f, 1.f);
    const uint64_t plane = uint64_t(k_width) * k_height;
    for (size_t m = 0; m < times.size(); ++m) {
      const int ox = k_pad + (shifted ? k_step_x * int(m) : 0);
      const int oy = k_pad + (shifted ? k_step_y * int(m) : 0);
      pixels.emplace_back(plane * 3);
      for (int c = 0; c < 3; ++c)
        for (uint32_t y = 0; y < k_height; ++y)
          for (uint32_t x = 0; x < k_width; ++x) {
            const float e = s.at(c, x + ox, y + oy) * times[m];
            const float sigma = std::sqrt(0.00005f * std::min(e, 1.f) + 0.0005f * 0.0005f);
            pixels[m][c * plane + uint64_t(y) * k_width + x] =
                srgb_level(e + sigma * normal(rng), responses.f_inv_srgb.data());
          }
      jpeg_round_trip(pixels[m], k_width, k_height);
    }
    for (auto& p : pixels) planes.push_back({p.data(), k_width, k_height, 3});
  }
};

uint32_t g_align_seed = 1;
int align_seeded(std::vector<Exposure_planes>& exposures, Progress& progress,
                 std::vector<int>& uncompared, Exposure_shifts& shifts) {
  return align_exposures_seeded(exposures, progress, g_align_seed, &uncompared, &shifts);
}

// The merge as HDR creation runs it; with align, "Align images" on (seeded with align_seed).
Hdr_image merged(std::vector<Exposure_planes>& planes, const std::vector<float>& times,
                 bool align = false, uint32_t align_seed = 1) {
  auto state = std::make_unique<Assembly_state>();
  Assembly_settings settings;  // sRGB
  settings.align = align;
  settings.align_exposures = align_seeded;
  g_align_seed = align_seed;
  Silent_progress progress;
  Message_questions questions;  // sRGB asks nothing
  const uint32_t w = planes.empty() ? 0 : planes[0].width;
  const uint32_t h = planes.empty() ? 0 : planes[0].height;
  Hdr_image result(int(w), int(h), 1, 3, 0.f);
  build_hdr(*state, result, planes, times, settings, progress, questions);
  return result;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

float luminance(const Hdr_image& r, uint64_t i) {
  const uint64_t plane = r.plane_size();
  const float* v = r.data();
  return 0.2126f * v[i] + 0.7152f * v[plane + i] + 0.0722f * v[2 * plane + i];
}

// |log2| of merged over true radiance (frame 2's view offset by ox, oy), every channel.
std::vector<double> log_errors(const Hdr_image& r, int ox, int oy, const std::vector<bool>* only) {
  const Scene& s = scene();
  const uint64_t plane = r.plane_size();
  std::vector<double> errors;
  for (uint32_t y = 0; y < k_height; ++y)
    for (uint32_t x = 0; x < k_width; ++x) {
      const uint64_t i = uint64_t(y) * k_width + x;
      if (only && !(*only)[i]) continue;
      for (int c = 0; c < 3; ++c) {
        const double v = r.data()[c * plane + i];
        const double truth = s.at(c, x + ox, y + oy);
        errors.push_back(v > 0 ? std::abs(std::log2(v / truth)) : 30.0);
      }
    }
  return errors;
}

// Pixels with a channel at 255 in the shortest frame, and of them those darker than half
// the median of the unclipped pixels that border their clipped area.
void dark_clipped(const Bracket& b, const Hdr_image& r, double& clipped, double& dark) {
  const uint64_t plane = uint64_t(k_width) * k_height;
  std::vector<bool> is_clipped(plane);
  for (uint64_t i = 0; i < plane; ++i)
    is_clipped[i] =
        b.pixels[0][i] == 255 || b.pixels[0][plane + i] == 255 || b.pixels[0][2 * plane + i] == 255;
  std::vector<int> label(plane, -1);
  clipped = dark = 0;
  std::vector<uint64_t> area, stack;
  std::vector<float> ring;
  std::vector<int> ring_mark(plane, -1);
  int next = 0;
  for (uint64_t start = 0; start < plane; ++start) {
    if (!is_clipped[start] || label[start] != -1) continue;
    area.clear();
    ring.clear();
    stack = {start};
    label[start] = next;
    while (!stack.empty()) {
      const uint64_t i = stack.back();
      stack.pop_back();
      area.push_back(i);
      const int64_t x = int64_t(i % k_width), y = int64_t(i / k_width);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int64_t nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= k_width || ny >= k_height) continue;
          const uint64_t j = uint64_t(ny) * k_width + uint64_t(nx);
          if (is_clipped[j]) {
            if (label[j] == -1) {
              label[j] = next;
              stack.push_back(j);
            }
          } else if (ring_mark[j] != next) {
            ring_mark[j] = next;
            ring.push_back(luminance(r, j));
          }
        }
    }
    ++next;
    if (ring.empty()) continue;
    std::vector<double> around(ring.begin(), ring.end());
    const double reference = median(around);
    clipped += double(area.size());
    for (uint64_t i : area) dark += luminance(r, i) < 0.5 * reference;
  }
}

void BM_scene_bracket_merge(benchmark::State& state) {
  Bracket b(false);
  Hdr_image result;
  for (auto _ : state) result = merged(b.planes, b.times);
  double clipped = 0, dark = 0;
  dark_clipped(b, result, clipped, dark);
  const uint64_t plane = uint64_t(k_width) * k_height;
  std::vector<bool> in_clipped(plane);
  for (uint64_t i = 0; i < plane; ++i)
    in_clipped[i] =
        b.pixels[0][i] == 255 || b.pixels[0][plane + i] == 255 || b.pixels[0][2 * plane + i] == 255;
  state.counters["clipped_in_shortest"] = clipped;
  state.counters["dark_share_pct"] = 100 * dark / std::max(1.0, clipped);
  state.counters["median_log2_err"] = median(log_errors(result, k_pad, k_pad, nullptr));
  state.counters["median_log2_err_clipped"] = median(log_errors(result, k_pad, k_pad, &in_clipped));
}
BENCHMARK(BM_scene_bracket_merge)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The translation that turned frame `original` into `aligned` (new(x, y) = old(x + dx,
// y + dy)), compared over the middle of the frame; false when none within 60 pixels.
bool applied_shift(const std::vector<uint8_t>& original, const std::vector<uint8_t>& aligned,
                   int& dx, int& dy) {
  for (int ty = -60; ty <= 60; ++ty)
    for (int tx = -60; tx <= 60; ++tx) {
      bool same = true;
      for (uint32_t y = 100; same && y < k_height - 100; y += 7)
        for (uint32_t x = 100; same && x < k_width - 100; x += 5)
          same = aligned[uint64_t(y) * k_width + x] ==
                 original[uint64_t(int64_t(y) + ty) * k_width + uint64_t(int64_t(x) + tx)];
      if (same) {
        dx = tx, dy = ty;
        return true;
      }
    }
  return false;
}

// Share of values more than 1 EV off, away from the borders the shifts uncover (or, with
// border, within 16 pixels of the frame's edge only).
double off_by_a_stop_pct(const Hdr_image& r, int ox, int oy, bool border = false) {
  const std::vector<double> errors = log_errors(r, ox, oy, nullptr);
  uint64_t off = 0, counted = 0;
  for (uint32_t y = 0; y < k_height; ++y)
    for (uint32_t x = 0; x < k_width; ++x) {
      if (border == !(x < 16 || y < 16 || x + 16 >= k_width || y + 16 >= k_height)) continue;
      const uint64_t i = (uint64_t(y) * k_width + x) * 3;
      for (int c = 0; c < 3; ++c, ++counted) off += errors[i + uint64_t(c)] > 1.0;
    }
  return 100.0 * double(off) / double(counted);
}

void BM_scene_bracket_alignment(benchmark::State& state) {
  const Bracket shifted(true);
  Bracket b(true);
  Silent_progress progress;
  for (auto _ : state) {
    state.PauseTiming();
    b.pixels = shifted.pixels;
    b.planes.clear();
    for (auto& p : b.pixels) b.planes.push_back({p.data(), k_width, k_height, 3});
    state.ResumeTiming();
    align_exposures_seeded(b.planes, progress, uint32_t(state.range(0)));
  }
  // Pairwise shifts found: the view of frame m against frame m - 1 (the translation of
  // frame m - 1 minus that of frame m).
  const size_t mid = b.pixels.size() / 2;
  std::vector<int> sx(b.pixels.size()), sy(b.pixels.size());
  int found = 0;
  for (size_t m = 0; m < b.pixels.size(); ++m)
    if (!applied_shift(shifted.pixels[m], b.pixels[m], sx[m], sy[m])) sx[m] = sy[m] = 999;
  for (size_t m = 1; m < b.pixels.size(); ++m) {
    const int dx = sx[m - 1] - sx[m], dy = sy[m - 1] - sy[m];
    state.counters["pair" + std::to_string(m) + "_dx"] = dx;
    state.counters["pair" + std::to_string(m) + "_dy"] = dy;
    found += dx == k_step_x && dy == k_step_y;
  }
  state.counters["pairs_found"] = found;
  for (size_t m = 0; m < shifted.pixels.size(); ++m) {
    const uint64_t plane = uint64_t(k_width) * k_height;
    uint64_t clipped = 0;
    for (uint64_t i = 0; i < plane; ++i) clipped += shifted.pixels[m][plane + i] > 250;
    state.counters["frame" + std::to_string(m) + "_clipped_pct"] =
        100.0 * double(clipped) / double(plane);
  }
  const int ox = k_pad + k_step_x * int(mid), oy = k_pad + k_step_y * int(mid);
  // The merge of the bracket with "Align images", as HDR creation runs it.
  Bracket to_align(true);
  const Hdr_image aligned = merged(to_align.planes, to_align.times, true, uint32_t(state.range(0)));
  state.counters["off_1ev_pct_aligned"] = off_by_a_stop_pct(aligned, ox, oy);
  state.counters["off_1ev_pct_aligned_border"] = off_by_a_stop_pct(aligned, ox, oy, true);
  uint64_t zero = 0;
  const uint64_t plane = aligned.plane_size();
  for (uint64_t i = 0; i < plane; ++i)
    zero += aligned.data()[i] == 0.f && aligned.data()[plane + i] == 0.f &&
            aligned.data()[2 * plane + i] == 0.f;
  state.counters["zero_pixels_aligned"] = double(zero);
  Bracket unaligned(true);
  state.counters["off_1ev_pct_unaligned"] =
      off_by_a_stop_pct(merged(unaligned.planes, unaligned.times), ox, oy);
  Bracket unshifted(false);
  state.counters["off_1ev_pct_unshifted_bracket"] =
      off_by_a_stop_pct(merged(unshifted.planes, unshifted.times), k_pad, k_pad);
}
BENCHMARK(BM_scene_bracket_alignment)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Single pixels at the clip level, merged with the sRGB response. A grey pixel at levels
// 247..252 in the shortest frame whose longer frames JPEG ringing left at 252: the merge
// as a share of the shortest frame's estimate, and the largest jump between adjacent
// levels, for the two-frame bracket (times 1, 4) and the five frames of the scene. And a
// saturated red light: red at 255 in every frame, luminance level 127 in the shortest:
// its red against the lower bound f_inv(255) / t_min that the shortest frame proves.
void BM_clip_level_cases(benchmark::State& state) {
  const Fixed_responses responses = make_fixed_responses();
  const float* f_inv = responses.f_inv_srgb.data();
  auto merge_grey = [&](const std::vector<float>& times, int first, int last, uint8_t longer) {
    const uint32_t w = uint32_t(last - first + 1);
    std::vector<std::vector<uint8_t>> pixels(times.size(), std::vector<uint8_t>(w * 3, longer));
    for (int z = first; z <= last; ++z)
      for (int c = 0; c < 3; ++c) pixels[0][c * w + uint32_t(z - first)] = uint8_t(z);
    std::vector<Exposure_planes> planes;
    for (auto& p : pixels) planes.push_back({p.data(), w, 1, 3});
    const Hdr_image r = merged(planes, times);
    std::vector<double> share;
    for (int z = first; z <= last; ++z)
      share.push_back(r.data()[z - first] / (f_inv[z] / times[0]));
    return share;
  };
  std::vector<double> two, five;
  for (auto _ : state) {
    two = merge_grey({1.f, 4.f}, 247, 252, 252);
    five = merge_grey(k_times, 247, 252, 252);
  }
  auto largest_jump_pct = [](const std::vector<double>& share) {
    double jump = 0;
    for (size_t i = 1; i < share.size(); ++i)
      jump = std::max(jump, 100 * std::abs(share[i] / share[i - 1] - 1));
    return jump;
  };
  state.counters["two_frames_249_pct"] = 100 * two[2];
  state.counters["two_frames_250_pct"] = 100 * two[3];
  state.counters["two_frames_largest_jump_pct"] = largest_jump_pct(two);
  state.counters["five_frames_249_pct"] = 100 * five[2];
  state.counters["five_frames_largest_jump_pct"] = largest_jump_pct(five);

  // The red light: green and blue at level 92 in the shortest frame, as the response
  // gives them in the longer ones.
  const float gb = f_inv[92];
  std::vector<std::vector<uint8_t>> red(k_times.size(), std::vector<uint8_t>(3));
  std::vector<Exposure_planes> planes;
  for (size_t m = 0; m < k_times.size(); ++m) {
    red[m] = {255, srgb_level(gb * k_times[m], f_inv), srgb_level(gb * k_times[m], f_inv)};
    planes.push_back({red[m].data(), 1, 1, 3});
  }
  const Hdr_image r = merged(planes, k_times);
  state.counters["red_light_ratio_to_bound"] = r.data()[0] / (f_inv[255] / k_times[0]);
}
BENCHMARK(BM_clip_level_cases)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// --- Dark areas beside OpenCV's Robertson merge -------------------------------------------

// A room lit by one window: a warm wooden ceiling and floor, walls falling off away from
// the window, a dark corner under a table, and the sky outside, bright enough to clip in
// the longer frames. Planar RGB over the frame, in the unit of Scene.
std::vector<float> room_radiance() {
  const Fractal grain(4), sky(5), dust(6);
  std::vector<float> radiance(size_t(k_width) * k_height * 3);
  const double wx0 = 0.56 * k_width, wx1 = 0.8 * k_width, wy0 = 0.22 * k_height,
               wy1 = 0.6 * k_height;
  const double lx = (wx0 + wx1) / 2, ly = (wy0 + wy1) / 2;
  for (uint32_t y = 0; y < k_height; ++y)
    for (uint32_t x = 0; x < k_width; ++x) {
      float v = 0.f;
      float tint[3] = {0.95f, 0.9f, 0.8f};
      const double d = std::hypot(x - lx, y - ly);
      const bool bar = std::abs(x - lx) < 5 || std::abs(y - ly) < 5;
      if (x >= wx0 && x < wx1 && y >= wy0 && y < wy1 && !bar) {
        v = float(0.06 * std::exp2(1.5 * sky.octaves(x / 120.0, y / 60.0, 5)));
        tint[0] = 0.8f, tint[1] = 0.92f, tint[2] = 1.15f;
      } else if (x >= wx0 - 12 && x < wx1 + 12 && y >= wy0 - 12 && y < wy1 + 12) {
        v = 0.004f;  // the window frame against the light
      } else if (y < 0.16 * k_height) {
        // Planks along x: grain, and a seam every 64 rows.
        const float g = grain.octaves(x / 200.0, y / 6.0, 5);
        v = float(0.0025 * std::exp2(1.2 * g) * (int(y) % 64 < 2 ? 0.4 : 1.0) *
                  (0.4 + 0.6 * std::exp(-d / 700)));
        tint[0] = 1.f, tint[1] = 0.68f, tint[2] = 0.42f;
      } else if (y > 0.78 * k_height) {
        const float g = grain.octaves(x / 150.0 + 40, y / 10.0, 5);
        v = float(0.008 * std::exp2(g) * std::exp(-d / 900));
        tint[0] = 0.9f, tint[1] = 0.62f, tint[2] = 0.4f;
        if (x > 0.12 * k_width && x < 0.36 * k_width) v *= 0.08f;  // under the table
      } else {
        v = float((0.002 + 0.03 * std::exp(-d / 450)) *
                  std::exp2(0.3 * dust.octaves(x / 60.0, y / 60.0, 4)));
      }
      for (int c = 0; c < 3; ++c) radiance[(size_t(c) * k_height + y) * k_width + x] = v * tint[c];
    }
  return radiance;
}

// The scene bracket's scene as seen by its unshifted frames, or the room.
const std::vector<float>& truth(int which) {
  static const std::vector<float> sunlit = [] {
    const Scene& s = scene();
    std::vector<float> r(size_t(k_width) * k_height * 3);
    for (int c = 0; c < 3; ++c)
      for (uint32_t y = 0; y < k_height; ++y)
        for (uint32_t x = 0; x < k_width; ++x)
          r[(size_t(c) * k_height + y) * k_width + x] = s.at(c, x + k_pad, y + k_pad);
    return r;
  }();
  static const std::vector<float> room = room_radiance();
  return which == 0 ? sunlit : room;
}

// A digital-like bracket: frames 2 EV apart centred on relative exposure 16, Gaussian read
// noise of `noise` linear levels (of 255), the x^2.2 curve, rounding to 8 bits, and a black
// level: a floor the encoding lifts the darkest level to, the scale compressed above it.
struct Noisy_bracket {
  std::vector<std::vector<uint8_t>> pixels;
  std::vector<Exposure_planes> planes;
  std::vector<float> times;

  Noisy_bracket(const std::vector<float>& radiance, int frames, float noise, int black) {
    const uint64_t plane = uint64_t(k_width) * k_height;
    for (int m = 0; m < frames; ++m) {
      times.push_back(16.f * std::exp2(2.f * float(m - frames / 2)));
      std::mt19937 rng(uint32_t(101 + m));
      std::normal_distribution<float> normal(0.f, 1.f);
      pixels.emplace_back(plane * 3);
      for (uint64_t i = 0; i < plane * 3; ++i) {
        const float linear =
            255.f * radiance[i] * times[m] + (noise > 0.f ? noise * normal(rng) : 0.f);
        const float x = std::clamp(linear / 255.f, 0.f, 1.f);
        pixels[m][i] = uint8_t(std::lround(black + (255.f - black) * std::pow(x, 1.f / 2.2f)));
      }
    }
    for (auto& p : pixels) planes.push_back({p.data(), k_width, k_height, 3});
  }
};

// The same bracket merged by OpenCV's Robertson merge given the sRGB curve x^2.2, planar RGB.
std::vector<float> robertson(const Noisy_bracket& b) {
#ifdef VELTRUM_HAVE_OPENCV_PHOTO
  std::vector<cv::Mat> images;
  for (const auto& e : b.planes) {
    std::vector<cv::Mat> channels;
    for (int c = 2; c >= 0; --c)  // OpenCV keeps blue first
      channels.emplace_back(int(k_height), int(k_width), CV_8UC1,
                            const_cast<uint8_t*>(e.plane(uint32_t(c))));
    images.emplace_back();
    cv::merge(channels, images.back());
  }
  const Fixed_responses responses = make_fixed_responses();
  cv::Mat response(256, 1, CV_32FC3);
  for (int z = 0; z < 256; ++z) {
    const float v = responses.f_inv_srgb[size_t(z)];
    response.at<cv::Vec3f>(z) = cv::Vec3f(v, v, v);
  }
  cv::Mat hdr;
  cv::createMergeRobertson()->process(images, hdr, b.times, response);
  std::vector<cv::Mat> bgr;
  cv::split(hdr, bgr);
  const uint64_t plane = uint64_t(k_width) * k_height;
  std::vector<float> out(plane * 3);
  for (int c = 0; c < 3; ++c)
    std::copy(bgr[size_t(2 - c)].ptr<float>(), bgr[size_t(2 - c)].ptr<float>() + plane,
              out.begin() + ptrdiff_t(c * plane));
  return out;
#else
  (void)b;
  return {};
#endif
}

// Median |log2| and median signed log2 error of the channels of the chosen pixels (a value
// of 0 or less counts as 30 stops off).
struct Errors {
  double abs_median = 0, signed_median = 0;
};
Errors errors_over(const float* merged, const std::vector<float>& radiance,
                   const std::vector<uint64_t>& pixels) {
  const uint64_t plane = uint64_t(k_width) * k_height;
  std::vector<double> abs_err, signed_err;
  for (uint64_t i : pixels)
    for (uint64_t c = 0; c < 3; ++c) {
      const double v = merged[c * plane + i], t = radiance[c * plane + i];
      const double e = v > 0 ? std::log2(v / t) : -30.0;
      abs_err.push_back(std::abs(e));
      signed_err.push_back(e);
    }
  return {median(abs_err), median(signed_err)};
}

// Rows: scene (0 the sunlit scene, 1 the room), frames, read noise, black level. The
// darkest and brightest tenth of the scene by true luminance, and every pixel: ours beside
// Robertson's, and their ratio; the signed median error of the darkest tenth (a cast or a
// brightening shows there); channel values merged to exactly 0, and of them those where
// some frame reads above 0 (the bracket did see light there).
void BM_dark_areas_vs_robertson(benchmark::State& state) {
  const int which = int(state.range(0)), frames = int(state.range(1));
  const float noise = float(state.range(2));
  const int black = int(state.range(3));
  const std::vector<float>& radiance = truth(which);
  Noisy_bracket b(radiance, frames, noise, black);
  Hdr_image ours;
  for (auto _ : state) {
    std::vector<Exposure_planes> planes = b.planes;
    ours = merged(planes, b.times);
  }
  const std::vector<float> theirs = robertson(b);
  const uint64_t plane = uint64_t(k_width) * k_height;
  std::vector<std::pair<float, uint64_t>> by_luminance(plane);
  for (uint64_t i = 0; i < plane; ++i)
    by_luminance[i] = {
        0.2126f * radiance[i] + 0.7152f * radiance[plane + i] + 0.0722f * radiance[2 * plane + i],
        i};
  std::sort(by_luminance.begin(), by_luminance.end());
  std::vector<uint64_t> dark, bright, all(plane);
  for (uint64_t k = 0; k < plane; ++k) {
    all[k] = k;
    if (k < plane / 10) dark.push_back(by_luminance[k].second);
    if (k >= plane - plane / 10) bright.push_back(by_luminance[k].second);
  }
  auto report = [&](const char* name, const std::vector<uint64_t>& pixels, bool bias) {
    const Errors mine = errors_over(ours.data(), radiance, pixels);
    state.counters[name] = mine.abs_median;
    if (bias) state.counters["dark_bias"] = mine.signed_median;
    if (theirs.empty()) return;
    const Errors cv = errors_over(theirs.data(), radiance, pixels);
    state.counters[std::string(name) + "_cv"] = cv.abs_median;
    state.counters[std::string(name) + "_ratio"] = mine.abs_median / std::max(cv.abs_median, 1e-9);
    if (bias) state.counters["dark_bias_cv"] = cv.signed_median;
  };
  report("dark", dark, true);
  report("all", all, false);
  report("bright", bright, false);
  uint64_t zeros = 0, lit_zeros = 0, zeros_cv = 0;
  for (uint64_t i = 0; i < plane * 3; ++i) {
    if (!theirs.empty()) zeros_cv += theirs[i] == 0.f;
    if (ours.data()[i] != 0.f) continue;
    ++zeros;
    for (const auto& frame : b.pixels)
      if (frame[i] > 0) {
        ++lit_zeros;
        break;
      }
  }
  state.counters["zeros"] = double(zeros);
  state.counters["zeros_lit"] = double(lit_zeros);
  state.counters["zeros_cv"] = double(zeros_cv);
}
BENCHMARK(BM_dark_areas_vs_robertson)
    ->ArgNames({"scene", "frames", "noise", "black"})
    ->ArgsProduct({{0, 1}, {3, 5, 7}, {0, 1, 2, 3}, {0, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
