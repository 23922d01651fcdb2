// An OpenEXR header's framing moved with the pixels: the display window turns as a frame,
// the data window with the pixels inside it, crops take their part, resizes scale both;
// pixel aspect and screen window follow quarter turns; the preview turns and crops.
#include "core/exr_metadata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/source_geometry.h"

namespace {

Imath::Box2i box(int x0, int y0, int x1, int y1) {
  return Imath::Box2i(Imath::V2i(x0, y0), Imath::V2i(x1, y1));
}

std::string text(const Imath::Box2i& b) {
  return "(" + std::to_string(b.min.x) + "," + std::to_string(b.min.y) + ")-(" +
         std::to_string(b.max.x) + "," + std::to_string(b.max.y) + ")";
}

// One edit: 't' a turn by a degrees, 'f' a mirror about axis a, 'c' a crop of c x d pixels
// from (a, b).
struct Edit {
  char kind;
  int a = 0, b = 0, c = 0, d = 0;
};

struct Frame_case {
  const char* name;
  Imath::Box2i display, data;
  std::vector<Edit> edits;
};

class MovedFrame : public ::testing::TestWithParam<Frame_case> {};

// The pixels' own geometry and that of the display frame (turned and mirrored as the
// pixels, never cropped) must agree: every present pixel, where the moved windows put it
// in the moved frame, leads back through the frame's turns to where it was in the frame
// read. The display window keeps its corner and takes the frame's turned size.
TEST_P(MovedFrame, EveryPixelKeepsItsPlaceInTheTurnedFrame) {
  const Frame_case& c = GetParam();
  uint32_t w = uint32_t(c.data.max.x - c.data.min.x + 1);
  uint32_t h = uint32_t(c.data.max.y - c.data.min.y + 1);
  uint32_t fw = uint32_t(c.display.max.x - c.display.min.x + 1);
  uint32_t fh = uint32_t(c.display.max.y - c.display.min.y + 1);
  Source_geometry pixels, frame;
  pixels.reset(w, h);
  frame.reset(fw, fh);
  for (const Edit& e : c.edits) {
    if (e.kind == 't') {
      pixels.turn(e.a, w, h);
      frame.turn(e.a, fw, fh);
      if (e.a % 180 != 0) std::swap(w, h), std::swap(fw, fh);
    } else if (e.kind == 'f') {
      pixels.flip(char(e.a), w, h);
      frame.flip(char(e.a), fw, fh);
    } else {
      pixels.crop(e.a, e.b);
      w = uint32_t(e.c);
      h = uint32_t(e.d);
    }
  }
  Exr_frame read;
  read.display = c.display;
  read.data = c.data;
  const Exr_frame moved = moved_frame(read, pixels, w, h);
  SCOPED_TRACE("display " + text(moved.display) + ", data " + text(moved.data));
  EXPECT_EQ(moved.display.min, c.display.min);
  EXPECT_EQ(int64_t(moved.display.max.x) - moved.display.min.x + 1, fw);
  EXPECT_EQ(int64_t(moved.display.max.y) - moved.display.min.y + 1, fh);
  EXPECT_EQ(int64_t(moved.data.max.x) - moved.data.min.x + 1, w);
  EXPECT_EQ(int64_t(moved.data.max.y) - moved.data.min.y + 1, h);
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      const int64_t u = pixels.m[0] * x + pixels.m[1] * y + pixels.t[0];
      const int64_t v = pixels.m[2] * x + pixels.m[3] * y + pixels.t[1];
      const int64_t qx = x + moved.data.min.x - moved.display.min.x;
      const int64_t qy = y + moved.data.min.y - moved.display.min.y;
      ASSERT_EQ(frame.m[0] * qx + frame.m[1] * qy + frame.t[0], u + c.data.min.x - c.display.min.x)
          << x << "," << y;
      ASSERT_EQ(frame.m[2] * qx + frame.m[3] * qy + frame.t[1], v + c.data.min.y - c.display.min.y)
          << x << "," << y;
    }
}

// Windows: a crop window inside the frame, an overscan around it, the two equal, a frame
// away from the origin with a data window overlapping one corner.
const Imath::Box2i k_frame = box(0, 0, 9, 4);
const Frame_case k_frames[] = {
    {"InsideQuarterTurn", k_frame, box(2, 1, 4, 2), {{'t', 90}}},
    {"InsideHalfTurn", k_frame, box(2, 1, 4, 2), {{'t', 180}}},
    {"InsideThreeQuarters", k_frame, box(2, 1, 4, 2), {{'t', -90}}},
    {"InsideMirroredRows", k_frame, box(2, 1, 4, 2), {{'f', 'x'}}},
    {"InsideMirroredColumns", k_frame, box(2, 1, 4, 2), {{'f', 'y'}}},
    {"InsideTransposed", k_frame, box(2, 1, 4, 2), {{'t', 90}, {'f', 'x'}}},
    {"OverscanQuarterTurn", k_frame, box(-3, -2, 12, 6), {{'t', 90}}},
    {"OverscanMirrored", k_frame, box(-3, -2, 12, 6), {{'f', 'x'}}},
    {"EqualWindowsTurnedTwice", k_frame, k_frame, {{'t', 90}, {'t', 90}}},
    {"OffsetFrameCorner", box(5, -3, 14, 2), box(11, -5, 17, 0), {{'t', 90}, {'f', 'y'}}},
    {"CroppedThenTurned", k_frame, box(-3, -2, 12, 6), {{'c', 4, 1, 6, 5}, {'t', 90}}},
    {"TurnedThenCropped", k_frame, box(2, 1, 4, 2), {{'t', 90}, {'c', 0, 1, 2, 2}}},
};

INSTANTIATE_TEST_SUITE_P(Windows, MovedFrame, ::testing::ValuesIn(k_frames),
                         [](const auto& info) { return std::string(info.param.name); });

// The same, worked by hand: the frame 10 x 5 turned clockwise is 5 x 10; the old
// bottom-left data pixel (2, 2) ends at the top-left of the new data window.
TEST(MovedFrameByHand, QuarterTurnAndCrop) {
  Exr_frame read;
  read.display = k_frame;
  read.data = box(2, 1, 4, 2);
  Source_geometry g;
  g.reset(3, 2);
  g.turn(90, 3, 2);
  Exr_frame moved = moved_frame(read, g, 2, 3);
  EXPECT_EQ(text(moved.display), "(0,0)-(4,9)");
  EXPECT_EQ(text(moved.data), "(2,2)-(3,4)");
  g.reset(3, 2);
  g.crop(1, 1);
  moved = moved_frame(read, g, 2, 1);
  EXPECT_EQ(text(moved.display), "(0,0)-(9,4)");
  EXPECT_EQ(text(moved.data), "(3,2)-(4,2)");
}

struct Resize_case {
  const char* name;
  Imath::Box2i display, data;
  int degrees;
  uint32_t width, height;  // after the resize
  const char *moved_display, *moved_data;
};

class ResizedFrame : public ::testing::TestWithParam<Resize_case> {};

// Resized: both windows scaled about the display window's corner by the factors between
// the present size and the size read (turned first where the pixels were).
TEST_P(ResizedFrame, BothWindowsScale) {
  const Resize_case& c = GetParam();
  Exr_frame read;
  read.display = c.display;
  read.data = c.data;
  const uint32_t w = uint32_t(c.data.max.x - c.data.min.x + 1);
  const uint32_t h = uint32_t(c.data.max.y - c.data.min.y + 1);
  Source_geometry g;
  g.reset(w, h);
  g.turn(c.degrees, w, h);
  g.resample();
  const Exr_frame moved = moved_frame(read, g, c.width, c.height);
  EXPECT_EQ(text(moved.display), c.moved_display);
  EXPECT_EQ(text(moved.data), c.moved_data);
}

const Resize_case k_resizes[] = {
    {"EqualWindowsHalved", box(0, 0, 99, 49), box(0, 0, 99, 49), 0, 50, 25, "(0,0)-(49,24)",
     "(0,0)-(49,24)"},
    {"OverscanHalved", box(0, 0, 19, 11), box(-2, -1, 21, 12), 0, 12, 7, "(0,0)-(9,5)",
     "(-1,-1)-(10,5)"},
    {"CornerAwayFromOriginDoubled", box(10, 20, 19, 24), box(12, 21, 15, 22), 0, 8, 4,
     "(10,20)-(29,29)", "(14,22)-(21,25)"},
    // Turned, the frame is 5 x 10 and the data window (2, 2)-(3, 4); then 2 and 3 times.
    {"TurnedAndStretched", box(0, 0, 9, 4), box(2, 1, 4, 2), 90, 4, 9, "(0,0)-(9,29)",
     "(4,6)-(7,14)"},
};

INSTANTIATE_TEST_SUITE_P(Windows, ResizedFrame, ::testing::ValuesIn(k_resizes),
                         [](const auto& info) { return std::string(info.param.name); });

struct Screen_case {
  const char* name;
  std::vector<Edit> edits;
  float aspect, centre_x, centre_y, width;
};

class MovedScreen : public ::testing::TestWithParam<Screen_case> {};

// A frame of 100 x 50 pixels of aspect 2 whose screen window is 1.5 wide about (0.3, 0.1):
// its height is 1.5 * 50 / (100 * 2) = 0.375, the next quarter turn's width; screen space
// has y up, so a clockwise turn takes the centre from (x, y) to (y, -x).
TEST_P(MovedScreen, AspectAndScreenWindowFollowTheTurns) {
  const Screen_case& c = GetParam();
  Exr_frame read;
  read.display = read.data = box(0, 0, 99, 49);
  read.pixel_aspect = 2.f;
  read.screen_centre = Imath::V2f(0.3f, 0.1f);
  read.screen_width = 1.5f;
  Source_geometry g;
  uint32_t w = 100, h = 50;
  g.reset(w, h);
  for (const Edit& e : c.edits) {
    if (e.kind == 't') {
      g.turn(e.a, w, h);
      if (e.a % 180 != 0) std::swap(w, h);
    } else {
      g.flip(char(e.a), w, h);
    }
  }
  const Exr_frame moved = moved_frame(read, g, w, h);
  EXPECT_FLOAT_EQ(moved.pixel_aspect, c.aspect);
  EXPECT_FLOAT_EQ(moved.screen_centre.x, c.centre_x);
  EXPECT_FLOAT_EQ(moved.screen_centre.y, c.centre_y);
  EXPECT_FLOAT_EQ(moved.screen_width, c.width);
}

const Screen_case k_screens[] = {
    {"Unchanged", {}, 2.f, 0.3f, 0.1f, 1.5f},
    {"Clockwise", {{'t', 90}}, 0.5f, 0.1f, -0.3f, 0.375f},
    {"CounterClockwise", {{'t', -90}}, 0.5f, -0.1f, 0.3f, 0.375f},
    {"HalfTurn", {{'t', 180}}, 2.f, -0.3f, -0.1f, 1.5f},
    {"MirroredRows", {{'f', 'x'}}, 2.f, -0.3f, 0.1f, 1.5f},
    {"MirroredColumns", {{'f', 'y'}}, 2.f, 0.3f, -0.1f, 1.5f},
};

INSTANTIATE_TEST_SUITE_P(Framing, MovedScreen, ::testing::ValuesIn(k_screens),
                         [](const auto& info) { return std::string(info.param.name); });

// A centre on the axes stays +0 under every mirror and turn (a -0 would change the header's
// bytes for nothing).
TEST(MovedScreenByHand, CentreAtTheOriginStaysPositiveZero) {
  Exr_frame read;
  read.display = read.data = box(0, 0, 3, 1);
  for (const Edit& e : {Edit{'f', 'x'}, Edit{'f', 'y'}, Edit{'t', 90}, Edit{'t', 180}}) {
    Source_geometry g;
    g.reset(4, 2);
    if (e.kind == 'f')
      g.flip(char(e.a), 4, 2);
    else
      g.turn(e.a, 4, 2);
    const Exr_frame moved = moved_frame(read, g, g.swaps_sides() ? 2 : 4, g.swaps_sides() ? 4 : 2);
    EXPECT_FALSE(std::signbit(moved.screen_centre.x)) << e.kind << e.a;
    EXPECT_FALSE(std::signbit(moved.screen_centre.y)) << e.kind << e.a;
  }
}

// Windows moved out of the file's coordinate range fall back to the plain frame.
TEST(MovedFrameByHand, BeyondTheCoordinateRangeFallsBackToTheOrigin) {
  Exr_frame read;
  read.display = box(2147483600, 0, 2147483639, 9);  // 40 x 10 near the largest x
  read.data = read.display;
  Source_geometry g;
  g.reset(40, 10);
  g.resample();
  const Exr_frame moved = moved_frame(read, g, 400, 100);
  EXPECT_EQ(text(moved.display), "(0,0)-(399,99)");
  EXPECT_EQ(text(moved.data), "(0,0)-(399,99)");
}

// A preview whose pixel (x, y) holds r = x, g = y, b = 7, a = 9.
Imf::PreviewImage numbered_preview(unsigned w, unsigned h) {
  Imf::PreviewImage p(w, h);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) p.pixel(x, y) = Imf::PreviewRgba(uint8_t(x), uint8_t(y), 7, 9);
  return p;
}

struct Preview_case {
  const char* name;
  std::vector<Edit> edits;  // on a 100 x 50 picture with a 10 x 5 preview
  unsigned width, height;   // of the preview moved
  // Where the moved preview's corners (0, 0) and (width - 1, height - 1) came from.
  int x0, y0, x1, y1;
};

class MovedPreview : public ::testing::TestWithParam<Preview_case> {};

TEST_P(MovedPreview, TurnsAndCropsWithThePixels) {
  const Preview_case& c = GetParam();
  Source_geometry g;
  uint32_t w = 100, h = 50;
  g.reset(w, h);
  for (const Edit& e : c.edits) {
    if (e.kind == 't') {
      g.turn(e.a, w, h);
      if (e.a % 180 != 0) std::swap(w, h);
    } else if (e.kind == 'f') {
      g.flip(char(e.a), w, h);
    } else if (e.kind == 'r') {
      g.resample();
      w = uint32_t(e.a), h = uint32_t(e.b);
    } else {
      g.crop(e.a, e.b);
      w = uint32_t(e.c), h = uint32_t(e.d);
    }
  }
  const Imf::PreviewImage moved = moved_preview(numbered_preview(10, 5), g, w, h);
  ASSERT_EQ(moved.width(), c.width);
  ASSERT_EQ(moved.height(), c.height);
  EXPECT_EQ(moved.pixel(0, 0).r, c.x0);
  EXPECT_EQ(moved.pixel(0, 0).g, c.y0);
  EXPECT_EQ(moved.pixel(c.width - 1, c.height - 1).r, c.x1);
  EXPECT_EQ(moved.pixel(c.width - 1, c.height - 1).g, c.y1);
  EXPECT_EQ(moved.pixel(c.width / 2, 0).b, 7);
  EXPECT_EQ(moved.pixel(c.width / 2, 0).a, 9);
}

const Preview_case k_previews[] = {
    {"Clockwise", {{'t', 90}}, 5, 10, 0, 4, 9, 0},
    {"MirroredRows", {{'f', 'x'}}, 10, 5, 9, 0, 0, 4},
    {"HalfTurn", {{'t', 180}}, 10, 5, 9, 4, 0, 0},
    // The right half's columns 50..99 are the preview's 5..9; rows 10..29 its 1..2.
    {"Cropped", {{'c', 50, 10, 50, 20}}, 5, 2, 5, 1, 9, 2},
    // Columns 3..11 touch preview columns 0 and 1 (rounded outwards).
    {"CroppedThenTurned", {{'c', 3, 0, 9, 50}, {'t', -90}}, 5, 2, 1, 0, 0, 4},
    {"ResizedShowsTheWhole", {{'t', 90}, {'r', 25, 50}}, 5, 10, 0, 4, 9, 0},
};

INSTANTIATE_TEST_SUITE_P(Previews, MovedPreview, ::testing::ValuesIn(k_previews),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
