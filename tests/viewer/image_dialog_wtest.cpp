// The viewer window under the X server: its size for an image, title, menu, the focus
// re-synchronisation, closing and the deletion of closed viewers.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "tests/support/fake_browser.h"
#include "tests/support/viewer_windows.h"
#include "viewer/image_box_drv.h"
#include "viewer/image_dialog_drv.h"
#include "viewer/image_scroll.h"
#include "viewer/viewer_geometry.h"

namespace {

// Every pixel has the same value, so the tests that use it check only window geometry, titles and
// menus, never picture content.
Rgb grey(uint32_t, uint32_t) { return {100.f, 100.f, 100.f}; }

// Each test opens its own viewers. TearDown calls delete_all_viewers so that no window or
// closed-list entry from one test reaches the next.
class Viewer_window : public ::testing::Test {
 protected:
  void TearDown() override { delete_all_viewers(); }

  // The tests set m_browser.answers().grid_paths to choose the grid. A viewer's focus resync reads
  // it to decide whether Next and Previous are enabled.
  Fake_browser m_browser;
};

// A menu path that is not found records a non-fatal failure and returns false. A renamed item
// therefore fails the test instead of dereferencing null.
bool active(ImageDialogDrv* v, const char* path) {
  const Fl_Menu_Item* item = v->menu_item(path);
  EXPECT_NE(item, nullptr) << path;
  return item && item->active();
}

// Tests for "at least once", unlike the exact count of one that ClosingHidesAtOnceAndListsOnce
// checks itself.
bool listed(Fl_Window* w) {
  return std::count(g_closed_viewers.begin(), g_closed_viewers.end(), w) > 0;
}

// 300 x 100 gives a 300 x 125 window: the extra 25 rows are the menu bar. The title holds the
// name, the zoom percentage and a trailing space.
TEST_F(Viewer_window, SmallImageOpensAtItsOwnSizeWithTitle) {
  // Wider than the menu bar, which a narrower picture's window keeps.
  ImageDialogDrv* v = open_test_viewer(make_test_image(300, 100, k_type_png, grey), "a.png");
  EXPECT_EQ(v->w(), 300);
  EXPECT_EQ(v->h(), 125);
  EXPECT_STREQ(v->label(), "a.png (100%) ");
  EXPECT_EQ(v->get_name(), "a.png");
  EXPECT_EQ(v->get_path(), "/tmp/a.png");
  EXPECT_EQ(v->get_directory(), "/tmp/");
  EXPECT_EQ(v->get_file_type(), uint32_t(k_type_png));
}

// The x just past the last dark pixel of the menu bar's titles, read back from the screen.
int titles_end(ImageDialogDrv* v) {
  // Redraw and settle first so the menu bar is painted. make_current points fl_read_image at this
  // window.
  v->redraw();
  settle(0.1);
  v->make_current();
  // Only the strip of the menu bar is read, from row 0 to its height.
  const int w = v->w(), h = v->menu_bar->h();
  std::vector<uchar> px(size_t(w) * h * 3);
  fl_read_image(px.data(), 0, 0, w, h);
  // A pixel whose red byte is below 100 counts as title text. end is one past the rightmost such
  // x, or 0 if nothing dark is found.
  int end = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[(size_t(y) * w + x) * 3] < 100) end = std::max(end, x + 1);
  return end;
}

// A tiny picture's viewer shows every title of its menu bar, and the picture at its own
// size in the middle of the area below the bar.
TEST_F(Viewer_window, TinyImageGetsAWindowAsWideAsItsMenuBarWithThePictureCentred) {
  // A 640-wide window leaves room for every title uncut, so its extent is the reference for the
  // tiny viewer.
  ImageDialogDrv* wide = open_test_viewer(make_test_image(640, 100, k_type_png, grey), "w.png");
  const int titles = titles_end(wide);
  // Over 100 means the titles were really drawn and read back, not an empty strip.
  ASSERT_GT(titles, 100);  // "&Image" ... "&View" drawn
  delete_all_viewers();

  ImageDialogDrv* v = open_test_viewer(make_test_image(32, 32, k_type_png,
                                                       [](uint32_t, uint32_t) {
                                                         return Rgb{255.f, 0.f, 0.f};
                                                       }),
                                       "tiny.png");
  // The window is widened to the menu bar, although the picture is only 32 wide.
  EXPECT_GE(v->w(), v->menu_bar_width());
  EXPECT_GT(v->w(), titles);
  EXPECT_EQ(titles_end(v), titles);  // every title drawn, none cut
  // 32 picture rows plus the 25 menu bar rows: the window gets no extra height.
  EXPECT_EQ(v->h(), 32 + 25);

  // The red picture, read back from the window: 32 x 32 in the middle below the bar.
  v->make_current();
  // Reads only the area below the bar, starting at y = 25.
  const int w = v->w(), h = v->h() - 25;
  std::vector<uchar> px(size_t(w) * h * 3);
  fl_read_image(px.data(), 0, 25, w, h);
  // The bounds start inverted. If no pure red pixel is found, x1 - x0 + 1 is 1 - w, and the size
  // checks fail.
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uchar* p = &px[(size_t(y) * w + x) * 3];
      if (p[0] == 255 && p[1] == 0 && p[2] == 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  EXPECT_EQ(x1 - x0 + 1, 32);
  EXPECT_EQ(y1 - y0 + 1, 32);
  // Centred horizontally: in a 200-wide area, x0 would be (200 - 32) / 2 = 84.
  EXPECT_EQ(x0, (w - 32) / 2);
  // Row 0 of the area below the bar: the height equals the picture, so there is no vertical slack.
  EXPECT_EQ(y0, 0);
}

TEST_F(Viewer_window, LargeImageIsScaledDownToTheWorkArea) {
  int sx, sy, sw, sh;
  // The work area, not the whole screen, is what viewer_window_size is given.
  Fl::screen_work_area(sx, sy, sw, sh);
  ImageDialogDrv* v =
      open_test_viewer(make_test_image(4 * sw, 2 * sh, k_type_png, grey), "big.png");
  // The expected size comes from the same sizing function. The two checks after it bound the
  // result independently of that function.
  const Window_size want = viewer_window_size(sw, sh, 4 * sw, 2 * sh);
  EXPECT_EQ(v->w(), want.w);
  EXPECT_EQ(v->h(), want.h);
  EXPECT_LE(v->w(), sw - 11);
  EXPECT_LE(v->h(), sh - 30);
}

TEST_F(Viewer_window, ImageOfTheDefaultSizeIsShownAndTitledAtOnce) {
  // 455 picture rows plus 25 bar rows make exactly 480, so the image fits a 640 x 480 window with
  // no scaling.
  ImageDialogDrv* v = open_test_viewer(make_test_image(640, 455, k_type_jpeg, grey), "d.jpg");
  EXPECT_EQ(v->w(), 640);
  EXPECT_EQ(v->h(), 480);
  EXPECT_STREQ(v->label(), "d.jpg (100%) ");
  EXPECT_NE(v->image_box->image(), nullptr);
}

TEST_F(Viewer_window, ChangedImageHasPlusInTitleAndSaveActive) {
  ImageDialogDrv* v = open_test_viewer(make_test_image(50, 40, k_type_png, grey), "c.png");
  EXPECT_FALSE(active(v, "&Image/&Save"));
  // set_modified enables Save at once.
  v->set_modified(k_change_rotated);
  EXPECT_TRUE(active(v, "&Image/&Save"));
  // The " +" in the title appears only after update_view.
  v->update_view();
  EXPECT_STREQ(v->label(), "c.png + (100%) ");
  // Clearing the same flag returns the flags to 0 and disables Save again.
  v->clear_modified(k_change_rotated);
  EXPECT_EQ(v->modified_flags(), 0u);
  EXPECT_FALSE(active(v, "&Image/&Save"));
}

TEST_F(Viewer_window, MenuHasItsLabelsShortcutsAndFlags) {
  ImageDialogDrv* v = open_test_viewer(make_test_image(50, 40, k_type_png, grey), "m.png");
  struct Item {
    const char* path;
    int shortcut;
    int flags;
  };
  // Each row gives a menu path, its expected shortcut and the expected subset of the five flags
  // masked below.
  const Item items[] = {
      {"&Image/&Save", FL_CTRL + 's', FL_MENU_INACTIVE},
      {"&Image/Save As...", FL_CTRL + FL_SHIFT + 's', FL_MENU_DIVIDER},
      {"&Image/&Close", FL_CTRL + 'w', 0},
      {"&Edit/Undo", FL_CTRL + 'z', FL_MENU_INACTIVE},
      {"&Edit/Redo", FL_CTRL + 'y', FL_MENU_INACTIVE},
      {"&Tools/Rotate Left", FL_CTRL + '[', 0},
      {"&Tools/Crop/Selection", FL_CTRL + FL_SHIFT + 'c', FL_MENU_INACTIVE},
      {"&View/Next Image", FL_CTRL + FL_Right, FL_MENU_INACTIVE},
      {"&View/Zoom In", '>', 0},
      {"&View/Original Size", FL_CTRL + 'f', FL_MENU_RADIO | FL_MENU_VALUE},
      {"&View/Fit Window", FL_CTRL + '0', FL_MENU_RADIO},
      {"&View/Fullscreen...", FL_ALT + FL_Enter, 0},
      {"&View/Exposure/Default", FL_CTRL + ' ', 0},
      {"&View/Pixel Info", FL_CTRL + 'p', FL_MENU_TOGGLE},
  };
  for (const Item& i : items) {
    const Fl_Menu_Item* m = v->menu_item(i.path);
    ASSERT_NE(m, nullptr) << i.path;
    EXPECT_EQ(m->shortcut(), i.shortcut) << i.path;
    // Only these five flag bits are compared, so any other flag the menu sets does not affect the
    // test.
    EXPECT_EQ(m->flags & (FL_MENU_INACTIVE | FL_MENU_RADIO | FL_MENU_VALUE | FL_MENU_TOGGLE |
                          FL_MENU_DIVIDER),
              i.flags)
        << i.path;
  }
}

TEST_F(Viewer_window, FocusResyncSwitchesHdrItemsPerViewer) {
  ImageDialogDrv* exr = open_test_viewer(make_test_image(60, 40, k_type_exr, grey), "a.exr");
  ImageDialogDrv* png = open_test_viewer(make_test_image(60, 40, k_type_png, grey), "b.png");
  const char* hdr_items[] = {"&Process/Tonemap...", "&View/Exposure", "&Tools/Calibrate...",
                             "&View/Show on HDR Display"};
  // Both viewers get focus in turn. Had the menu been shared, the later png focus would have
  // disabled the exr viewer's HDR items.
  exr->handle(FL_FOCUS);
  png->handle(FL_FOCUS);
  for (const char* p : hdr_items) {
    EXPECT_TRUE(active(exr, p)) << p;
    EXPECT_FALSE(active(png, p)) << p;
  }
  // Each viewer has its own menu: one's state never shows in the other.
  png->set_modified(k_change_flipped);
  EXPECT_FALSE(active(exr, "&Image/&Save"));
  EXPECT_TRUE(active(png, "&Image/&Save"));
}

TEST_F(Viewer_window, FocusResyncSetsNextAndPreviousFromTheGrid) {
  // mid has a tile on each side, last has no tile after it, and x.png is not in the grid at all.
  m_browser.answers().grid_paths = [] {
    return std::vector<std::string>{"/tmp/first.png", "/tmp/mid.png", "/tmp/last.png"};
  };
  ImageDialogDrv* mid = open_test_viewer(make_test_image(30, 20, k_type_png, grey), "mid.png");
  ImageDialogDrv* last = open_test_viewer(make_test_image(30, 20, k_type_png, grey), "last.png");
  ImageDialogDrv* other = open_test_viewer(make_test_image(30, 20, k_type_png, grey), "x.png");
  for (ImageDialogDrv* v : {mid, last, other}) v->handle(FL_FOCUS);
  EXPECT_TRUE(active(mid, "&View/Next Image"));
  EXPECT_TRUE(active(mid, "&View/Previous Image"));
  EXPECT_FALSE(active(last, "&View/Next Image"));
  EXPECT_TRUE(active(last, "&View/Previous Image"));
  // A viewer whose path is not in the grid gets neither direction.
  EXPECT_FALSE(active(other, "&View/Next Image"));
  EXPECT_FALSE(active(other, "&View/Previous Image"));
}

TEST_F(Viewer_window, FewerThanTwoTilesLeaveNextAndPreviousInactive) {
  // One tile means no neighbour in either direction.
  m_browser.answers().grid_paths = [] { return std::vector<std::string>{"/tmp/one.png"}; };
  ImageDialogDrv* v = open_test_viewer(make_test_image(30, 20, k_type_png, grey), "one.png");
  EXPECT_FALSE(active(v, "&View/Next Image"));
  EXPECT_FALSE(active(v, "&View/Previous Image"));
}

TEST_F(Viewer_window, ScrollAreaLeavesCtrlKeysToTheMenu) {
  // 900 x 700 in a 640 x 480 window needs scrolling, so the scroll area is active.
  ImageDialogDrv* v =
      open_test_viewer(make_test_image(900, 700, k_type_png, grey), "k.png", 640, 480);
  const int saved = Fl::e_state;
  Fl::e_state = FL_CTRL;
  Fl::e_keysym = FL_Right;
  // A return of 0 means the scroll area leaves Ctrl+Right, the Next Image shortcut, and the click
  // unused, so they can reach the menu.
  EXPECT_EQ(v->scroll->handle(FL_KEYBOARD), 0);
  EXPECT_EQ(v->scroll->handle(FL_PUSH), 0);
  // Restoring the state keeps Ctrl from appearing held in later tests.
  Fl::e_state = saved;
}

TEST_F(Viewer_window, ClosingHidesAtOnceAndListsOnce) {
  ImageDialogDrv* v = open_test_viewer(make_test_image(30, 20, k_type_png, grey), "c.png");
  // The close box hides the viewer and drops its picture at once.
  v->do_callback();  // the close box
  EXPECT_FALSE(v->shown());
  EXPECT_EQ(v->image_box->image(), nullptr);
  // A second close by menu must not list the viewer twice.
  v->close();  // then the menu
  EXPECT_EQ(std::count(g_closed_viewers.begin(), g_closed_viewers.end(), v), 1);
  EXPECT_NE(v->get_image(), nullptr);  // memory stays until the next viewer
}

TEST_F(Viewer_window, NextConstructionDeletesClosedViewers) {
  ImageDialogDrv* a = open_test_viewer(make_test_image(30, 20, k_type_png, grey), "a.png");
  ImageDialogDrv* b = open_test_viewer(make_test_image(30, 20, k_type_exr, grey), "b.exr");
  // The trackers tell whether a viewer was deleted without touching a possibly freed pointer.
  Fl_Widget_Tracker ta(a), tb(b);
  a->close();
  b->close();
  // Closing only lists the viewer; nothing is deleted until another viewer is built.
  EXPECT_FALSE(ta.deleted());
  // Building c deletes both listed viewers and empties the list.
  auto* c = new ImageDialogDrv(640, 480, "c");
  EXPECT_TRUE(ta.deleted());
  EXPECT_TRUE(tb.deleted());
  EXPECT_TRUE(g_closed_viewers.empty());
  delete c;
}

// Closes the viewer and builds another while the first one's action pumps events.
ImageDialogDrv* g_victim = nullptr;
ImageDialogDrv* g_intruder = nullptr;
// Runs as a timeout, so it fires only when something pumps events.
void close_and_open(void*) {
  g_victim->close();
  g_intruder = new ImageDialogDrv(640, 480, "intruder");
}

TEST_F(Viewer_window, ViewerClosedDuringItsOwnActionIsNotDeletedUnderIt) {
  g_victim = open_test_viewer(make_test_image(300, 200, k_type_exr,
                                              [](uint32_t x, uint32_t) {
                                                return Rgb{float(x), 1.f, 2.f};
                                              }),
                              "v.exr");
  Fl_Widget_Tracker tracker(g_victim);
  g_intruder = nullptr;
  // A zero delay fires at the first event pump.
  Fl::add_timeout(0.0, close_and_open);
  // The exposure action shows the busy cursor, which pumps events, so the victim is closed and a
  // viewer built while exposure is still running on it.
  g_victim->exposure(0);  // the busy cursor pumps: the timeout runs inside
  ASSERT_NE(g_intruder, nullptr);
  // The intruder's construction must skip the victim, whose action has not returned.
  EXPECT_FALSE(tracker.deleted());
  EXPECT_TRUE(listed(g_victim));
  // Once the action has returned, the next viewer deletes it.
  auto* later = new ImageDialogDrv(640, 480, "later");
  EXPECT_TRUE(tracker.deleted());
  delete later;
  delete g_intruder;
}

TEST_F(Viewer_window, CloseRemovesThePendingResizeTimeout) {
  ImageDialogDrv* v = open_test_viewer(make_test_image(100, 80, k_type_png, grey), "r.png");
  Fl_Widget_Tracker tracker(v);
  // A resize schedules a delayed redisplay timeout on the viewer.
  v->resize(v->x(), v->y(), v->w() + 30, v->h() + 20);
  EXPECT_TRUE(v->resize_pending());
  v->close();
  delete new ImageDialogDrv(640, 480, "n");
  ASSERT_TRUE(tracker.deleted());
  // The wait is longer than the redisplay delay, so a timeout left behind would fire on freed
  // memory.
  settle(0.4);  // the timeout would have run on the deleted viewer
}

TEST_F(Viewer_window, ResizeRedisplaysOnceAfterTheDelay) {
  ImageDialogDrv* v = open_test_viewer(make_test_image(100, 80, k_type_png, grey), "r.png");
  v->resize(v->x(), v->y(), 400, 300);
  // Two resizes in a row leave a single pending redisplay, not two.
  v->resize(v->x(), v->y(), 420, 320);
  EXPECT_TRUE(v->resize_pending());
  EXPECT_EQ(Fl::has_timeout(nullptr), 0);  // (no stray timeouts of other kinds)
  settle(0.15);
  // Still pending after 0.15 s; done within a further 0.3 s.
  EXPECT_TRUE(v->resize_pending());
  settle(0.3);
  EXPECT_FALSE(v->resize_pending());
  // Centred in the new area.
  EXPECT_EQ(v->image_box->x(), v->scroll->x() + (v->scroll->w() - 100) / 2);
  EXPECT_EQ(v->image_box->y(), v->scroll->y() + (v->scroll->h() - 80) / 2);
}

}  // namespace
