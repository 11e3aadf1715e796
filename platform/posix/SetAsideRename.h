#pragma once

#include <filesystem>

namespace trovane {

// Moves a file to a new name without ever overwriting anything: how an unreadable state or
// preferences file is set aside before a fresh one is written.
struct SetAsideRename {
  // Renames `from` to `to` (renameat2 with RENAME_NOREPLACE, or link and unlink where the
  // filesystem lacks it), then syncs the folder of `to`. Throws std::system_error carrying the
  // errno: EEXIST when something is already at `to`, ENOENT when `from` is missing. Nothing
  // changes when it throws before the move.
  static void move(const std::filesystem::path& from, const std::filesystem::path& to);
};

}  // namespace trovane
