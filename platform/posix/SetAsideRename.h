#pragma once

#include <filesystem>

namespace trovane {

// Moves a file to a new name without ever overwriting anything: how an unreadable state or
// preferences file is set aside before a fresh one is written.
struct SetAsideRename {
  struct Result {
    // Whether the file is now at the new name (and no longer at the old one).
    bool moved = false;
    // The errno of what failed, 0 when nothing did: the move itself when not moved (EEXIST
    // when something is already at the new name, ENOENT when the file is missing), else the
    // folder's sync after the move, which leaves the move done but perhaps not yet durable.
    int error = 0;
    // The call that failed ("renameat2", "link", "unlink", "fsync folder", ...).
    const char* failedCall = "";
  };

  // Renames `from` to `to` (renameat2 with RENAME_NOREPLACE, or link and unlink where the
  // filesystem lacks it), then syncs the folder of `to`. Never throws: the result says whether
  // the file moved and what failed.
  static Result move(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;
};

}  // namespace trovane
