#pragma once

#include "foundation/Date.h"
#include "foundation/Url.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <optional>

namespace trovane {

class JsonReader;
class JsonWriter;

// Which file an item was: what the file system said about it when it was captured. A fresh
// identity is compared with a captured one to tell whether the same file is still in place.
struct FileIdentity {
  std::optional<std::int64_t> volumeIdentifier;
  std::optional<std::int64_t> fileIdentifier;
  std::optional<std::uint64_t> fileSize;
  std::optional<Date> creationDate;
  std::optional<Date> modificationDate;
  bool isDirectory = false;

  // The identity of the item at a local file URL, the item itself (a symbolic link is not
  // followed). Attributes the file system does not report stay absent. Throws the file
  // system's std::system_error unchanged; a URL that is not a local file URL throws EINVAL.
  static FileIdentity capture(const Url& fileURL, const FileSystem& fileSystem);

  // The stored form: an object with the members present, in field order, "isDirectory" always.
  // Reading ignores other keys and takes a missing or null optional member as absent; a missing
  // "isDirectory", a member of the wrong type or an integer that does not fit its field is a
  // JsonDecodingError. Writing a date that is not finite throws JsonEncodingError.
  void write(JsonWriter& writer) const;
  static FileIdentity read(const JsonReader& reader);

  bool operator==(const FileIdentity&) const = default;
};

}  // namespace trovane
