// A few NaN or infinite pixels leave what is computed over the rest of the picture alone:
// the display exposure, the tile, the histogram and the statistics of a picture with one
// NaN, one +inf and one -inf pixel equal those of the same picture without them, and
// those pixels show black (NaN, -inf) and white (+inf).
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "core/display_convert.h"
#include "core/hdr_image.h"
#include "core/thumbnail_pixels.h"
#include "hdr/tonemap_image.h"
#include "viewer/histogram_data.h"
#include "viewer/viewer_exposure.h"

namespace {

const float k_nan = std::numeric_limits<float>::quiet_NaN();
const float k_inf = std::numeric_limits<float>::infinity();

struct Place {
  uint32_t x, y;
};

// A picture and the three places that get a NaN, a +inf and a -inf pixel.
struct Picture {
  Hdr_image image;
  std::vector<Place> places;
};

// Three places in the brightest level and in the dark, on distinct tile pixels.
const std::vector<Place> k_places = {{40, 128}, {129, 70}, {200, 201}};

// 256 x 256 bright rings on black in four levels, constant over aligned 2 x 2 blocks: the
// tile (128 x 128) averages those blocks and holds the same few levels, so its exposure
// is set by its maximum.
Picture rings() {
  Hdr_image im(256, 256, 1, 3, 0.f);
  const float level[4] = {0.f, 0.05f, 0.3f, 1.f};
  cimg_forXY(im, x, y) {
    const float dx = float(x / 2) - 64.f, dy = float(y / 2) - 64.f;
    const float l = level[int(std::sqrt(dx * dx + dy * dy) / 6.f) % 4];
    im(x, y, 0, 0) = l;
    im(x, y, 0, 1) = 0.8f * l;
    im(x, y, 0, 2) = 0.5f * l;
  }
  im.type = k_type_exr;
  return {im, k_places};
}

// Richly graded, every pixel a level of its own, so that the exposure takes a percentile
// and a rank counted over all pixels rather than the measured ones reads another value.
// 60240 pixels: 0.92 and 0.97 of them end in .8, so that three pixels more or less move
// those ranks, and a twentieth of the measured pixels is not a twentieth of all.
Picture graded() {
  Hdr_image im(251, 240, 1, 3, 0.f);
  cimg_forXY(im, x, y) {
    // 7919 is prime to 60240: a permutation of the levels.
    const float v = 1e-4f * float(1 + (uint64_t(y * 251 + x) * 7919) % 60240);
    im(x, y, 0, 0) = v;
    im(x, y, 0, 1) = 0.7f * v;
    im(x, y, 0, 2) = 0.2f + 0.1f * v;
  }
  im.type = k_type_exr;
  return {im, k_places};
}

// 64 x 64 in four flat quadrants: the tile enlarges it, interpolating between a place and
// its neighbours.
Picture quadrants() {
  Hdr_image im(64, 64, 1, 3, 0.f);
  cimg_forXY(im, x, y) {
    const float l = x < 32 ? (y < 32 ? 1.f : 0.05f) : (y < 32 ? 0.3f : 0.f);
    for (int c = 0; c < 3; ++c) im(x, y, 0, c) = l;
  }
  im.type = k_type_exr;
  return {im, {{10, 10}, {16, 20}, {50, 50}}};
}

// The picture with its places set to these values in every channel.
Hdr_image with_values(const Picture& picture, const float (&values)[3]) {
  Hdr_image im = picture.image;
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) im(picture.places[i].x, picture.places[i].y, 0, c) = values[i];
  return im;
}

bool is_place(const Picture& picture, uint32_t x, uint32_t y) {
  for (const Place& p : picture.places)
    if (p.x == x && p.y == y) return true;
  return false;
}

// The picture without its places: its other pixels in one row, in the same order.
Hdr_image without_places(const Picture& picture, const Hdr_image& im) {
  std::vector<float> kept[3];
  cimg_forXY(im, x, y) {
    if (!is_place(picture, uint32_t(x), uint32_t(y)))
      for (int c = 0; c < 3; ++c) kept[c].push_back(im(x, y, 0, c));
  }
  Hdr_image row(uint32_t(kept[0].size()), 1, 1, 3, 0.f);
  for (int c = 0; c < 3; ++c) std::copy(kept[c].begin(), kept[c].end(), row.data(0, 0, 0, c));
  row.type = im.type;
  return row;
}

using Figures = std::vector<double>;

Figures exposure_of(const Hdr_image& im) {
  return {first_display_factor(im), display_scale(im), mean_exposure_scale(im)};
}

Figures histograms_of(const Hdr_image& im) {
  const float *r, *g, *b;
  rgb_planes(im, r, g, b);
  Histogram_cache cache;
  cache.set_planes(r, g, b, im.plane_size());
  Figures f;
  for (int channel = 0; channel < k_hist_channels; ++channel)
    for (int scale = 0; scale < k_hist_scales; ++scale) {
      const uint32_t* counts = cache.histogram(channel, scale);
      f.insert(f.end(), counts, counts + k_histogram_bins);
    }
  return f;
}

Figures statistics_of(const Hdr_image& im) {
  Image_stats s;
  dynamic_range(s, im);
  return {double(s.computed), s.range_log10, s.range_ev, s.range_log10_99, s.range_log10_95};
}

Figures tile_of(const Hdr_image& im) {
  Hdr_image copy = im;
  const Thumbnail_planes t = thumbnail_from_image(copy, k_type_exr);
  return Figures(t.data.begin(), t.data.end());
}

// How the figures of a picture with unmeasured pixels are compared with those without.
enum class Compare {
  without_places,  // equal to the figures of its other pixels alone
  tile_shown,      // the clean tile, the places' tile pixels black (NaN, -inf) or white
  tile_far,        // the clean tile beyond 4 tile pixels of a place; black or white there
};

struct Unmeasured_case {
  const char* name;
  Picture (*picture)();
  Figures (*figures)(const Hdr_image&);
  Compare compare;
};

void PrintTo(const Unmeasured_case& c, std::ostream* os) { *os << c.name; }

// How +inf reaches the program: as itself (images computed in memory), or as the largest
// float (the loaders clamp it so).
struct Infinity_form {
  const char* name;
  float positive;
};

void PrintTo(const Infinity_form& f, std::ostream* os) { *os << f.name; }

class Unmeasured_pixels
    : public ::testing::TestWithParam<std::tuple<Unmeasured_case, Infinity_form>> {};

TEST_P(Unmeasured_pixels, LeaveTheFiguresOfTheRestAlone) {
  const Unmeasured_case& c = std::get<0>(GetParam());
  const float values[3] = {k_nan, std::get<1>(GetParam()).positive, -k_inf};
  const Picture picture = c.picture();
  const Hdr_image dirty = with_values(picture, values);
  const Figures got = c.figures(dirty);
  if (c.compare == Compare::without_places) {
    EXPECT_EQ(got, c.figures(without_places(picture, dirty)));
    return;
  }
  // Tiles: planes of tw x th bytes.
  const Figures clean = tile_of(picture.image);
  ASSERT_EQ(got.size(), clean.size());
  const double scale = 128.0 / picture.image.width();
  const uint32_t tw = 128, th = uint32_t(got.size() / 3 / tw);
  for (uint32_t y = 0; y < th; ++y)
    for (uint32_t x = 0; x < tw; ++x) {
      int near = -1;  // the place whose tile pixel this is, or near which it lies
      for (int i = 0; i < 3; ++i) {
        const double px = std::floor(picture.places[size_t(i)].x * scale),
                     py = std::floor(picture.places[size_t(i)].y * scale);
        const double reach = c.compare == Compare::tile_far ? 4 : 0;
        if (std::fabs(x - px) <= reach && std::fabs(y - py) <= reach) near = i;
        if (x == px && y == py) {
          near = i;
          break;
        }
      }
      for (uint32_t ch = 0; ch < 3; ++ch) {
        const size_t at = size_t(ch) * tw * th + size_t(y) * tw + x;
        const double shown = near == 1 ? 255 : 0;
        const bool on_place = near >= 0 &&
                              x == std::floor(picture.places[size_t(near)].x * scale) &&
                              y == std::floor(picture.places[size_t(near)].y * scale);
        if (near < 0) {
          ASSERT_EQ(got[at], clean[at]) << x << ", " << y;
        } else if (on_place) {
          ASSERT_EQ(got[at], shown) << x << ", " << y;
        }
      }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unmeasured_pixels,
    ::testing::Combine(
        ::testing::Values(
            Unmeasured_case{"RingsExposure", rings, exposure_of, Compare::without_places},
            Unmeasured_case{"GradedExposure", graded, exposure_of, Compare::without_places},
            Unmeasured_case{"RingsHistogram", rings, histograms_of, Compare::without_places},
            Unmeasured_case{"GradedHistogram", graded, histograms_of, Compare::without_places},
            Unmeasured_case{"RingsStatistics", rings, statistics_of, Compare::without_places},
            Unmeasured_case{"GradedStatistics", graded, statistics_of, Compare::without_places},
            Unmeasured_case{"RingsTile", rings, tile_of, Compare::tile_shown},
            Unmeasured_case{"EnlargedTile", quadrants, tile_of, Compare::tile_far}),
        ::testing::Values(Infinity_form{"Infinity", k_inf},
                          Infinity_form{"LargestFloat", FLT_MAX})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// The viewer keeps +inf standing for +inf through its exposure steps, so that a step
// that darkens never turns the loaders' largest float into an ordinary bright value.
TEST(Unmeasured_pixels_in_the_viewer, StayOutOfTheExposureThroughEveryStep) {
  const Picture picture = rings();
  Hdr_image im = with_values(picture, {k_nan, FLT_MAX, -k_inf});
  const Value_extent before = value_extent(im);
  EXPECT_EQ(before.max, 1.f);
  scale_image(im, 0.25f);
  EXPECT_EQ(value_extent(im).max, 0.25f);
  EXPECT_EQ(im(k_places[1].x, k_places[1].y, 0, 0), k_inf);
  EXPECT_TRUE(std::isnan(im(k_places[0].x, k_places[0].y, 0, 0)));
  EXPECT_EQ(im(k_places[2].x, k_places[2].y, 0, 0), -k_inf);
  // Lighter: a step that keeps the measured values finite fits, whatever +inf does.
  EXPECT_TRUE(exposure_factor_fits(1e30f, value_extent(im)));
}

// Tone mapping shows the unmeasured pixels black and white and maps the others as it maps
// the picture without them: within one level, since each is replaced by a neighbour for
// the operators (a copy of one of 65533 values).
class Unmeasured_tone_mapping : public ::testing::TestWithParam<uint32_t> {};

TEST_P(Unmeasured_tone_mapping, ShowsThemAndMapsTheRestAsWithoutThem) {
  Tonemap_settings s;
  s.type = GetParam();
  const float values[3] = {k_nan, FLT_MAX, -k_inf};
  const Picture picture = graded();
  Hdr_image clean = picture.image;
  Hdr_image dirty = with_values(picture, values);
  tonemap_image(clean, s);
  tonemap_image(dirty, s);
  int worst = 0;
  cimg_forXYC(clean, x, y, c) {
    int place = -1;
    for (int i = 0; i < 3; ++i)
      if (k_places[size_t(i)].x == uint32_t(x) && k_places[size_t(i)].y == uint32_t(y)) place = i;
    if (place >= 0) {
      EXPECT_EQ(dirty(x, y, 0, c), place == 1 ? 255.f : 0.f) << "place " << place;
      continue;
    }
    worst = std::max(worst, int(std::lround(std::fabs(dirty(x, y, 0, c) - clean(x, y, 0, c)))));
  }
  EXPECT_LE(worst, 1);
}

INSTANTIATE_TEST_SUITE_P(Types, Unmeasured_tone_mapping,
                         ::testing::Values(k_tonemap_automatic, k_tonemap_global, k_tonemap_local,
                                           k_tonemap_interactive, k_tonemap_asymmetric));

}  // namespace
