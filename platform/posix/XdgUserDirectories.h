#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace trovane {

// The user folders (Desktop, Documents, Downloads, ...) as xdg-user-dirs names them in
// "user-dirs.dirs" of the configuration folder.
struct XdgUserDirectories {
  // Far above any real file (a few hundred bytes); a larger one names no folder.
  static constexpr std::size_t maximumSize = std::size_t{64} << 10;

  // The absolute folders the file at `path` names in lines of the form XDG_<NAME>_DIR="<path>",
  // "$HOME" at the start replaced with `home`, in the file's order; the home folder itself is
  // left out. Nothing when the file is missing, unreadable (see RegularFileReader: never blocks,
  // regular files only) or larger than `maximumSize`. Time linear in the file's size.
  static std::vector<std::string> fromFile(const std::filesystem::path& path, const std::string& home);
  // The one folder the file names as XDG_<name>_DIR ("PICTURES", "DOWNLOAD", ...), read as above;
  // none when the file names none.
  static std::optional<std::string> named(const std::filesystem::path& path, const std::string& home,
                                          std::string_view name);
};

}  // namespace trovane
