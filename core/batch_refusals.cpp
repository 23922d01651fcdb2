// The refused files of a batch as one alert (see the header).
#include "core/batch_refusals.h"

#include "core/messages.h"

Batch_refusals::Batch_refusals(std::string verb) : m_verb(std::move(verb)) {}

void Batch_refusals::add(const std::string& path, const std::string& reason) {
  m_files.emplace_back(path, reason);
}

std::string Batch_refusals::alert() const {
  if (m_files.empty()) return {};
  if (m_files.size() == 1)
    return "Cannot " + m_verb + " '" + m_files[0].first + "'. " + m_files[0].second;
  // The reasons in the order first met, each with its files.
  std::vector<std::pair<std::string, std::vector<const std::string*>>> groups;
  // Reasons are matched by exact text with a linear search, and each group points into m_files,
  // which stays unchanged while alert() runs.
  for (const auto& [path, reason] : m_files) {
    auto group = groups.begin();
    while (group != groups.end() && group->first != reason) ++group;
    if (group == groups.end()) group = groups.insert(groups.end(), {reason, {}});
    group->second.push_back(&path);
  }
  std::string text = "Cannot " + m_verb + " " + std::to_string(m_files.size()) +
                     " files; each was left as it is.\n";
  size_t told = 0;
  // told counts every path of a shown group, including those folded into "and k more". For
  // example, 7 files with one reason give 5 paths, then "and 2 more", and told is 7.
  for (size_t g = 0; g < groups.size() && g < k_reasons_shown; ++g) {
    std::string heading = groups[g].first;
    if (!heading.empty() && heading.back() == '.') heading.pop_back();
    text += "\n" + heading + ":\n";
    const std::vector<const std::string*>& paths = groups[g].second;
    for (size_t i = 0; i < paths.size() && i < k_paths_per_reason; ++i)
      text += "'" + *paths[i] + "'\n";
    if (paths.size() > k_paths_per_reason)
      text += "and " + std::to_string(paths.size() - k_paths_per_reason) + " more\n";
    told += paths.size();
  }
  // Only files whose reasons come after the first k_reasons_shown groups are left here.
  if (told < m_files.size())
    text += "\nand " + std::to_string(m_files.size() - told) + " more files for other reasons\n";
  // Every line above ends in '\n', so text is never empty here.
  text.pop_back();  // the last line's break
  return text;
}

void Batch_refusals::show() {
  if (m_files.empty()) return;
  // The text is built before the list is cleared, because alert() reads m_files.
  const std::string text = alert();
  m_files.clear();
  show_alert(text);
}
