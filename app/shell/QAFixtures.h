#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace trovane {

// What a QA fixture root holds for the shelf and the clipboard history. Nothing here fails:
// unreadable folders, entries and files are skipped.
struct QAFixtures {
  // The regular files and folders directly in root/"source" (hidden items and symbolic links
  // left out), in file-manager order. None when "source" leads out of the root.
  static std::vector<std::filesystem::path> shelfFixtureURLs(const std::filesystem::path& root);
  // The text of each regular "*.txt" file directly in root/"clips", in file-manager order, line
  // breaks trimmed at both ends; files that are not UTF-8 or hold only line breaks are left out.
  static std::vector<std::string> clipboardFixtureTexts(const std::filesystem::path& root);
};

}  // namespace trovane
