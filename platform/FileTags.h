#pragma once

#include <string>
#include <vector>

namespace trovane {

// The list of tag names a file carries (the names desktop file managers show as tags).
class FileTags {
 public:
  virtual ~FileTags() = default;

  // The file's tag names in stored order; empty for a file without tags. Throws
  // std::system_error carrying the errno when they cannot be read.
  virtual std::vector<std::string> tagNames(const std::string& path) const = 0;
  // Replaces the file's tag names with exactly `names`; an empty list removes them all. Throws
  // std::system_error carrying the errno when the file refuses them (EINVAL for a name that
  // cannot be stored: an empty one, or one holding a comma).
  virtual void setTagNames(const std::string& path, const std::vector<std::string>& names) const = 0;
};

}  // namespace trovane
