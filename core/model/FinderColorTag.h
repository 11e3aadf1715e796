#pragma once

#include "foundation/RawValue.h"

#include <optional>
#include <string>
#include <vector>

namespace trovane {

// The seven colour tags a file can carry, in menu order.
enum class FinderColorTag { red, orange, yellow, green, blue, purple, gray };

template <>
struct RawValueTable<FinderColorTag> {
  static constexpr std::array<std::pair<FinderColorTag, std::string_view>, 7> entries{{
      {FinderColorTag::red, "red"},
      {FinderColorTag::orange, "orange"},
      {FinderColorTag::yellow, "yellow"},
      {FinderColorTag::green, "green"},
      {FinderColorTag::blue, "blue"},
      {FinderColorTag::purple, "purple"},
      {FinderColorTag::gray, "gray"},
  }};
};

// The menu title of the colour, in the interface language.
std::string displayName(FinderColorTag tag);

// The tag name that stands for the colour on files, worked out afresh at every call from the
// system's preferred languages (there are no user-chosen label names on this platform).
std::string tagName(FinderColorTag tag);

// The tag name for the given preferred languages and optional favourite names (one entry
// before the seven colours): the favourite name at the colour's place when it is not blank,
// else the Korean label when the first language begins with "ko", else the English label.
std::string tagName(FinderColorTag tag, const std::vector<std::string>& preferredLanguages,
                    const std::optional<std::vector<std::string>>& favoriteTagNames);

// The list without every occurrence of the colour's tag name when it holds it (exact,
// case-sensitive), else the list with the name appended.
std::vector<std::string> toggling(FinderColorTag tag, const std::vector<std::string>& tagNames);

// Whether every file's list holds the colour's tag name; false for no files.
bool isPresentOnAll(FinderColorTag tag, const std::vector<std::vector<std::string>>& perFileTags);

}  // namespace trovane
