#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace trovane {

// Writes whole files so that a reader, or a crash, sees either the old content or all of the
// new content, never a part. For the state file and the preference stores. Every operation
// throws std::system_error carrying the errno.
struct AtomicFileWriter {
  // How long a temporary file must lie untouched before it counts as left by a killed write.
  static constexpr std::chrono::seconds staleTemporaryAge{60};

  // Replaces the file at `path` with `bytes`: a temporary file in the same folder, named
  // ".<file name>.XXXXXX" (mkstemp, mode 0600), the full content, fsync, rename over `path`,
  // fsync of the folder. The folder must exist. Up to the rename the temporary file is removed
  // on failure and the old file stays as it was; when only the folder's sync fails, the new
  // content is already in place.
  static void write(const std::filesystem::path& path, std::string_view bytes);
  // The same with the content written by `writeContent` straight into the open temporary file
  // (which it must leave open), so that a large document is never held whole in memory.
  // Whatever it throws abandons the write as a failed write does, and is passed on.
  static void write(const std::filesystem::path& path, const std::function<void(int fileDescriptor)>& writeContent);

  // Removes the temporary files that writes of `path` killed before their rename left in its
  // folder: regular files of this user named as `write` names them for `path`, not modified
  // for `staleTemporaryAge` before `now`. Nothing else is touched, nor anything outside the
  // folder. Each owner of a file written here calls this once at start, before reading the
  // file (the preference stores do when they are made). A missing folder has nothing to
  // remove. Answers the paths removed.
  static std::vector<std::filesystem::path> removeStaleTemporaryFiles(const std::filesystem::path& path,
                                                                      std::chrono::system_clock::time_point now);

  // Makes a folder's entries (a rename into it) durable. A filesystem that cannot sync
  // folders (EINVAL) counts as done.
  static void syncFolder(const std::filesystem::path& folder);
};

}  // namespace trovane
