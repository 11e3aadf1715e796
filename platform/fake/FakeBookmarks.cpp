/*
 * Stores an item's volume and inode numbers as text bytes, and turns such bytes back into a file
 * URL by searching the fake tree for the item that carries those numbers. No path goes into the
 * bytes, which is why a moved item is still found.
 */
#include "platform/fake/FakeBookmarks.h"

#include <string>
#include <system_error>

namespace trovane {

namespace {
constexpr std::string_view prefix = "fake-bookmark:";
}

std::optional<std::vector<std::uint8_t>> FakeBookmarks::bookmarkData(const Url& fileURL) const {
  if (!fileURL.isLocalFileUrl()) return std::nullopt;
  try {
    const FileAttributes attributes = fileSystem_.attributesOfItem(fileURL.path());
    if (!attributes.volumeNumber || !attributes.fileNumber) return std::nullopt;
    const std::string text =
        std::string(prefix) + std::to_string(*attributes.volumeNumber) + ":" + std::to_string(*attributes.fileNumber);
    return std::vector<std::uint8_t>(text.begin(), text.end());
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

std::optional<Url> FakeBookmarks::resolve(std::span<const std::uint8_t> bookmarkData) const {
  if (resolvesNothing_) return std::nullopt;
  const std::string text(bookmarkData.begin(), bookmarkData.end());
  if (!text.starts_with(prefix)) return std::nullopt;
  // Volume 1 and inode 100 are stored as "fake-bookmark:1:100"; the search starts past the prefix
  // because the prefix itself ends in a colon.
  const std::size_t colon = text.find(':', prefix.size());
  if (colon == std::string::npos) return std::nullopt;
  try {
    const auto path = fileSystem_.pathOf(std::stoll(text.substr(prefix.size(), colon - prefix.size())),
                                         std::stoll(text.substr(colon + 1)));
    if (!path) return std::nullopt;
    return Url::fileUrl(*path);
  } catch (const std::logic_error&) {
    // std::stoll throws invalid_argument or out_of_range, both logic errors, for text without a
    // number or one too large.
    return std::nullopt;
  }
}

}  // namespace trovane
