// The viewer's display path and controls under the X server: whole-image and
// visible-rectangle display, first-display exposure, exposure steps, zoom, readout,
// selection and a screenshot of a known image.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/display_convert.h"
#include "core/luminance.h"
#include "core/preferences_dlg.h"
#include "tests/support/fake_browser.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/viewer_windows.h"
#include "viewer/image_box_drv.h"
#include "viewer/image_dialog_drv.h"
#include "viewer/image_scroll.h"
#include "viewer/viewer_exposure.h"

namespace {

// Test pattern for 8-bit images: red follows x and green follows y, each wrapping every 256
// pixels, and blue stays at 50, so a pixel's value tells where it came from.
Rgb ramp(uint32_t x, uint32_t y) { return {float(x % 256), float(y % 256), 50.f}; }

// Each test gets a fresh preferences dialog published through the global pointer; TearDown deletes
// every viewer first, while the global still points at the live dialog, and only then clears it.
class Viewer_view : public ::testing::Test {
 protected:
  void SetUp() override {
    // The unique_ptr owns the dialog; the global is a borrowed pointer to it, valid only between
    // SetUp and TearDown.
    m_prefs = std::make_unique<PreferencesDlg>(550, 385, "Preferences");
    g_preferences_dialog = m_prefs.get();
  }
  void TearDown() override {
    delete_all_viewers();
    g_preferences_dialog = nullptr;
  }
  // In these tests item 0 opens the image fitted to the window (zoom_mode 1) and item 1 opens it
  // at original size (zoom 1).
  void open_as(int item) { m_prefs->open_as_choice->value(item); }
  // Chooses the factor used by one lighter or darker step; the parameterised test below pairs
  // items 2, 3 and 4 with factors 2, 8 and 32.
  void exposure_steps(int item) { m_prefs->exposure_steps_choice->value(item); }

  // A mouse event at window coordinates (x, y).
  static void mouse(ImageDialogDrv* v, int event, int x, int y) {
    // FLTK's current event coordinates are set by hand, window-relative and root alike, with root
    // derived from the window's position; the event then goes straight to handle, bypassing the
    // event loop.
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = v->x() + x;
    Fl::e_y_root = v->y() + y;
    v->handle(event);
  }

  std::unique_ptr<PreferencesDlg> m_prefs;
};

// At original size a 300x200 image is converted whole into image_box, and the visible-rectangle
// box stays hidden.
TEST_F(Viewer_view, SmallImageTakesTheWholeImagePath) {
  open_as(1);
  ImageDialogDrv* v = open_test_viewer(make_test_image(300, 200, k_type_png, ramp), "s.png");
  EXPECT_TRUE(v->image_box->visible());
  EXPECT_FALSE(v->visible_box->visible());
  ASSERT_NE(v->image_box->image(), nullptr);
  EXPECT_EQ(v->image_box->image()->w(), 300);
  EXPECT_EQ(v->image_box->image()->h(), 200);
  EXPECT_EQ(v->zoom_factor(), 1.f);
}

// In a 640x480 window a 100x100 image is enlarged to factor 4.55, so the box is 100 * 4.55 = 455
// pixels square, which fits inside the window and needs neither scrollbar.
TEST_F(Viewer_view, FitWindowEnlargesASmallImageWithoutScrollbars) {
  open_as(0);
  ImageDialogDrv* v =
      open_test_viewer(make_test_image(100, 100, k_type_png, ramp), "f.png", 640, 480);
  EXPECT_EQ(v->zoom_mode(), 1);
  EXPECT_FLOAT_EQ(v->zoom_factor(), 4.55f);
  EXPECT_EQ(v->image_box->w(), 455);
  EXPECT_EQ(v->image_box->h(), 455);
  EXPECT_FALSE(v->scroll->scrollbar.visible());
  EXPECT_FALSE(v->scroll->hscrollbar.visible());
}

// A 5000x5000 image at zoom 1 is far larger than the window, so only the visible rectangle is
// converted; image_box keeps the full size, since it still sets the scroll extent.
TEST_F(Viewer_view, LargeImageAtOneToOneShowsOnlyTheVisibleRectangle) {
  open_as(1);
  ImageDialogDrv* v =
      open_test_viewer(make_test_image(5000, 5000, k_type_png, ramp), "l.png", 640, 480);
  ASSERT_TRUE(v->visible_box->visible());
  EXPECT_FALSE(v->image_box->visible());
  EXPECT_EQ(v->image_box->w(), 5000);  // the scroll extent stays that of the whole image
  const Image_rect r = v->scroll->visible_rect();
  EXPECT_GE(r.x0, 0);
  EXPECT_LE(r.x1, 5000);
  EXPECT_GT(r.x1, r.x0);
  // The converted rectangle is exactly as wide as the scroll area minus the vertical scrollbar.
  EXPECT_EQ(r.x1 - r.x0, v->scroll->w() - v->scroll->scrollbar.w());
  ASSERT_NE(v->visible_box->image(), nullptr);
  EXPECT_EQ(v->visible_box->image()->w(), v->scroll->scrollbar.x() - v->scroll->x());

  // Scrolling through the bar moves the rectangle with it.
  const int before = r.x0;
  // Setting the bar's value and firing its callback stands in for a user drag; settle lets the
  // resulting redraw and events run before the rectangle is read.
  v->scroll->hscrollbar.value(before + 777);
  v->scroll->hscrollbar.do_callback();
  settle(0.05);
  EXPECT_EQ(v->scroll->visible_rect().x0, before + 777);
  EXPECT_EQ(v->scroll->visible_rect().x1 - v->scroll->visible_rect().x0,
            v->scroll->w() - v->scroll->scrollbar.w());

  // The same image fitted to the window is converted whole.
  v->zoom(1);
  EXPECT_TRUE(v->image_box->visible());
  EXPECT_FALSE(v->visible_box->visible());
}

// With nearest resizing, the picture must equal byte for byte the whole image converted to 8-bit
// and only then resized to the picture's size. The odd 1999x1501 size and the prime-modulo pattern
// make any off-by-one pick show as a mismatch.
TEST_F(Viewer_view, NearestFitShowsTheBytesOfConvertThenResize) {
  open_as(0);
  m_prefs->resize_method_choice->value(0);
  auto im = make_test_image(1999, 1501, k_type_exr, [](uint32_t x, uint32_t y) {
    return Rgb{0.01f * float(x % 97), 0.02f * float(y % 89), 0.5f + float((x * y) % 7)};
  });
  ImageDialogDrv* v = open_test_viewer(std::move(im), "n.exr", 640, 480);
  const Fl_Image* picture = v->image_box->image();
  ASSERT_NE(picture, nullptr);
  Rgb8_image want;
  to_display_rgb8(*v->get_image(), want, k_type_exr);
  want.resize(picture->w(), picture->h(), -100, -100, 1);
  std::vector<uint8_t> bytes(size_t(picture->w()) * picture->h() * 3);
  // The reference image is planar while the FLTK picture's single buffer, data()[0], is
  // interleaved RGB, so the reference is interleaved before memcmp.
  planar_rgb8_to_interleaved(bytes.data(), want);
  EXPECT_EQ(std::memcmp(bytes.data(), picture->data()[0], bytes.size()), 0);
}

// The first frame of a large HDR picture, byte for byte, against the exposure worked out
// the plain way: every luminance sorted, the percentiles read off, the factor kept inside
// the float range, every value multiplied, converted and picked to the window's size.
TEST_F(Viewer_view, FirstFrameOfALargeHdrPictureMatchesAFullSortOfItsLuminance) {
  open_as(0);
  m_prefs->resize_method_choice->value(0);
  const uint32_t w = 2400, h = 1600;
  // Brightness rises by 16 stops across the width, from 2^-6 to 2^10, with a small texture factor
  // between 1 and about 1.24.
  auto im = make_test_image(w, h, k_type_exr, [](uint32_t x, uint32_t y) {
    // Five decades across, fine texture, a colour cast that changes down the picture.
    const float base = std::exp2(16.f * float(x) / 2400.f - 6.f);
    const float texture = 1.f + 0.25f * float((x * 7 + y * 13) % 17) / 17.f;
    return Rgb{base * texture, base * (0.8f + 0.4f * float(y) / 1600.f), 0.6f * base * texture};
  });
  // The copy is taken before the image is moved into the viewer, which scales its own copy in
  // place.
  Hdr_image expected = *im;

  const uint64_t n = uint64_t(w) * h;
  const float *r, *g, *b;
  rgb_planes(expected, r, g, b);
  std::vector<float> lum(n);
  // Luminance is summed in double and only then narrowed to float.
  for (uint64_t i = 0; i < n; ++i) lum[i] = float(0.2125 * r[i] + 0.7154 * g[i] + 0.0721 * b[i]);
  std::sort(lum.begin(), lum.end());
  // at(fraction) reads index trunc(fraction * n) - 1, clamped at 0: with n = 3,840,000, at(0.92)
  // reads index 3,532,799 and at(0) reads index 0.
  auto at = [&](double fraction) {
    const double i = std::trunc(fraction * double(n)) - 1;
    return lum[i < 0 ? 0 : uint64_t(i)];
  };
  int rising = 0;
  // Counts how many of the 100 percentile steps strictly rise; 91 or more selects the 92nd
  // percentile, 51 or more the 97th, and fewer the maximum luminance.
  for (int p = 1; p <= 100; ++p) rising += at(p * 0.01) > at((p - 1) * 0.01);
  const float reference = rising >= 91 ? at(0.92) : rising >= 51 ? at(0.97) : lum[n - 1];
  Value_extent extent;
  extent.max = *std::max_element(expected.data(), expected.data() + expected.size());
  extent.min_positive = FLT_MAX;
  for (const float v : expected)
    if (v > 0.f) extent.min_positive = std::min(extent.min_positive, v);
  // The 1e-12 keeps the division finite when the reference is 0; fitting_exposure_factor, given
  // the extent, keeps the scaled largest and smallest positive values inside the float range.
  const float factor = fitting_exposure_factor(float(9999.0 / (double(reference) + 1e-12)), extent);

  ImageDialogDrv* v = open_test_viewer(std::move(im), "large.exr");
  // Exact equality: the viewer must arrive at the very same float.
  EXPECT_EQ(v->exposure_factor(), factor);
  expected *= factor;
  const Fl_Image* picture = v->image_box->image();
  ASSERT_NE(picture, nullptr);
  ASSERT_LT(picture->w(), int(w));  // shrunk to the window: nearest picks
  Rgb8_image want;
  to_display_rgb8(expected, want, k_type_exr);
  want.resize(picture->w(), picture->h(), -100, -100, 1);
  std::vector<uint8_t> bytes(size_t(picture->w()) * picture->h() * 3);
  planar_rgb8_to_interleaved(bytes.data(), want);
  EXPECT_EQ(std::memcmp(bytes.data(), picture->data()[0], bytes.size()), 0);
}

// At zoom 1 a 40000-pixel width would exceed 32767, so the width is capped and the factor becomes
// 32767 / 40000 = 0.819…; the height 100 * 0.819 = 81.9 truncates to 81.
TEST_F(Viewer_view, ZoomedDisplayIsCappedAt32767) {
  open_as(1);
  ImageDialogDrv* v =
      open_test_viewer(make_test_image(40000, 100, k_type_png, ramp), "w.png", 640, 480);
  EXPECT_EQ(v->image_box->w(), 32767);
  EXPECT_EQ(v->image_box->h(), 81);
  EXPECT_FLOAT_EQ(v->zoom_factor(), 32767.f / 40000.f);
}

// Trace: luminance is 0.5 on the left half and 4 on the right, so among the 100 percentile steps
// only the one at 51% rises; one rise is below 51, so the reference is the maximum 4 and the
// factor is 9999 / 4.
TEST_F(Viewer_view, FirstDisplayOfHdrImageAppliesItsExposureOnce) {
  open_as(0);
  // Two levels only: few rising percentile steps, so the maximum luminance maps to 9999.
  auto im = make_test_image(64, 64, k_type_exr, [](uint32_t x, uint32_t) {
    return x < 32 ? Rgb{0.5f, 0.5f, 0.5f} : Rgb{4.f, 4.f, 4.f};
  });
  ImageDialogDrv* v = open_test_viewer(std::move(im), "two.exr");
  const float want = float(9999.0 / (4.0 + 1e-12));
  EXPECT_FLOAT_EQ(v->exposure_factor(), want);
  EXPECT_FLOAT_EQ(v->default_exposure(), want);
  // The stored pixels hold the scaled value, while get_pixel divides by the factor and reports the
  // original 4.
  EXPECT_FLOAT_EQ((*v->get_image())(40, 3, 0, 1), 4.f * want);
  float r, g, b;
  v->get_pixel(40, 3, r, g, b);
  EXPECT_FLOAT_EQ(g, 4.f);
  // Calling update_view again must not multiply the exposure a second time.
  v->update_view();  // not a second time
  EXPECT_FLOAT_EQ(v->exposure_factor(), want);
}

// All 10000 values from 0.01 to 100 are distinct, so every percentile step rises; the 92nd
// percentile reads index 9199, which holds 92, giving a factor near 9999 / 92, about 108.7.
TEST_F(Viewer_view, FirstDisplayOfRichHdrImageUsesThe92ndPercentile) {
  open_as(0);
  auto im = make_test_image(100, 100, k_type_exr, [](uint32_t x, uint32_t y) {
    const float v = 0.01f * float(y * 100 + x + 1);
    return Rgb{v, v, v};
  });
  const float want = display_scale(*im);
  ImageDialogDrv* v = open_test_viewer(std::move(im), "rich.exr");
  EXPECT_FLOAT_EQ(v->exposure_factor(), want);
  EXPECT_NEAR(v->exposure_factor(), 9999.f / 92.f, 1.f);
}

// An 8-bit JPEG keeps factor 1; exposure(3) must leave the data unchanged and keep the same
// picture pointer, which shows that nothing was redisplayed.
TEST_F(Viewer_view, EightBitImagesAreNotScaledAndDefaultChangesNothing) {
  open_as(0);
  ImageDialogDrv* v = open_test_viewer(make_test_image(20, 10, k_type_jpeg, ramp), "e.jpg");
  EXPECT_EQ(v->exposure_factor(), 1.f);
  const Hdr_image before = *v->get_image();
  const Fl_Image* picture = v->image_box->image();
  v->exposure(3);
  EXPECT_EQ(v->exposure_factor(), 1.f);
  EXPECT_EQ(std::memcmp(before.data(), v->get_image()->data(), before.size() * sizeof(float)), 0);
  EXPECT_EQ(v->image_box->image(), picture);  // no redisplay
}

// A preference item and the factor per step it is expected to give.
struct Step_case {
  int item;
  float factor;
};
class Exposure_step : public Viewer_view, public ::testing::WithParamInterface<Step_case> {};

// Every factor is a power of two, so with these moderate values a multiply and the matching divide
// are exact in float: hence the EXPECT_EQ on the pixel and the bit-for-bit memcmp after one
// lighter and one darker step.
TEST_P(Exposure_step, LighterThenDarkerRestoresPixelsAndReadout) {
  open_as(0);
  exposure_steps(GetParam().item);
  ImageDialogDrv* v =
      open_test_viewer(make_test_image(40, 30, k_type_png,
                                       [](uint32_t x, uint32_t y) {
                                         return Rgb{0.37f * float(x), 1.3f * float(y), 7.f};
                                       }),
                       "x.png");
  const Hdr_image original = *v->get_image();
  v->exposure(0);
  EXPECT_EQ(v->exposure_factor(), GetParam().factor);
  EXPECT_EQ((*v->get_image())(5, 6, 0, 0), original(5, 6, 0, 0) * GetParam().factor);
  float r, g, b;
  v->get_pixel(5, 6, r, g, b);
  EXPECT_FLOAT_EQ(r, original(5, 6, 0, 0));
  v->exposure(1);
  EXPECT_EQ(v->exposure_factor(), 1.f);
  EXPECT_EQ(std::memcmp(original.data(), v->get_image()->data(), original.size() * sizeof(float)),
            0);
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, Exposure_step,
                         ::testing::Values(Step_case{2, 2.f}, Step_case{3, 8.f},
                                           Step_case{4, 32.f}));

// Forty lighter steps of 32x would be 2^200, far past FLT_MAX for the 1e30 pixel, and eighty
// darker steps would push 1e-30 below FLT_MIN; the test expects both limits held and the readout
// still recovering 1e-30.
TEST_F(Viewer_view, ExposureStepsNeverReachInfinityOrZero) {
  open_as(0);
  exposure_steps(4);  // 32x per step
  auto im = make_test_image(8, 8, k_type_exr, [](uint32_t x, uint32_t) {
    return Rgb{x == 0 ? 1e-30f : 1.f, x == 7 ? 1e30f : 1.f, 1.f};
  });
  ImageDialogDrv* v = open_test_viewer(std::move(im), "edge.exr");
  for (int i = 0; i < 40; ++i) v->exposure(0);
  Value_extent e = value_extent(*v->get_image());
  EXPECT_TRUE(std::isfinite(e.max));
  EXPECT_LE(e.max, FLT_MAX);
  for (int i = 0; i < 80; ++i) v->exposure(1);
  e = value_extent(*v->get_image());
  EXPECT_GE(e.min_positive, FLT_MIN);
  float r, g, b;
  v->get_pixel(0, 0, r, g, b);
  EXPECT_NEAR(r, 1e-30f, 1e-33f);
  EXPECT_TRUE(std::isfinite(v->exposure_factor()));
}

// The drag covers image pixels 10..50 by 10..60, all in the left half of value 20, so exposure
// from the selection maps 20 to 127.5: factor 127.5 / 20 = 6.375. The selection is hidden
// afterwards.
TEST_F(Viewer_view, SelectionExposureMapsTheRegionAndHidesTheSelection) {
  open_as(1);
  ImageDialogDrv* v = open_test_viewer(
      make_test_image(200, 100, k_type_png,
                      [](uint32_t x, uint32_t) {
                        return x < 100 ? Rgb{20.f, 20.f, 20.f} : Rgb{200.f, 200.f, 200.f};
                      }),
      "sel.png");
  const int bx = v->image_box->x(), by = v->image_box->y();
  mouse(v, FL_PUSH, bx + 10, by + 10);
  mouse(v, FL_DRAG, bx + 10, by + 10);
  mouse(v, FL_DRAG, bx + 50, by + 60);
  mouse(v, FL_RELEASE, bx + 50, by + 60);
  ASSERT_TRUE(v->selection_shown());
  v->exposure(2);
  EXPECT_FALSE(v->selection_shown());
  EXPECT_NEAR(v->exposure_factor(), 127.5f / 20.f, 1e-3f);
}

// The selected region is all zero, so there is no luminance to scale from; the factor must stay as
// it was and the data must stay finite.
TEST_F(Viewer_view, SelectionExposureOnABlackRegionChangesNothing) {
  open_as(1);
  ImageDialogDrv* v =
      open_test_viewer(make_test_image(200, 100, k_type_exr,
                                       [](uint32_t x, uint32_t) {
                                         return x < 100 ? Rgb{0.f, 0.f, 0.f} : Rgb{2.f, 2.f, 2.f};
                                       }),
                       "black.exr");
  const float before = v->exposure_factor();
  const int bx = v->image_box->x(), by = v->image_box->y();
  mouse(v, FL_DRAG, bx + 5, by + 5);
  mouse(v, FL_DRAG, bx + 40, by + 40);
  mouse(v, FL_RELEASE, bx + 40, by + 40);
  v->exposure(2);
  EXPECT_EQ(v->exposure_factor(), before);
  EXPECT_TRUE(std::isfinite(value_extent(*v->get_image()).max));
}

// zoom(2) multiplies by 1.25 and clears both check items, Fit Window and Original Size; eighty
// zoom(3) calls stop at 0.05, so the box is 100 * 0.05 = 5 pixels wide; zoom(0) returns to 100%,
// which the title shows as name, percentage and a trailing space.
TEST_F(Viewer_view, ZoomStepsAndTheirLimit) {
  open_as(0);
  ImageDialogDrv* v =
      open_test_viewer(make_test_image(100, 100, k_type_png, ramp), "z.png", 640, 480);
  const float fitted = v->zoom_factor();
  v->zoom(2);
  EXPECT_FLOAT_EQ(v->zoom_factor(), fitted * 1.25f);
  EXPECT_FALSE(v->menu_item("&View/Fit Window")->value());
  EXPECT_FALSE(v->menu_item("&View/Original Size")->value());
  for (int i = 0; i < 80; ++i) v->zoom(3);
  EXPECT_FLOAT_EQ(v->zoom_factor(), 0.05f);
  EXPECT_EQ(v->image_box->w(), 5);
  v->zoom(0);
  EXPECT_EQ(v->zoom_factor(), 1.f);
  EXPECT_STREQ(v->label(), "z.png (100%) ");
}

// At zoom 1 the pointer at (250, 20) in the box reads red 0.001 * 250 = 0.25, green 0.002 * 20 =
// 0.04 and blue 0.5, shown to four places; the Yxy fields are checked against the same conversion
// shown to two places.
TEST_F(Viewer_view, ReadoutFollowsThePointer) {
  open_as(1);
  ImageDialogDrv* v =
      open_test_viewer(make_test_image(300, 200, k_type_exr,
                                       [](uint32_t x, uint32_t y) {
                                         return Rgb{0.001f * float(x), 0.002f * float(y), 0.5f};
                                       }),
                       "r.exr");
  v->menu_item("&View/Pixel Info")->set();
  v->pixel_info();
  ASSERT_TRUE(v->pixel_group->visible());
  const int bx = v->image_box->x(), by = v->image_box->y();
  mouse(v, FL_MOVE, bx + 250, by + 20);
  EXPECT_STREQ(v->position_label->label(), "X = 250 Y = 20");
  EXPECT_STREQ(v->red_label->label(), "R = 0.2500");
  EXPECT_STREQ(v->green_label->label(), "G = 0.0400");
  EXPECT_STREQ(v->blue_label->label(), "B = 0.5000");
  float p[3] = {0.25f, 0.04f, 0.5f};
  rgb_to_yxy(p);
  EXPECT_EQ(std::string(v->lum_label->label()), readout_value_text("L", p[0], 2));
  EXPECT_EQ(std::string(v->x_label->label()), readout_value_text("x", p[1], 2));
  EXPECT_EQ(std::string(v->y_label->label()), readout_value_text("y", p[2], 2));
  EXPECT_EQ(v->current_cursor(), FL_CURSOR_CROSS);
}

// The box's far column and row read the image's last column and row, never the first
// pixel of the next row or a value past the planes: at zoom 1 and at zooms where the last
// display pixel divides to just below the width. The window is larger than the image, so
// the whole box lies left of and above the scrollbars' edges.
TEST_F(Viewer_view, ReadoutAtTheLastColumnAndRowReadsThatPixel) {
  open_as(1);
  const uint32_t iw = 300, ih = 200;
  // The +1 offsets make column 0 and row 0 non-zero and give each column and row its own value.
  auto value = [](uint32_t x, uint32_t y) {
    return Rgb{0.001f * float(x + 1), 0.002f * float(y + 1), 0.25f};
  };
  ImageDialogDrv* v =
      open_test_viewer(make_test_image(iw, ih, k_type_exr, value), "e.exr", 640, 480);
  v->menu_item("&View/Pixel Info")->set();
  v->pixel_info();
  // Positive counts zoom in from 1 (1.25, 1.5625, 1.953125), negative counts zoom out.
  for (int zoom_steps : {0, 1, 2, 3, -1, -2}) {
    v->zoom(0);
    for (int i = 0; i < zoom_steps; ++i) v->zoom(2);
    for (int i = 0; i > zoom_steps; --i) v->zoom(3);
    settle(0.05);
    const float zoom = v->zoom_factor();
    const int bx = v->image_box->x(), by = v->image_box->y();
    const int bw = v->image_box->w(), bh = v->image_box->h();
    // The box width truncates iw * zoom; at 1.5625 that is 468.75 → 468, and its last pixel,
    // offset 467, divides to 298.88 → column 298.
    ASSERT_EQ(bw, int(float(iw) * zoom)) << zoom;
    ASSERT_LE(bx + bw - 1, v->scroll->scrollbar.x()) << zoom;
    ASSERT_LE(by + bh - 1, v->scroll->hscrollbar.y()) << zoom;
    struct Spot {
      int x, y;
    };
    for (const Spot p :
         {Spot{bx + bw - 1, by + 2}, Spot{bx + 2, by + bh - 1}, Spot{bx + bw - 1, by + bh - 1}}) {
      // Resetting the label first means a value left over from the previous spot cannot pass the
      // check.
      v->position_label->copy_label("none");
      mouse(v, FL_MOVE, p.x, p.y);
      // The expected image position truncates offset / zoom, as the readout is expected to.
      const int ix = int(float(p.x - bx) / zoom), iy = int(float(p.y - by) / zoom);
      ASSERT_LT(ix, int(iw));
      ASSERT_LT(iy, int(ih));
      const Rgb want = value(uint32_t(ix), uint32_t(iy));
      EXPECT_EQ(std::string(v->position_label->label()),
                "X = " + std::to_string(ix) + " Y = " + std::to_string(iy))
          << "zoom " << zoom;
      EXPECT_EQ(std::string(v->red_label->label()), readout_value_text("R", want.r, 4))
          << "zoom " << zoom << " at " << ix << ", " << iy;
      EXPECT_EQ(std::string(v->green_label->label()), readout_value_text("G", want.g, 4))
          << "zoom " << zoom << " at " << ix << ", " << iy;
    }
  }

  // A dialog hands the image back narrower, and events can arrive before update_view sizes
  // the box again: where the pointer divides to exactly the new width, the readout keeps to
  // the last column (on the last row anything else would read past the planes).
  struct Stale_case {
    int zoom_steps;  // Zoom In steps from 1: zoom 1 or 1.25
    uint32_t new_width;
    int offset;  // pointer x - box x, offset / zoom = new_width
  };
  // Case 1: zoom 1, width 250, offset 250 divides to exactly 250. Case 2: zoom 1.25, width 240,
  // offset 300 divides to 300 / 1.25 = 240. Both must read column new_width - 1.
  for (const Stale_case c : {Stale_case{0, 250, 250}, Stale_case{1, 240, 300}}) {
    v->zoom(0);
    for (int i = 0; i < c.zoom_steps; ++i) v->zoom(2);
    settle(0.05);
    Hdr_image* image = v->get_image();
    // crop takes inclusive bounds, so (0, 0, 249, 199) leaves 250 columns, as the next assert
    // checks.
    image->crop(0, 0, int(c.new_width) - 1, int(ih) - 1);
    ASSERT_EQ(image->width(), int(c.new_width));
    const int bx = v->image_box->x(), by = v->image_box->y();
    // The box still has its old, wider size, so the offset lies inside it.
    ASSERT_GT(v->image_box->w(), c.offset);
    for (const int row : {2, int(ih) - 1}) {
      // ceil makes the truncating division land on the row itself: row 199 at 1.25 gives
      // ceil(248.75) = 249, and 249 / 1.25 = 199.2 → 199.
      const int py = by + int(std::ceil(float(row) * v->zoom_factor()));
      ASSERT_EQ(int(float(py - by) / v->zoom_factor()), row);
      mouse(v, FL_MOVE, bx + c.offset, py);
      const uint32_t last = c.new_width - 1;
      EXPECT_EQ(std::string(v->position_label->label()),
                "X = " + std::to_string(last) + " Y = " + std::to_string(row))
          << "zoom " << v->zoom_factor();
      const Rgb want = value(last, uint32_t(row));
      EXPECT_EQ(std::string(v->red_label->label()), readout_value_text("R", want.r, 4))
          << "zoom " << v->zoom_factor() << " row " << row;
      EXPECT_EQ(std::string(v->blue_label->label()), readout_value_text("B", want.b, 4))
          << "zoom " << v->zoom_factor() << " row " << row;
    }
    // Resizes the box to the cropped image before the next case uses it.
    v->update_view();
  }
}

// The readout group starts at the left edge; a pointer over its frame moves it to the right edge
// (window width minus frame width), and a pointer over it there moves it back to 0.
TEST_F(Viewer_view, ReadoutGroupJumpsAwayFromThePointer) {
  open_as(1);
  ImageDialogDrv* v = open_test_viewer(make_test_image(600, 450, k_type_png, ramp), "j.png");
  v->menu_item("&View/Pixel Info")->set();
  v->pixel_info();
  ASSERT_EQ(v->pixel_group->x(), 0);
  mouse(v, FL_MOVE, v->pixel_frame->x() + 20, v->pixel_frame->y() + 20);
  EXPECT_EQ(v->pixel_group->x(), v->w() - v->pixel_frame->w());
  mouse(v, FL_MOVE, v->pixel_frame->x() + 20, v->pixel_frame->y() + 20);
  EXPECT_EQ(v->pixel_group->x(), 0);
}

// A drag from bottom right to top left still yields ordered bounds; at zoom 1 selection_to_image
// only subtracts the box origin.
TEST_F(Viewer_view, SelectionGeometryAndScrollbarEdge) {
  open_as(1);
  ImageDialogDrv* v =
      open_test_viewer(make_test_image(2000, 1500, k_type_png, ramp), "g.png", 640, 480);
  // Bottom right to top left gives the bounds of top left to bottom right.
  mouse(v, FL_PUSH, 300, 300);
  mouse(v, FL_DRAG, 300, 300);
  mouse(v, FL_DRAG, 100, 150);
  mouse(v, FL_RELEASE, 100, 150);
  int sel[4], bounds[4];
  v->selection(sel);
  v->selection_to_image(sel, bounds);
  const int bx = v->image_box->x(), by = v->image_box->y();
  EXPECT_EQ(bounds[0], 100 - bx);
  EXPECT_EQ(bounds[1], 150 - by);
  EXPECT_EQ(bounds[2], 300 - bx);
  EXPECT_EQ(bounds[3], 300 - by);
  v->redraw();
  settle(0.05);
  // After the redraw a selection exists, so the crop-to-selection item is enabled.
  EXPECT_TRUE(v->menu_item("&Tools/Crop/Selection")->active());

  // A drag that runs onto the vertical scrollbar ends at the bar's left edge.
  const Fl_Scrollbar& bar = v->scroll->scrollbar;
  ASSERT_TRUE(bar.visible());
  mouse(v, FL_PUSH, 200, 200);
  mouse(v, FL_DRAG, 200, 200);
  mouse(v, FL_DRAG, bar.x(), 260);
  mouse(v, FL_DRAG, bar.x() + 5, 270);  // beyond the image area: ignored
  mouse(v, FL_RELEASE, bar.x() + 5, 270);
  v->selection(sel);
  EXPECT_EQ(sel[0], 200);
  EXPECT_EQ(sel[2], bar.x());
  EXPECT_EQ(sel[3], 260);
  // A press below the menu bar hides the selection.
  mouse(v, FL_PUSH, 200, 200);
  EXPECT_FALSE(v->selection_shown());
}

// Scripted_messages records the message text and Fake_browser's start_calibration hook records
// each call and its position.
TEST_F(Viewer_view, CalibrationStartsOnTheNextPressOnTheImage) {
  open_as(1);
  Scripted_messages messages;
  Fake_browser browser;
  int calls = 0, cx = -1, cy = -1;
  browser.answers().start_calibration = [&](ImageDialogDrv&, int x, int y) {
    ++calls;
    cx = x;
    cy = y;
  };
  ImageDialogDrv* v =
      open_test_viewer(make_test_image(300, 200, k_type_exr, ramp), "c.exr", 640, 480);
  v->calibrate();
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0], "Click on a pixel to begin calibration");
  // (3, 40) lies beside the image, so calibration stays pending; the press inside passes
  // image-relative (30, 40) to the hook exactly once.
  mouse(v, FL_PUSH, 3, 40);  // beside the image: still pending
  EXPECT_TRUE(v->calibrate_pending());
  mouse(v, FL_PUSH, v->image_box->x() + 30, v->image_box->y() + 40);
  EXPECT_FALSE(v->calibrate_pending());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cx, 30);
  EXPECT_EQ(cy, 40);
}

// An 8-bit PNG displays unchanged, so the screen must show the exact colours; 250, 128, 3 has
// three distinct channels, so swapped channel order would show.
TEST_F(Viewer_view, ScreenshotShowsTheRightPixelsInTheRightPlaces) {
  open_as(1);
  // Four quadrants of known colours, 8-bit so that the display is the identity.
  ImageDialogDrv* v = open_test_viewer(
      make_test_image(64, 48, k_type_png,
                      [](uint32_t x, uint32_t y) {
                        if (y < 24) return x < 32 ? Rgb{255.f, 0.f, 0.f} : Rgb{0.f, 255.f, 0.f};
                        return x < 32 ? Rgb{0.f, 0.f, 255.f} : Rgb{250.f, 128.f, 3.f};
                      }),
      "shot.png");
  v->redraw();
  // settle lets the window actually draw before fl_read_image reads the screen back from the
  // current window.
  settle(0.2);
  const int bx = v->image_box->x(), by = v->image_box->y();
  v->make_current();
  std::vector<uchar> px(64 * 48 * 3);
  fl_read_image(px.data(), bx, by, 64, 48);
  // fl_read_image fills rows top to bottom, three bytes per pixel.
  auto at = [&](int x, int y, int c) { return int(px[(y * 64 + x) * 3 + c]); };
  const int want[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {250, 128, 3}};
  // Each probe sits near a corner of its own quadrant, away from the boundaries at x 32 and y 24.
  const int probes[4][2] = {{3, 3}, {60, 2}, {1, 45}, {63, 47}};
  for (int q = 0; q < 4; ++q)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(at(probes[q][0], probes[q][1], c), want[q][c]) << "quadrant " << q;
}

}  // namespace
