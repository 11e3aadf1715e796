/*
 * Keeps a file's tag names in one extended attribute, joined by commas, and splits them again on
 * reading. Reading asks for the value's size, then for its bytes, and starts over when the value
 * outgrew the buffer in between. Writing replaces or removes the whole attribute, so a caller
 * passes the full list rather than an addition. A missing attribute counts as no tags; other
 * failures throw std::system_error with the errno.
 */
#include "platform/posix/XattrFileTags.h"

#include "foundation/Unicode.h"

#include <sys/xattr.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace trovane {

std::vector<std::string> XattrFileTags::tagNames(const std::string& path) const {
  const std::string name(attributeName);
  std::string value;
  while (true) {
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) {
      if (errno == ENODATA) return {};
      throw std::system_error(errno, std::generic_category(), "getxattr");
    }
    value.resize(static_cast<std::size_t>(size));
    const ssize_t read = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (read >= 0) {
      // The value may have shrunk since its size was asked, so the count actually read sets the
      // length.
      value.resize(static_cast<std::size_t>(read));
      break;
    }
    if (errno == ENODATA) return {};
    // The attribute grew between the two calls: ask for its size again.
    if (errno != ERANGE) throw std::system_error(errno, std::generic_category(), "getxattr");
  }
  std::vector<std::string> names;
  std::string_view rest = value;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // Without a further comma the length is npos and the part is all that remains: "a,,b" gives
    // "a", an empty part that is dropped, then "b".
    const std::string_view part = rest.substr(0, comma);
    if (!part.empty()) names.push_back(Unicode::repairedUtf8(part));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return names;
}

void XattrFileTags::setTagNames(const std::string& path, const std::vector<std::string>& names) const {
  const std::string name(attributeName);
  if (names.empty()) {
    if (::removexattr(path.c_str(), name.c_str()) != 0 && errno != ENODATA) {
      throw std::system_error(errno, std::generic_category(), "removexattr");
    }
    return;
  }
  std::string value;
  // Every name is checked before setxattr runs, so one bad name leaves the stored tags untouched.
  for (const std::string& tag : names) {
    // A comma would split the name on reading; an empty name would vanish.
    if (tag.empty() || tag.find(',') != std::string::npos) {
      throw std::system_error(EINVAL, std::generic_category(), "tag name cannot be stored");
    }
    if (!value.empty()) value.push_back(',');
    value.append(tag);
  }
  if (::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) {
    throw std::system_error(errno, std::generic_category(), "setxattr");
  }
}

const XattrFileTags& XattrFileTags::shared() {
  static const XattrFileTags instance;
  return instance;
}

}  // namespace trovane
