#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace trovane {

// An in-memory tree of items by absolute path. Missing parent folders are made on the way;
// new items get the next inode number, the volume of the nearest mount above them (volume 1
// when there is none) and `now` as birth and modification time.
class FakeFileSystem final : public FileSystem {
 public:
  FileAttributes attributesOfItem(const std::string& path) const override;
  LinkStatus linkStatus(const std::string& path) const override;
  bool fileExists(const std::string& path) const override;
  bool isMountPoint(const std::string& path) const override;

  FileAttributes& createFile(const std::string& path, std::uint64_t size = 0);
  FileAttributes& createDirectory(const std::string& path);
  // `target` is absolute or relative to the link's folder.
  void createSymbolicLink(const std::string& path, const std::string& target);
  // Puts an item with exactly these attributes at `path`, replacing what was there.
  void putItem(const std::string& path, const FileAttributes& attributes);
  // Removes the item and everything below it; nothing happens for a missing path.
  void removeItem(const std::string& path);
  // Moves the item and everything below it, replacing what was at `to`.
  void moveItem(const std::string& from, const std::string& to);

  // Looking below `folder` fails with EACCES, as for a folder the user may not search.
  void denyAccess(const std::string& folder) { denied_.insert(folder); }
  // The attribute query of exactly `path` fails with `error`; lstat is not affected.
  void failAttributes(const std::string& path, int error) { attributeFailures_[path] = error; }
  // Mounts a volume at `path` (made a folder when missing); items made below get its number.
  void mount(const std::string& path, std::int64_t volumeNumber);
  // Where the item with this volume and inode number is now.
  std::optional<std::string> pathOf(std::int64_t volumeNumber, std::int64_t fileNumber) const;

 private:
  struct Item {
    FileAttributes attributes;
    std::string linkTarget;
  };
  struct Resolved {
    int error = 0;
    std::string path;
  };
  Resolved resolve(const std::string& path, bool followFinalLink, int depth = 0) const;
  FileAttributes& put(const std::string& path, FileType type, std::uint64_t size);
  void makeParents(const std::string& path);
  std::int64_t volumeFor(const std::string& path) const;

  std::map<std::string, Item> items_;
  std::map<std::string, std::int64_t> mounts_;
  std::set<std::string> denied_;
  std::map<std::string, int> attributeFailures_;
  std::int64_t nextInode_ = 100;
  // The birth and modification date of every item made.
  Date now_{700000000.0};
};

}  // namespace trovane
