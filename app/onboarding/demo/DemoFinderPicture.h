#pragma once

#include "app/items/ShelfImage.h"
#include "foundation/ShelfRect.h"

#include <array>
#include <optional>
#include <string>

class QPainter;

namespace trovane {

// A still imitation of a file manager window, drawn by us in a 640 × 400 design space (origin
// bottom left, y up): a sidebar with four places, a toolbar, the folder "Project" and the file
// "Notes.txt", which can show as selected. The demonstration's pointer grabs that file. It uses
// the desktop's named colours only, so it follows the light or dark appearance, not a theme.
class DemoFinderPicture {
 public:
  static constexpr ShelfSize design{640, 400};
  static constexpr ShelfRect sidebar{0, 0, 140, 400};
  static constexpr ShelfRect toolbar{140, 344, 500, 56};
  static constexpr ShelfRect title{218, 359, 118, 24};
  static constexpr ShelfRect icon{417, 190, 72, 72};
  static constexpr ShelfRect folderIcon{222, 190, 84, 72};
  static constexpr ShelfRect name{401, 156, 104, 23};
  static constexpr ShelfRect folderName{208, 156, 112, 23};
  // The name's frame widened by 2 points on each side.
  static constexpr ShelfRect selection{399, 156, 108, 23};
  static ShelfRect light(std::size_t index) { return {18 + 20.0 * static_cast<double>(index), 370, 10, 10}; }
  static ShelfRect toolbarSymbol(std::size_t index);
  static ShelfRect sidebarSymbol(std::size_t index) { return {16, 304 - 42.0 * static_cast<double>(index), 19, 19}; }
  static ShelfRect sidebarLabel(std::size_t index) { return {44, 302 - 42.0 * static_cast<double>(index), 92, 22}; }
  // What a screen reader would call the picture.
  static constexpr const char* accessibilityLabel = "Finder · Project · Notes.txt";

  // Renders the labels and loads the artwork once.
  DemoFinderPicture();

  // The file shows as selected; takes effect at the next paint.
  bool selected = false;

  // Draws the window in the design space (the painter's coordinates, top-left origin).
  void paint(QPainter& painter) const;

 private:
  std::string title_;
  std::array<std::string, 4> sidebarLabels_;
  std::array<std::optional<ShelfImage>, 8> toolbarSymbols_;
  std::array<std::optional<ShelfImage>, 4> sidebarSymbols_;
  std::optional<ShelfImage> icon_;
  std::optional<ShelfImage> folderIcon_;
};

}  // namespace trovane
