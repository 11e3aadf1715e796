#pragma once

#include "foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>

namespace trovane {

enum class FileType { regular, directory, symbolicLink, other };

// What the file system reports about one item: the item itself, a symbolic link is not
// followed. A value the file system does not report stays absent.
struct FileAttributes {
  // The file system that holds the item: its filesystem id, or its device number when the
  // filesystem reports no id.
  std::optional<std::int64_t> volumeNumber;
  // The item's inode number.
  std::optional<std::int64_t> fileNumber;
  std::optional<std::uint64_t> size;
  // Birth time, only where the filesystem records one.
  std::optional<Date> creationDate;
  std::optional<Date> modificationDate;
  FileType type = FileType::other;

  bool operator==(const FileAttributes&) const = default;
};

// What lstat says about a path: the item's type, or the errno that stopped it.
struct LinkStatus {
  int error = 0;
  FileType type = FileType::other;

  bool exists() const { return error == 0; }
  bool operator==(const LinkStatus&) const = default;
};

// Read-only questions about items on disk, by absolute path. Nothing here changes the disk.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The attributes of the item at `path`, without following a final symbolic link.
  // Throws std::system_error carrying the errno (ENOENT, EACCES, ...).
  virtual FileAttributes attributesOfItem(const std::string& path) const = 0;
  // lstat of `path`. Never throws.
  virtual LinkStatus linkStatus(const std::string& path) const = 0;
  // Whether something exists at `path`, following symbolic links (a dangling link does not).
  virtual bool fileExists(const std::string& path) const = 0;
  // Whether a filesystem is mounted exactly at `path` right now.
  virtual bool isMountPoint(const std::string& path) const = 0;
};

}  // namespace trovane
