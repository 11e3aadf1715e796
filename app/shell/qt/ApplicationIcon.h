#pragma once

#include <QIcon>

#include <filesystem>
#include <string>

namespace trovane {

// The program's own icon as the install tree holds it for the desktop's icon theme:
// <prefix>/share/icons/hicolor/<n>x<n>/apps/<desktop id>.png. Read from there rather than
// looked up in the theme, so a copy installed anywhere (or run from its build tree) shows it.
struct ApplicationIcon {
  // Every size found; an empty icon when there is none.
  static QIcon load(const std::filesystem::path& prefix, const std::string& desktopId);
};

}  // namespace trovane
