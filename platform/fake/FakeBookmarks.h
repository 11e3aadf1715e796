#pragma once

#include "platform/Bookmarks.h"
#include "platform/fake/FakeFileSystem.h"

namespace trovane {

// Bookmarks over a FakeFileSystem: one finds its item by volume and inode wherever it was
// moved in that tree. `setResolvesNothing(true)` makes every bookmark unresolvable.
class FakeBookmarks final : public Bookmarks {
 public:
  explicit FakeBookmarks(const FakeFileSystem& fileSystem) : fileSystem_(fileSystem) {}

  std::optional<std::vector<std::uint8_t>> bookmarkData(const Url& fileURL) const override;
  std::optional<Url> resolve(std::span<const std::uint8_t> bookmarkData) const override;

  void setResolvesNothing(bool resolvesNothing) { resolvesNothing_ = resolvesNothing; }

 private:
  const FakeFileSystem& fileSystem_;
  bool resolvesNothing_ = false;
};

}  // namespace trovane
