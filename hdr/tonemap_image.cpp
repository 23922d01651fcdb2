// The five tone-mapping types over an image, and the preview's pieces (see the header).
#include "hdr/tonemap_image.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/display_convert.h"
#include "core/geometry.h"
#include "core/hdr_image.h"
#include "core/luminance.h"
#include "core/mat_convert.h"
#include "core/measured_values.h"
#include "core/pixel_buffers.h"
#include "hdr/tonemap_asymmetric.h"
#include "hdr/tonemap_photographic.h"
#include "hdr/tonemap_photoreceptor.h"

namespace {

// The image library's nearest-neighbour interpolation code.
constexpr int k_interpolation_nearest = 1;

uint32_t scaled_side(uint32_t side, float scale) {
  const double s = std::trunc(double(side) * double(scale));
  return s >= 1.0 ? uint32_t(std::min(s, 2147483647.0)) : 1u;
}

// The pixels of an image that hold a value that is not measured (NaN, an infinity, the
// loaders' largest float for +inf), and how each is shown once tone-mapped.
struct Unmeasured_pixel {
  uint64_t index;
  bool white;  // +inf and no NaN; otherwise black
};

// Finds them and fills each with the nearest measured pixel before it in row order (after
// it for those at the start; black when there is none), so that they neither steer the
// operators' averages and bounds nor bleed through the local operator's blurs.
std::vector<Unmeasured_pixel> fill_unmeasured(Hdr_image& image) {
  std::vector<Unmeasured_pixel> found;
  if (image.spectrum() < 3) return found;  // the operators refuse it
  float *r, *g, *b;
  rgb_planes(image, r, g, b);
  const uint64_t n = image.plane_size();
  uint64_t last_measured = n;  // none yet
  for (uint64_t i = 0; i < n; ++i) {
    const float c[3] = {r[i], g[i], b[i]};
    if (is_measured_value(c[0]) && is_measured_value(c[1]) && is_measured_value(c[2])) {
      if (last_measured == n)  // the ones before the first measured pixel take its value
        for (const Unmeasured_pixel& u : found) {
          r[u.index] = c[0];
          g[u.index] = c[1];
          b[u.index] = c[2];
        }
      last_measured = i;
      continue;
    }
    const bool nan = std::isnan(c[0]) || std::isnan(c[1]) || std::isnan(c[2]);
    const bool positive_infinite = c[0] >= FLT_MAX || c[1] >= FLT_MAX || c[2] >= FLT_MAX;
    found.push_back({i, positive_infinite && !nan});
    const uint64_t from = last_measured;
    r[i] = from < n ? r[from] : 0.f;
    g[i] = from < n ? g[from] : 0.f;
    b[i] = from < n ? b[from] : 0.f;
  }
  return found;
}

void show_unmeasured(Hdr_image& image, const std::vector<Unmeasured_pixel>& pixels) {
  float *r, *g, *b;
  rgb_planes(image, r, g, b);
  for (const Unmeasured_pixel& u : pixels) {
    const float v = u.white ? 255.f : 0.f;
    r[u.index] = g[u.index] = b[u.index] = v;
  }
}

void run_operator(Hdr_image& image, const Tonemap_settings& s) {
  switch (s.type) {
    case k_tonemap_automatic:
    case k_tonemap_global:
    case k_tonemap_local:
    case k_tonemap_interactive: {
      Image_rows rows = image_to_rows(image);
      const int32_t w = int32_t(rows.width()), h = int32_t(rows.height());
      if (s.type == k_tonemap_interactive)
        tonemap_photoreceptor(rows.rows(), w, h, s.saturation, s.lightness, s.contrast, s.gamma,
                              s.user_contrast);
      else
        tonemap_photographic(rows.rows(), w, h, s.gamma, s.type);
      rows_to_image(rows, image);
      break;
    }
    case k_tonemap_asymmetric: {
      cv::Mat result;
      tonemap_asymmetric(result, image_to_mat(image), s.gamma);
      mat_into_image(result, image);
      break;
    }
    default:
      break;
  }
}

}  // namespace

void tonemap_image(Hdr_image& image, const Tonemap_settings& s) {
  if (s.type > k_tonemap_asymmetric) return;
  const std::vector<Unmeasured_pixel> unmeasured = fill_unmeasured(image);
  run_operator(image, s);
  show_unmeasured(image, unmeasured);
  image.stats = Image_stats{};  // the cached figures were those of the HDR values
}

Hdr_image preview_source(const Hdr_image& image, uint32_t box_w, uint32_t box_h) {
  const uint32_t iw = uint32_t(image.width()), ih = uint32_t(image.height());
  const float scale = fit_scale(box_w, box_h, iw, ih);
  Hdr_image preview;
  preview.type = image.type;
  // Straight from the source: no full-size copy of a large image is made.
  image
      .get_resize(int(scaled_side(iw, scale)), int(scaled_side(ih, scale)), -100, -100,
                  k_interpolation_nearest)
      .move_to(static_cast<cimg_library::CImg<float>&>(preview));
  return preview;
}

std::unique_ptr<uint32_t[]> preview_histogram(const Hdr_image& image) {
  const float *r, *g, *b;
  rgb_planes(image, r, g, b);
  const uint64_t n = image.plane_size();
  std::unique_ptr<float[]> lum = luminance_from_planes(r, g, b, n);
  return compute_histogram(lum.get(), n, uint32_t(k_preview_histogram_bins), false);
}

std::unique_ptr<uint8_t[]> preview_bytes(const Hdr_image& image) {
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[image.plane_size() * 3]);
  to_display_rgb8_interleaved(bytes.get(), image, k_type_new_ldr);
  return bytes;
}
