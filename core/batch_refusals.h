// The files a batch leaves alone by rule, each with why, told in one alert once the batch
// is over: a folder of two hundred refused files asks for one click, not two hundred, and
// the batch goes on with the rest meanwhile.
#pragma once
#include <string>
#include <utility>
#include <vector>

class Batch_refusals {
 public:
  /// verb: what the batch does to each file ("rotate", "flip", "resize", "crop").
  explicit Batch_refusals(std::string verb);

  /// The file at path was left as it is; reason is a sentence ("Writing it back would
  /// lose its transparency (alpha channel).").
  void add(const std::string& path, const std::string& reason);
  bool empty() const { return m_files.empty(); }

  /// The alert. One file: "Cannot <verb> '<path>'. <reason>". Several: "Cannot <verb> <n>
  /// files; each was left as it is." and, for each reason in the order first met, the
  /// reason (its closing '.' as ':') and the files' paths, one a line, a few of them and
  /// then "and <k> more"; reasons past the first few end in one line "and <k> more files
  /// for other reasons". "" when no file was refused.
  std::string alert() const;

  /// Shows the alert (show_alert) when a file was refused, and starts the list over.
  void show();

  /// Paths shown for one reason, and reasons shown, before the rest is counted.
  static constexpr size_t k_paths_per_reason = 5;
  static constexpr size_t k_reasons_shown = 4;

 private:
  std::string m_verb;
  std::vector<std::pair<std::string, std::string>> m_files;  // path, reason
};
