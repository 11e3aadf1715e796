#pragma once

#include "core/model/FinderColorTag.h"
#include "foundation/Url.h"
#include "platform/FileTags.h"

#include <string>
#include <vector>

namespace trovane {

// Reads and writes a file's tag names. Holds no state. Every operation throws
// std::system_error carrying the errno (EINVAL for a URL that is not a local file URL).
struct FinderTagWriter {
  // The file's tag names; empty for a file without tags.
  static std::vector<std::string> currentTagNames(const Url& fileURL, const FileTags& fileTags);
  // Sets the file's tag names to exactly `names`; an empty list removes every tag.
  static void setTagNames(const std::vector<std::string>& names, const Url& fileURL,
                          const FileTags& fileTags);
  // Reads the names, toggles the colour's tag name and writes the result, which it returns.
  static std::vector<std::string> toggle(FinderColorTag tag, const Url& fileURL,
                                         const FileTags& fileTags);
};

}  // namespace trovane
