// The menu table of the selection and the status texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "browser/selection_menus.h"
#include "core/hdr_image.h"
#include "core/image_formats.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiff_fixture.h"

namespace {

// Linear search, so the tests only ask whether an item is present; the order of the returned list
// does not matter to them.
bool has(const std::vector<std::string>& items, const char* item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

TEST(SelectionMenus, TwoJpegsAllowHdrCreationButNotTonemapping) {
  // Two selected JPEGs among five shown tiles; since not every tile is selected, Select All stays
  // on.
  const auto on = active_selection_items({k_type_jpeg, k_type_jpeg}, 5);
  for (const char* item :
       {"&Process/Create HDR...", "&Process/Fuse Exposures...", "&Process/Batch Create HDR...",
        "&Edit/Select All", "&Edit/Cut", "&Tools/Crop...", "&Edit/Invert Selection"})
    EXPECT_TRUE(has(on, item)) << item;
  // Tonemap needs HDR input, and opening, HDR display and renaming are not offered for a two-file
  // selection, as these expectations pin down.
  for (const char* item : {"&Process/Tonemap...", "&File/&Open Image", "&View/Show on HDR Display",
                           "&File/Rename Image..."})
    EXPECT_FALSE(has(on, item)) << item;
}

TEST(SelectionMenus, OneExrAllowsTonemapAndTheHdrDisplay) {
  const auto on = active_selection_items({k_type_exr}, 1);
  for (const char* item : {"&Process/Tonemap...", "&View/Show on HDR Display", "&File/&Open Image",
                           "&View/Image Info...", "&File/Save As...", "&File/Delete Image"})
    EXPECT_TRUE(has(on, item)) << item;
  EXPECT_FALSE(has(on, "&Process/Create HDR..."));
  // The second argument is the number of shown tiles; with one shown and one selected there is
  // nothing left to select.
  EXPECT_FALSE(has(on, "&Edit/Select All"));  // everything is selected
}

TEST(SelectionMenus, MixedOrEmptySelections) {
  const auto mixed = active_selection_items({k_type_jpeg, k_type_rgbe}, 3);
  EXPECT_FALSE(has(mixed, "&Process/Tonemap..."));
  EXPECT_FALSE(has(mixed, "&Process/Create HDR..."));
  // An empty selection still offers the two selection items while tiles are shown, and nothing at
  // all when the grid holds none.
  const auto none = active_selection_items({}, 3);
  EXPECT_EQ(none, (std::vector<std::string>{"&Edit/Invert Selection", "&Edit/Select All"}));
  EXPECT_TRUE(active_selection_items({}, 0).empty());
  const auto one_jpeg = active_selection_items({k_type_jpeg}, 2);
  EXPECT_FALSE(has(one_jpeg, "&View/Show on HDR Display"));
  EXPECT_FALSE(has(one_jpeg, "&Process/Tonemap..."));
  // Whatever the function returns must come from the fixed menu table, so a misspelt path would
  // show up here.
  for (const std::string& item : active_selection_items({k_type_exr, k_type_exr}, 2))
    EXPECT_TRUE(std::find(std::begin(k_selection_menu_items), std::end(k_selection_menu_items),
                          item) != std::end(k_selection_menu_items));
}

// TIFF kinds as the grid's tiles see them: the TIFF row's probe of a file written so.
enum class Tiff_kind { bits8, bits16, float32, signed16 };

// Writes a 4x2 TIFF of zeros with the kind's bit depth and sample format, then returns the type
// the TIFF row's probe reports for it.
uint32_t probed_type(const Temp_dir& dir, Tiff_kind kind) {
  Tiff_layout l;
  l.width = 4;
  l.height = 2;
  // Sized for three channels of four bytes each, the widest kind, so every layout reads within the
  // buffer.
  std::vector<uint8_t> zeros(4 * 2 * 3 * 4);
  if (kind == Tiff_kind::bits16 || kind == Tiff_kind::signed16) l.bits = 16;
  if (kind == Tiff_kind::signed16) l.sample_format = SAMPLEFORMAT_INT;
  if (kind == Tiff_kind::float32) {
    l.bits = 32;
    l.sample_format = SAMPLEFORMAT_IEEEFP;
  }
  // The kind's number is in the name, so two files of one kind reuse one path while different
  // kinds in a selection get separate files.
  const std::string path = dir.file("kind" + std::to_string(int(kind)) + ".tif");
  write_tiff(path, l, zeros.data());
  // The probe starts from the 8-bit type, so a kind it leaves unchanged reads as an 8-bit TIFF.
  uint32_t w = 0, h = 0, type = k_type_tiff8;
  image_format(k_type_tiff8)->probe(path, w, h, type);
  return type;
}

struct Tiff_selection_case {
  const char* name;
  std::vector<Tiff_kind> selected;
  bool merge;    // "Create HDR...", "Fuse Exposures...", "Batch Create HDR..."
  bool tonemap;  // "Tonemap..." (and, for one file, "Show on HDR Display")
};

// Each case is a list of TIFF kinds with the expected merge and tonemap availability.
class SelectionOfTiffs : public ::testing::TestWithParam<Tiff_selection_case> {};

// A 16-bit TIFF photograph is merged and fused as an 8-bit one; a float TIFF is tone-mapped.
TEST_P(SelectionOfTiffs, MenusFollowWhatTheFilesHold) {
  const Tiff_selection_case& c = GetParam();
  Temp_dir dir;
  std::vector<uint32_t> types;
  for (const Tiff_kind kind : c.selected) types.push_back(probed_type(dir, kind));
  // Six shown tiles keep every case a partial selection, so only the file kinds change the
  // results.
  const auto on = active_selection_items(types, 6);
  for (const char* item :
       {"&Process/Create HDR...", "&Process/Fuse Exposures...", "&Process/Batch Create HDR..."})
    EXPECT_EQ(has(on, item), c.merge) << item;
  EXPECT_EQ(has(on, "&Process/Tonemap..."), c.tonemap);
  // The HDR display item is checked only for single-file cases, matching the comment on the
  // tonemap field.
  if (types.size() == 1) {
    EXPECT_EQ(has(on, "&View/Show on HDR Display"), c.tonemap);
  }
}

using K = Tiff_kind;
// The final argument names each instance after its case, giving readable test names.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SelectionOfTiffs,
    ::testing::Values(Tiff_selection_case{"two_8bit", {K::bits8, K::bits8}, true, false},
                      Tiff_selection_case{"two_16bit", {K::bits16, K::bits16}, true, false},
                      Tiff_selection_case{"8bit_and_16bit", {K::bits8, K::bits16}, true, false},
                      Tiff_selection_case{"one_16bit", {K::bits16}, false, false},
                      Tiff_selection_case{"one_float", {K::float32}, false, true},
                      Tiff_selection_case{"two_float", {K::float32, K::float32}, false, true},
                      Tiff_selection_case{"16bit_and_float", {K::bits16, K::float32}, false, false},
                      Tiff_selection_case{
                          "16bit_and_signed_16bit", {K::bits16, K::signed16}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The first argument is the selected count and the second the shown count; with none selected only
// the total is given, and "image" stays singular only when that total is 1, as "1 of 5 images"
// shows.
TEST(SelectionStatus, CountsSelectedAndShown) {
  EXPECT_EQ(selection_status_text(3, 12), "3 of 12 images");
  EXPECT_EQ(selection_status_text(1, 1), "1 of 1 image");
  EXPECT_EQ(selection_status_text(1, 5), "1 of 5 images");
  EXPECT_EQ(selection_status_text(0, 12), "12 images");
  EXPECT_EQ(selection_status_text(0, 1), "1 image");
  EXPECT_EQ(selection_status_text(0, 0), "");
}

}  // namespace
