/*
 * Keeps two kinds of name for a colour apart: displayName gives a translated menu title, while
 * tagName gives the text stored on files. toggling and isPresentOnAll both take their name from
 * the one-argument tagName, so what one appends the other finds, as long as the preferred
 * languages do not change between the calls.
 */
#include "core/model/FinderColorTag.h"

#include "core/model/AppLocalization.h"
#include "core/model/LocalizedText.h"
#include "foundation/Unicode.h"

#include <algorithm>

namespace trovane {

namespace {

// The labels a file manager shows for the colours. They name tags on files, so they are
// never translated with the interface.
std::string_view koreanLabel(FinderColorTag tag) {
  switch (tag) {
    case FinderColorTag::red: return "빨강";
    case FinderColorTag::orange: return "주황";
    case FinderColorTag::yellow: return "노랑";
    case FinderColorTag::green: return "초록";
    case FinderColorTag::blue: return "파랑";
    case FinderColorTag::purple: return "보라";
    case FinderColorTag::gray: return "회색";
  }
  return {};
}

std::string englishLabel(FinderColorTag tag) {
  std::string label(rawValue(tag));
  // Relies on raw values that are not empty and begin with a lowercase ASCII letter: 'r' is 114,
  // and 114 - 97 + 65 is 82, 'R'.
  label.front() = static_cast<char>(label.front() - 'a' + 'A');
  return label;
}

std::size_t position(FinderColorTag tag) {
  const auto cases = allCases<FinderColorTag>();
  return static_cast<std::size_t>(std::find(cases.begin(), cases.end(), tag) - cases.begin());
}

}  // namespace

std::string displayName(FinderColorTag tag) {
  switch (tag) {
    case FinderColorTag::red: return L(LocalizedText("빨강"));
    case FinderColorTag::orange: return L(LocalizedText("주황"));
    case FinderColorTag::yellow: return L(LocalizedText("노랑"));
    case FinderColorTag::green: return L(LocalizedText("초록"));
    case FinderColorTag::blue: return L(LocalizedText("파랑"));
    case FinderColorTag::purple: return L(LocalizedText("보라"));
    case FinderColorTag::gray: return L(LocalizedText("회색"));
  }
  return {};
}

std::string tagName(FinderColorTag tag) {
  std::vector<std::string> languages = AppLocalization::preferredLanguages();
  if (languages.empty()) languages = {"en"};
  return tagName(tag, languages, std::nullopt);
}

std::string tagName(FinderColorTag tag, const std::vector<std::string>& preferredLanguages,
                    const std::optional<std::vector<std::string>>& favoriteTagNames) {
  // Entry 0 is not a colour, so red, at position 0, reads entry 1. A list too short for the colour
  // falls through to the labels.
  const std::size_t index = position(tag) + 1;
  if (favoriteTagNames && index < favoriteTagNames->size()) {
    const std::string_view trimmed = Unicode::trimmingWhitespaceAndNewlines((*favoriteTagNames)[index]);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  // The first language alone decides: {"en", "ko"} gives the English label.
  if (!preferredLanguages.empty() && Unicode::lowercased(preferredLanguages.front()).starts_with("ko")) {
    return std::string(koreanLabel(tag));
  }
  return englishLabel(tag);
}

std::vector<std::string> toggling(FinderColorTag tag, const std::vector<std::string>& tagNames) {
  const std::string name = tagName(tag);
  std::vector<std::string> result = tagNames;
  const auto removed = std::erase(result, name);
  // With the name "Red", {"Red", "Work", "Red"} becomes {"Work"}; a second call finds nothing to
  // remove and gives {"Work", "Red"}.
  if (removed == 0) result.push_back(name);
  return result;
}

bool isPresentOnAll(FinderColorTag tag, const std::vector<std::vector<std::string>>& perFileTags) {
  // std::all_of is true for an empty range, so the case of no files is answered beforehand.
  if (perFileTags.empty()) return false;
  const std::string name = tagName(tag);
  return std::all_of(perFileTags.begin(), perFileTags.end(), [&](const std::vector<std::string>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  });
}

}  // namespace trovane
