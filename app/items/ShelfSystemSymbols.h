#pragma once

#include "app/items/ShelfImage.h"

#include <optional>
#include <string>

namespace trovane {

// Our own artwork for a symbol name ("control-" + name, a template image), else the icon of the
// desktop's theme that stands for the symbol.
struct ShelfSystemSymbols {
  static std::optional<ShelfImage> image(const std::string& symbolName, double pointSize);
  // The freedesktop icon name that stands for a symbol; the symbol name itself when none is known.
  static std::string themeIconName(const std::string& symbolName);
};

}  // namespace trovane
