// The one alert of a batch's refused files: one file as ever, several grouped by reason,
// a folder of two hundred still a short text.
#include "core/batch_refusals.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/scripted_messages.h"

namespace {

// Each reason ends in "."; in a grouped alert that "." becomes ":" in the group heading.
const std::string k_alpha = "Writing it back would lose its transparency (alpha channel).";
const std::string k_pages = "Writing it back would lose its pages after the first.";
const std::string k_type = "Files of this type cannot be written.";

struct Alert_case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // path, reason
  std::string alert;
};

// This gives count paths stem0.png, stem1.png, and so on, all with one reason. Each call starts
// again at 0, so paths repeat across calls.
std::vector<std::pair<std::string, std::string>> numbered(int count, const std::string& reason,
                                                          const std::string& stem = "/f/") {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < count; ++i) files.emplace_back(stem + std::to_string(i) + ".png", reason);
  return files;
}

// The parts are joined in order, keeping the order of each reason's first file.
std::vector<std::pair<std::string, std::string>> joined(
    std::vector<std::vector<std::pair<std::string, std::string>>> parts) {
  std::vector<std::pair<std::string, std::string>> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A single file gives a one-line alert. Several files give a count line, then groups in the order
// their reason first appears. At most five paths are shown per group, then "and N more" (200 - 5 =
// 195). At most four groups are shown, then "and N more files for other reasons" (R5's 3 plus R6's
// 1 = 4).
const Alert_case k_cases[] = {
    {"none", {}, ""},
    {"one_file", {{"/a/b.png", k_alpha}}, "Cannot rotate '/a/b.png'. " + k_alpha},
    {"two_reasons_interleaved",
     {{"/a/1.png", k_alpha}, {"/a/2.tif", k_pages}, {"/a/3.png", k_alpha}},
     "Cannot rotate 3 files; each was left as it is.\n"
     "\nWriting it back would lose its transparency (alpha channel):\n'/a/1.png'\n'/a/3.png'\n"
     "\nWriting it back would lose its pages after the first:\n'/a/2.tif'"},
    {"two_hundred_alike", numbered(200, k_alpha),
     "Cannot rotate 200 files; each was left as it is.\n"
     "\nWriting it back would lose its transparency (alpha channel):\n"
     "'/f/0.png'\n'/f/1.png'\n'/f/2.png'\n'/f/3.png'\n'/f/4.png'\nand 195 more"},
    {"more_reasons_than_shown",
     joined({numbered(1, "R1."), numbered(2, "R2."), numbered(1, "R3."), numbered(1, "R4."),
             numbered(3, "R5."), numbered(1, "R6.")}),
     "Cannot rotate 9 files; each was left as it is.\n"
     "\nR1:\n'/f/0.png'\n\nR2:\n'/f/0.png'\n'/f/1.png'\n\nR3:\n'/f/0.png'\n\nR4:\n'/f/0.png'\n"
     "\nand 4 more files for other reasons"},
    {"type_and_loss",
     {{"/l.tif", k_type}, {"/m.png", k_alpha}},
     "Cannot rotate 2 files; each was left as it is.\n"
     "\nFiles of this type cannot be written:\n'/l.tif'\n"
     "\nWriting it back would lose its transparency (alpha channel):\n'/m.png'"},
};

class BatchRefusals : public ::testing::TestWithParam<Alert_case> {};

TEST_P(BatchRefusals, OneAlertNamesEachFileAndWhy) {
  const Alert_case& c = GetParam();
  Scripted_messages messages;
  Batch_refusals refused("rotate");
  for (const auto& [path, reason] : c.files) refused.add(path, reason);
  // empty() is true exactly when no file was added.
  EXPECT_EQ(refused.empty(), c.files.empty());
  EXPECT_EQ(refused.alert(), c.alert);
  EXPECT_TRUE(messages.alerts.empty());  // nothing is shown before the batch is over
  // show() alerts the text once, and nothing when there is nothing to show.
  refused.show();
  EXPECT_EQ(messages.alerts,
            c.alert.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.alert});
  // Shown once: the list starts over.
  refused.show();
  EXPECT_EQ(messages.alerts.size(), c.alert.empty() ? 0u : 1u);
  EXPECT_TRUE(refused.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, BatchRefusals, ::testing::ValuesIn(k_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
