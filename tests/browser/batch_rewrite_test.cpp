// Files turned and mirrored in place by the batch keep what they carry: one table over the
// formats, each row read back with its format's own library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/batch_orient.h"
#include "core/image_formats.h"
#include "tests/support/file_view_recorder.h"
#include "tests/support/rewrite_rows.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/selected_files.h"
#include "tests/support/temp_dir.h"

namespace {

// Moves the rows of the four per-format tables into one list, in JPEG, PNG, TIFF and OpenEXR
// order, so a single parameterised suite covers every format.
std::vector<Rewrite_row> all_rows() {
  std::vector<Rewrite_row> rows;
  for (auto rows_of : {jpeg_rewrite_rows, png_rewrite_rows, tiff_rewrite_rows, exr_rewrite_rows})
    for (Rewrite_row& row : rows_of()) rows.push_back(std::move(row));
  return rows;
}

class BatchRewrite : public ::testing::TestWithParam<Rewrite_row> {};

TEST_P(BatchRewrite, KeepsWhatTheFileCarries) {
  const Rewrite_row& row = GetParam();
  Temp_dir dir;
  Scripted_messages messages;
  const std::string path = row.write(dir);
  const std::string before = read_file_bytes(path);
  // type starts at the row's code and is passed by reference, so the probe can refine it; w and h
  // come from the same probe and go into the selected-file entry.
  uint32_t w = 0, h = 0, type = row.type;
  image_format(row.type)->probe(path, w, h, type);
  File_view_recorder view(dir.path());
  const std::vector<Selected_file> files = {selected_file(path, row.type, w, h)};
  // A nonzero axis chooses a flip, otherwise the row's degrees choose a rotation; done is the
  // number of files rewritten, 0 or 1 here.
  const int done = row.axis ? flip_files(files, row.axis) : rotate_files(files, row.degrees);
  // A row with refusal text expects nothing done, the bytes unchanged and exactly one alert that
  // names both the file and the reason.
  if (!row.refusal.empty()) {
    EXPECT_EQ(done, 0);
    EXPECT_EQ(read_file_bytes(path), before);
    ASSERT_EQ(messages.alerts.size(), 1u);
    EXPECT_NE(messages.alerts[0].find(path), std::string::npos) << messages.alerts[0];
    EXPECT_NE(messages.alerts[0].find(row.refusal), std::string::npos) << messages.alerts[0];
    return;
  }
  EXPECT_EQ(done, 1);
  // gtest builds the streamed message only when the check fails, so alerts[0] is read only when an
  // alert exists.
  EXPECT_TRUE(messages.alerts.empty()) << messages.alerts[0];
  row.check(path, before);
}

// The generator names each case after its row, so row names must be unique and usable as gtest
// names.
INSTANTIATE_TEST_SUITE_P(Files, BatchRewrite, ::testing::ValuesIn(all_rows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
