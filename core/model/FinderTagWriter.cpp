/*
 * Carries tag names between a file URL and the tag storage, with localPath rejecting an unsuitable
 * URL before the storage is touched.
 */
#include "core/model/FinderTagWriter.h"

#include <cerrno>
#include <system_error>

namespace trovane {

namespace {

std::string localPath(const Url& fileURL) {
  if (!fileURL.isLocalFileUrl()) throw std::system_error(EINVAL, std::generic_category(), "not a local file URL");
  return fileURL.path();
}

}  // namespace

std::vector<std::string> FinderTagWriter::currentTagNames(const Url& fileURL, const FileTags& fileTags) {
  return fileTags.tagNames(localPath(fileURL));
}

void FinderTagWriter::setTagNames(const std::vector<std::string>& names, const Url& fileURL, const FileTags& fileTags) {
  fileTags.setTagNames(localPath(fileURL), names);
}

std::vector<std::string> FinderTagWriter::toggle(FinderColorTag tag, const Url& fileURL, const FileTags& fileTags) {
  std::vector<std::string> names = toggling(tag, currentTagNames(fileURL, fileTags));
  // The returned names are those handed to the storage; if reading or writing throws, the caller
  // gets no list.
  setTagNames(names, fileURL, fileTags);
  return names;
}

}  // namespace trovane
