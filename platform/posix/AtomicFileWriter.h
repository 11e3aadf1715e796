#pragma once

#include <filesystem>
#include <string_view>

namespace trovane {

// Writes whole files so that a reader, or a crash, sees either the old content or all of the
// new content, never a part. For the state file and the preference stores.
struct AtomicFileWriter {
  // Replaces the file at `path` with `bytes`: a temporary file in the same folder (mkstemp,
  // mode 0600), the full content, fsync, rename over `path`, fsync of the folder. The folder
  // must exist. Every failure throws std::system_error carrying the errno. Up to the rename the
  // temporary file is removed and the old file stays as it was; when only the folder's sync
  // fails, the new content is already in place.
  static void write(const std::filesystem::path& path, std::string_view bytes);

  // Makes a folder's entries (a rename into it) durable. Throws std::system_error; a
  // filesystem that cannot sync folders (EINVAL) counts as done.
  static void syncFolder(const std::filesystem::path& folder);
};

}  // namespace trovane
