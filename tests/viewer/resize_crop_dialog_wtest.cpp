// The Resize Image and Crop Image dialogs driven through their widgets: a viewer's image
// resized and cropped in place with an undo step, and batches of files written to disk.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Float_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/bspline_resample.h"
#include "core/image_load.h"
#include "core/image_save.h"
#include "core/platform.h"
#include "tests/support/fake_browser.h"
#include "tests/support/image_compare.h"
#include "tests/support/png_carrying.h"
#include "tests/support/png_readback.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/selected_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/viewer_windows.h"
#include "viewer/crop_dlg.h"
#include "viewer/image_dialog_drv.h"
#include "viewer/resize_dlg.h"

namespace {

// Every test image is 40 x 30, a 4:3 aspect, so the sizes traced below come out whole or round
// plainly: 50% is 20 x 15, a width of 90 gives a height of 67.5, shown as 67.
constexpr uint32_t k_w = 40, k_h = 30;

// Red grows with the column and green with the row, so a crop's offset shows in a single pixel.
// With 40 x 30 every value stays within 0 to 255 (at most 39 * 6 = 234 and 29 * 8 = 232), so a PNG
// holds the picture.
Rgb pattern(uint32_t x, uint32_t y) { return {float(x * 6), float(y * 8), float((x * y) % 256)}; }

// Types text into a field as the user would: the value, then the field's callback.
void type(Fl_Input* input, const char* text) {
  // value() alone runs no callback, and the dialogs' linked updates, such as the height following
  // the width, happen only in the callback.
  input->value(text);
  input->do_callback();
}

void choose(Fl_Round_Button* button) {
  // setonly() turns the group's other radio buttons off; the callback then converts the fields to
  // the chosen unit.
  button->setonly();
  button->do_callback();
}

Hdr_image load(const std::string& path, uint32_t type) {
  // Reads a file a batch wrote back in, for the size and pixel checks below.
  Hdr_image img;
  load_image(img, path, type);
  return img;
}

class Resize_crop_dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both global dialogs are made fresh for each test, so a unit, aspect box or destination left
    // by one test cannot reach the next; viewers and batches find them through these globals.
    g_resize_dialog = new ResizeDlgDrv(390, 295, "Resize Image");
    g_crop_dialog = new CropDlgDrv(365, 235, "Crop Image");
  }
  void TearDown() override {
    // Each global is reset to null right after delete, so nothing can reach a freed dialog once
    // the test ends.
    delete g_resize_dialog;
    g_resize_dialog = nullptr;
    delete g_crop_dialog;
    g_crop_dialog = nullptr;
    delete_all_viewers();
  }

  ImageDialogDrv* open_viewer() {
    // Two images from the same pattern: the copy kept in original is the reference for expected
    // results and undo, while the viewer takes and edits the other.
    original = *make_test_image(k_w, k_h, k_type_png, pattern);
    return open_test_viewer(make_test_image(k_w, k_h, k_type_png, pattern), "p.png");
  }

  // PNG files of k_w x k_h in folder, as the browser's selection would name them.
  std::vector<Selected_file> write_files(const Temp_dir& folder,
                                         const std::vector<std::string>& names) {
    return write_selected_files(folder, names, k_w, k_h, k_type_png, pattern);
  }

  // Records the alerts and questions the dialogs raise and hands out the answers queued in it.
  Scripted_messages messages;
  // Stands in for the file browser; tests set its answers for the current folder, written files
  // and the directory chooser.
  Fake_browser browser;
  Hdr_image original;
};

TEST_F(Resize_crop_dialogs, ViewerResizeInPercentHalvesBothSides) {
  ImageDialogDrv* v = open_viewer();
  ResizeDlgDrv* d = g_resize_dialog;
  v->resize_image();
  ASSERT_TRUE(d->shown());
  EXPECT_STREQ(d->width_input->value(), "40");
  EXPECT_STREQ(d->height_input->value(), "30");
  // With a viewer and no file list the batch options are switched off.
  EXPECT_FALSE(d->batch_group->active());

  choose(d->percent_button);
  EXPECT_STREQ(d->width_input->value(), "100");
  EXPECT_STREQ(d->height_input->value(), "100");
  type(d->width_input, "50");
  EXPECT_STREQ(d->height_input->value(), "50");
  d->resize_button->do_callback();

  EXPECT_FALSE(d->shown());
  EXPECT_TRUE(d->active());
  EXPECT_TRUE(messages.alerts.empty());
  const Hdr_image& image = *v->get_image();
  Hdr_image expected;
  // Only the CImg base is assigned. The default method must equal CImg's nearest-neighbour resize
  // (interpolation 1), and -100 keeps depth and channels at 100%.
  static_cast<cimg_library::CImg<float>&>(expected) = original.get_resize(20, 15, -100, -100, 1);
  EXPECT_TRUE(images_match(expected, image));
  EXPECT_EQ(image.type, uint32_t(k_type_png));
  EXPECT_EQ(v->modified_flags(), uint32_t(k_change_resized));
  EXPECT_TRUE(v->undo_available());

  v->undo();  // the whole image comes back; the change bit stays
  EXPECT_TRUE(images_match(original, *v->get_image()));
  EXPECT_EQ(v->modified_flags(), uint32_t(k_change_resized));
}

TEST_F(Resize_crop_dialogs, PixelFieldsFollowTheAspectAndSwitchUnits) {
  ResizeDlgDrv* d = g_resize_dialog;
  // A null file list and a viewer: the dialog works on that viewer's image.
  d->setup(nullptr, open_viewer());
  choose(d->pixels_button);  // already on: changes nothing
  EXPECT_STREQ(d->width_input->value(), "40");
  type(d->width_input, "20");
  // The aspect box starts on, so the height follows: 20 * 30 / 40 = 15.
  EXPECT_STREQ(d->height_input->value(), "15");
  type(d->width_input, "1");
  EXPECT_STREQ(d->height_input->value(), "1");  // 0.75 rounds down, then at least 1
  type(d->height_input, "15");
  EXPECT_STREQ(d->width_input->value(), "20");

  choose(d->percent_button);
  // Switching from 20 x 15 pixels to percent gives 20 / 40 = 50% on both sides.
  EXPECT_STREQ(d->width_input->value(), "50");
  EXPECT_STREQ(d->height_input->value(), "50");
  choose(d->percent_button);
  EXPECT_STREQ(d->width_input->value(), "50");
  choose(d->pixels_button);
  EXPECT_STREQ(d->width_input->value(), "20");
  EXPECT_STREQ(d->height_input->value(), "15");

  // value() runs no callback; it just unticks the box, so a later width leaves the height at 15.
  d->aspect_button->value(0);
  type(d->width_input, "33");
  EXPECT_STREQ(d->height_input->value(), "15");
}

TEST_F(Resize_crop_dialogs, CubicMethodIsTheBSplineResize) {
  ImageDialogDrv* v = open_viewer();
  ResizeDlgDrv* d = g_resize_dialog;
  d->setup(nullptr, v);
  // Entry 2 of the method list is expected to be the B-spline resize; this one enlarges rather
  // than shrinks.
  d->method_choice->value(2);
  type(d->width_input, "90");
  // 90 * 30 / 40 = 67.5, rounded down to 67.
  EXPECT_STREQ(d->height_input->value(), "67");
  d->resize_button->do_callback();
  Hdr_image expected;
  static_cast<cimg_library::CImg<float>&>(expected) = resized_bspline(original, 90, 67);
  EXPECT_TRUE(images_match(expected, *v->get_image()));
}

TEST_F(Resize_crop_dialogs, RefusedSizesChangeNothingAndKeepTheDialog) {
  ImageDialogDrv* v = open_viewer();
  ResizeDlgDrv* d = g_resize_dialog;
  d->setup(nullptr, v);
  // Without the aspect box off, typing the width would rewrite the height and each case would not
  // reach the resize as written.
  d->aspect_button->value(0);
  struct Case {
    const char* w;
    const char* h;
    const char* alert;
  } cases[] = {
      {"0", "30", "Invalid resize dimensions specified. Please enter positive values."},
      {"40", "-2", "Invalid resize dimensions specified. Please enter positive values."},
      {"100000", "100000", "Resize failed. Please specify a smaller resize factor."},
      {"40", "1e999", "Resize failed. Please specify a smaller resize factor."},
  };
  for (const Case& c : cases) {
    // Cleared for each case so that exactly one alert per refused size is checked.
    messages.alerts.clear();
    type(d->width_input, c.w);
    type(d->height_input, c.h);
    d->resize_button->do_callback();
    EXPECT_EQ(messages.alerts, std::vector<std::string>{c.alert}) << c.w << " x " << c.h;
    EXPECT_TRUE(d->shown());
  }
  // After all four refusals the image, its change bits and the undo stack are as opened.
  EXPECT_TRUE(images_match(original, *v->get_image()));
  EXPECT_EQ(v->modified_flags(), 0u);
  EXPECT_FALSE(v->undo_available());
}

TEST_F(Resize_crop_dialogs, ViewerCropKeepsTheRegion) {
  ImageDialogDrv* v = open_viewer();
  CropDlgDrv* d = g_crop_dialog;
  // The crop dialog opens on the whole image: origin 0, 0 and the full 40 x 30.
  v->crop(0);
  ASSERT_TRUE(d->shown());
  EXPECT_STREQ(d->label(), "Crop Image");
  EXPECT_STREQ(d->x_input->value(), "0");
  EXPECT_STREQ(d->y_input->value(), "0");
  EXPECT_STREQ(d->width_input->value(), "40");
  EXPECT_STREQ(d->height_input->value(), "30");
  EXPECT_FALSE(d->batch_group->active());
  // Crop fields are read only when the button runs, so setting their values without callbacks is
  // enough.
  d->x_input->value("5");
  d->y_input->value("4");
  d->width_input->value("10");
  d->height_input->value("8");
  d->crop_button->do_callback();

  EXPECT_FALSE(d->shown());
  EXPECT_TRUE(messages.alerts.empty());
  Hdr_image expected;
  // CImg's crop bounds are inclusive: x1 = 5 + 10 - 1 = 14 and y1 = 4 + 8 - 1 = 11.
  static_cast<cimg_library::CImg<float>&>(expected) = original.get_crop(5, 4, 14, 11);
  EXPECT_TRUE(images_match(expected, *v->get_image()));
  EXPECT_EQ(v->modified_flags(), uint32_t(k_change_cropped));
  EXPECT_TRUE(v->undo_available());

  v->undo();
  EXPECT_TRUE(images_match(original, *v->get_image()));
  // Redo after undo brings the crop back, and the change bit stays through both.
  v->redo();
  EXPECT_TRUE(images_match(expected, *v->get_image()));
  EXPECT_EQ(v->modified_flags(), uint32_t(k_change_cropped));
}

TEST_F(Resize_crop_dialogs, CropOfTheWholeImageOrOnePixel) {
  ImageDialogDrv* v = open_viewer();
  CropDlgDrv* d = g_crop_dialog;
  d->setup(nullptr, v);
  d->crop_button->do_callback();  // the defaults cut nothing away
  EXPECT_TRUE(images_match(original, *v->get_image()));
  // setup again refills the fields from the image, still the whole 40 x 30 after the empty crop.
  d->setup(nullptr, v);
  // The last pixel, at column 39 and row 29, cropped alone.
  d->x_input->value("39");
  d->y_input->value("29");
  d->width_input->value("1");
  d->height_input->value("1");
  d->crop_button->do_callback();
  ASSERT_EQ(v->get_image()->width(), 1);
  ASSERT_EQ(v->get_image()->height(), 1);
  EXPECT_FLOAT_EQ((*v->get_image())(0, 0, 0, 0), original(39, 29, 0, 0));
}

TEST_F(Resize_crop_dialogs, CropOutsideTheImageIsRefused) {
  ImageDialogDrv* v = open_viewer();
  CropDlgDrv* d = g_crop_dialog;
  d->setup(nullptr, v);
  d->x_input->value("1");  // with the full width, x1 equals the width
  d->crop_button->do_callback();
  EXPECT_EQ(messages.alerts,
            std::vector<std::string>{"Invalid crop dimensions specified. The crop region must "
                                     "be within the image boundaries."});
  // A refused crop keeps the dialog shown for another try.
  EXPECT_TRUE(d->shown());
  EXPECT_TRUE(images_match(original, *v->get_image()));
  EXPECT_EQ(v->modified_flags(), 0u);
}

TEST_F(Resize_crop_dialogs, ViewerDeletedWhileTheDialogsAreOpen) {
  ImageDialogDrv* v = open_viewer();
  g_resize_dialog->setup(nullptr, v);
  g_crop_dialog->setup(nullptr, v);
  // Deleting the viewer clears each dialog's viewer pointer; pressing the buttons then only hides
  // the dialogs.
  delete_all_viewers();
  EXPECT_EQ(g_resize_dialog->viewer(), nullptr);
  EXPECT_EQ(g_crop_dialog->viewer(), nullptr);
  g_resize_dialog->resize_button->do_callback();
  g_crop_dialog->crop_button->do_callback();
  EXPECT_FALSE(g_resize_dialog->shown());
  EXPECT_FALSE(g_crop_dialog->shown());
}

TEST_F(Resize_crop_dialogs, BatchResizeWritesEachFileBesideTheDestination) {
  Temp_dir src, dst;
  // The destination field starts at the browser's current folder.
  browser.answers().current_folder = [&] { return dst.path(); };
  const std::vector<Selected_file> files = write_files(src, {"a.png", "b.png"});
  auto* bar = new Fl_Progress(0, 0, 100, 20);
  // The batch reports through this global progress bar, reset to null before the bar is deleted so
  // the global never points at freed memory.
  g_status_progress = bar;
  std::vector<std::string> written;
  ResizeDlgDrv* d = g_resize_dialog;
  // Each path the batch writes is recorded in order, so the list shows the output names and their
  // order.
  browser.answers().file_written = [&](const std::string& p) { written.push_back(p); };
  d->setup(&files, nullptr);
  EXPECT_TRUE(d->shown());
  EXPECT_TRUE(d->batch_group->active());
  EXPECT_EQ(d->destination_input->value(), dst.path());
  EXPECT_STREQ(d->append_input->value(), "_resize");
  choose(d->percent_button);
  // 25% of 40 x 30 is 10 x 7.5, and the file comes out 7 rows high.
  type(d->width_input, "25");
  d->resize_button->do_callback();

  EXPECT_TRUE(messages.alerts.empty());
  EXPECT_FALSE(d->shown());
  EXPECT_EQ(written,
            (std::vector<std::string>{dst.file("a_resize.png"), dst.file("b_resize.png")}));
  for (const std::string& path : written) {
    const Hdr_image out = load(path, k_type_png);
    EXPECT_EQ(out.width(), 10);
    EXPECT_EQ(out.height(), 7);
  }
  // The bar's maximum is the number of files, and it is hidden once the batch ends.
  EXPECT_FLOAT_EQ(bar->maximum(), 2.f);
  EXPECT_FALSE(bar->visible());
  g_status_progress = nullptr;
  delete bar;
}

// Resized over their own files (the source folder, no suffix), PNGs keep their colour
// profile, XMP packet and density; a file that would lose its transparency is left alone,
// and named in one alert once the progress is over.
TEST_F(Resize_crop_dialogs, BatchResizeOverItsSourcesKeepsWhatTheyCarry) {
  Temp_dir src;
  browser.answers().current_folder = [&] { return src.path(); };
  Png_layout layout;
  layout.width = k_w;
  layout.height = k_h;
  add_profile_xmp_and_density(layout);
  const std::vector<uint8_t> rgb(size_t(k_w) * k_h * 3, 90);
  write_png(src.file("a.png"), layout, rgb.data());
  Png_layout clear;
  clear.width = k_w;
  clear.height = k_h;
  clear.channels = 4;
  std::vector<uint8_t> rgba(size_t(k_w) * k_h * 4, 255);
  // One fully transparent pixel, so b.png really carries transparency.
  rgba[3] = 0;
  write_png(src.file("b.png"), clear, rgba.data());
  // Kept to prove b.png is not rewritten.
  const std::string b_bytes = read_file_bytes(src.file("b.png"));
  const std::vector<Selected_file> files = {selected_file(src.file("a.png"), k_type_png, k_w, k_h),
                                            selected_file(src.file("b.png"), k_type_png, k_w, k_h)};
  auto* bar = new Fl_Progress(0, 0, 100, 20);
  g_status_progress = bar;
  // Whether the progress still showed when each alert came.
  struct Watching : Scripted_messages {
    // Each alert records whether the bar was still visible, to check the alert comes only after
    // the progress is over.
    Fl_Progress* bar = nullptr;
    std::vector<bool> shown;
    void alert(const std::string& text) override {
      shown.push_back(bar->visible() != 0);
      Scripted_messages::alert(text);
    }
  } watching;
  watching.bar = bar;
  ResizeDlgDrv* d = g_resize_dialog;
  d->setup(&files, nullptr);
  // With an empty suffix each output name is its source, so writing it means overwriting.
  type(d->append_input, "");
  watching.answers = {1};  // "Overwrite"
  choose(d->percent_button);
  type(d->width_input, "50");
  d->resize_button->do_callback();

  const Hdr_image out = load(src.file("a.png"), k_type_png);
  EXPECT_EQ(out.width(), int(k_w / 2));
  const Png_known_chunks known = read_png_known(src.file("a.png"));
  EXPECT_EQ(known.profile, test_icc_profile(false));
  ASSERT_EQ(known.texts.size(), 1u);
  EXPECT_EQ(known.texts[0].second, k_test_xmp);
  EXPECT_EQ(known.density_x, k_test_density_x);
  EXPECT_EQ(known.density_y, k_test_density_y);
  EXPECT_EQ(read_file_bytes(src.file("b.png")), b_bytes);
  EXPECT_EQ(watching.alerts,
            std::vector<std::string>{"Cannot resize '" + src.file("b.png") +
                                     "'. Writing it back would lose its transparency (alpha "
                                     "channel)."});
  EXPECT_EQ(watching.shown, std::vector<bool>{false});
  EXPECT_FALSE(bar->visible());
  g_status_progress = nullptr;
  delete bar;
}

// "Browse..." of either dialog asks the browser's directory chooser; only a folder it hands
// over replaces the destination.
TEST_F(Resize_crop_dialogs, BrowseTakesTheFolderTheChooserHandsOver) {
  std::function<void(const std::string&)> pending;
  // The chooser's callback is held instead of called, as a chooser that answers later would; the
  // test calls it itself.
  browser.answers().choose_directory = [&](std::function<void(const std::string&)> chosen) {
    pending = std::move(chosen);
  };
  // Both dialogs are driven through their shared batch base, so the same browse steps hold for
  // each.
  for (Batch_image_dlg* d : {static_cast<Batch_image_dlg*>(g_resize_dialog),
                             static_cast<Batch_image_dlg*>(g_crop_dialog)}) {
    // Cleared each round so the assertion proves this dialog's button asked the chooser.
    pending = nullptr;
    d->destination_input->value("/before/");
    d->browse_button->do_callback();
    ASSERT_TRUE(pending) << d->label();
    EXPECT_STREQ(d->destination_input->value(), "/before/");  // nothing chosen yet
    pending("/chosen/folder");
    EXPECT_STREQ(d->destination_input->value(), "/chosen/folder");
  }
}

TEST_F(Resize_crop_dialogs, BatchCropAsksBeforeReplacingAnOutput) {
  Temp_dir src, dst;
  // The source folder is the default destination here; the destination is then set to dst by hand.
  browser.answers().current_folder = [&] { return src.path(); };
  const std::vector<Selected_file> files = write_files(src, {"a.png", "b.png"});
  ASSERT_TRUE(write_file_bytes(dst.file("a_crop.png"), "kept"));
  CropDlgDrv* d = g_crop_dialog;
  d->setup(&files, nullptr);
  EXPECT_STREQ(d->label(), "Batch Crop Images");
  EXPECT_STREQ(d->append_input->value(), "_crop");
  EXPECT_EQ(d->destination_input->value(), src.path());
  d->destination_input->value(dst.path().c_str());
  d->x_input->value("10");
  d->width_input->value("20");
  // Only a_crop.png exists in dst, so one question is expected and this single answer serves it.
  messages.answers.push_back(0);  // "Skip"
  d->crop_button->do_callback();

  EXPECT_EQ(messages.questions, std::vector<std::string>{dst.file("a_crop.png") +
                                                         " exists. Do you want to overwrite?"});
  EXPECT_EQ(read_file_bytes(dst.file("a_crop.png")), "kept");
  const Hdr_image b = load(dst.file("b_crop.png"), k_type_png);
  ASSERT_EQ(b.width(), 20);
  // Only x and width were changed, so the crop keeps all 30 rows and columns 10 to 29.
  ASSERT_EQ(b.height(), int(k_h));
  // The first column of the crop is source column 10, whose red is 10 * 6 = 60.
  EXPECT_FLOAT_EQ(b(0, 0, 0, 0), pattern(10, 0).r);
}

}  // namespace
