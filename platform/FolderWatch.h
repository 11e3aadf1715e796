#pragma once

#include <string>
#include <vector>

namespace trovane {

// What happened in a watched folder.
struct FolderEvent {
  enum class Kind {
    // A file was made (it may still be written to).
    fileCreated,
    // A file opened for writing was closed.
    fileWritten,
    // A file was renamed or moved into the folder.
    fileMovedIn,
    // A folder was made in, or moved into, the folder.
    folderAppeared,
    // Events were lost; the watch must be armed again. `path` is empty.
    overflow,
  };
  Kind kind;
  // The absolute path of the file or folder the event is about.
  std::string path;

  bool operator==(const FolderEvent&) const = default;
};

// Watches folders, each without its subfolders, for files that are made, written, moved in and
// for new subfolders. Events are read, never pushed: the owner reads them when it likes
// (`readEvents` never blocks). One thread at a time.
class FolderWatch {
 public:
  virtual ~FolderWatch() = default;

  // Starts watching `folder` (an absolute path; a symbolic link to a folder is not followed).
  // False when it cannot be watched (missing, not a folder, no permission, no more watches).
  virtual bool watch(const std::string& folder) = 0;
  // Stops watching every folder; events not read yet are dropped.
  virtual void unwatchAll() = 0;
  // The events of watched folders since the last call, in the order they happened.
  virtual std::vector<FolderEvent> readEvents() = 0;
};

}  // namespace trovane
