#pragma once

#include "core/model/FileIdentity.h"
#include "core/model/FileProbe.h"
#include "foundation/Url.h"
#include "platform/Bookmarks.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace trovane {

// How a shelf entry remembers its file: where it was last seen, a bookmark that can find it
// after a move, and the identity captured when it was put on the shelf.
struct FileReference {
  using Bytes = std::vector<std::uint8_t>;

  Url lastKnownURL;  // standardized when the reference is made
  std::optional<Bytes> bookmarkData;
  std::optional<FileIdentity> capturedIdentity;

  // Stores the standardized URL and the two values unchanged.
  explicit FileReference(const Url& lastKnownURL, std::optional<Bytes> bookmarkData = std::nullopt,
                         std::optional<FileIdentity> capturedIdentity = std::nullopt);

  // The reference for a file being put on the shelf: the standardized URL, a bookmark of it
  // and its identity, each absent when it cannot be made. Never fails.
  static FileReference capturing(const Url& fileURL, const FileSystem& fileSystem, const Bookmarks& bookmarks);

  // When nothing is at the last known place any more, the reference at the place the bookmark
  // leads to, provided the captured file is found there; no value otherwise. The captured
  // identity is kept; the bookmark is renewed when a fresh one can be made.
  std::optional<FileReference> followingVerifiedMove(const FileProbe& probe, const Bookmarks& bookmarks) const;

  // The stored form: "lastKnownURL" always, then "bookmarkData" (Base64) and "capturedIdentity"
  // only when present. Reading gives a JsonDecodingError for a missing or mistyped member, Base64
  // that does not decode, and a "lastKnownURL" that is not a local file URL with an absolute
  // path. Reading does not standardize the URL again.
  void write(JsonWriter& writer) const;
  static FileReference read(const JsonReader& reader);

  bool operator==(const FileReference&) const = default;
};

}  // namespace trovane
