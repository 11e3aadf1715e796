#pragma once

#include "platform/Bookmarks.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <string>
#include <vector>

namespace trovane {

// Our own bookmarks: the item's path, volume, inode and birth time. Resolving one looks at the
// stored path first, then searches a bounded set of places on the same volume for the same
// inode (and birth time, when both are known): the old folder and its ancestors up to the home
// folder, the user folders (Desktop, Documents, Downloads, ...) and the trash. The search never
// follows a symbolic link, never leaves the volume and gives up after `searchBudget` directory
// entries. The caller still checks the found file's identity.
class PosixBookmarks final : public Bookmarks {
 public:
  static constexpr std::size_t defaultSearchBudget = 20000;

  // Both services must outlive the bookmarks: `environment` gives the home and user folders,
  // `fileSystem` the identity of what is found.
  PosixBookmarks(const Environment& environment, const FileSystem& fileSystem,
                 std::size_t searchBudget = defaultSearchBudget)
      : environment_(environment), fileSystem_(fileSystem), searchBudget_(searchBudget) {}

  std::optional<std::vector<std::uint8_t>> bookmarkData(const Url& fileURL) const override;
  std::optional<Url> resolve(std::span<const std::uint8_t> bookmarkData) const override;

  // The folders searched for a file last seen at `path`, nearest first, without duplicates.
  std::vector<std::string> searchPlaces(const std::string& path) const;

 private:
  const Environment& environment_;
  const FileSystem& fileSystem_;
  std::size_t searchBudget_;
};

}  // namespace trovane
