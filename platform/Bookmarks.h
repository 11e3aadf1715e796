#pragma once

#include "foundation/Url.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace trovane {

// Opaque locators that can find a file again after it was renamed or moved. Neither call
// throws: what cannot be done gives no value.
class Bookmarks {
 public:
  virtual ~Bookmarks() = default;

  // A bookmark of the item at a local file URL; no value when none can be made (nothing there,
  // not a local file URL, not readable).
  virtual std::optional<std::vector<std::uint8_t>> bookmarkData(const Url& fileURL) const = 0;
  // Where the bookmarked item is now; no value when the data is not a bookmark or the item
  // cannot be found. Never asks the user, never mounts anything, never changes the disk.
  virtual std::optional<Url> resolve(std::span<const std::uint8_t> bookmarkData) const = 0;
};

}  // namespace trovane
