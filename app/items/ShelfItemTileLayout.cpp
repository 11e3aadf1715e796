/*
 * Computes the frames of a tile's icon, texts and buttons from its size alone, for a list row or a
 * grid tile.
 */
#include "app/items/ShelfItemTileLayout.h"

#include <algorithm>
#include <cmath>

namespace trovane {

ShelfItemTileLayout ShelfItemTileLayout::compute(ShelfFileArrangement arrangement, ShelfSize bounds, bool hasSuffix) {
  // Halves round away from zero.
  const auto R = [](double value) { return std::round(value); };
  const double W = bounds.width;
  const double H = bounds.height;
  ShelfItemTileLayout layout;
  if (arrangement == ShelfFileArrangement::list) {
    // The text starts at 40 and ends 6 before the pin button: a row 300 wide gives 184, ending at
    // 224 with the button at 230.
    const double textWidth = std::max(W - 76 - 40, 0.0);
    const double buttonY = R((H - 28) * 0.5);
    layout.centresText = false;
    layout.icon = {10, R((H - 26) * 0.5), 20, 26};
    layout.metadataLabel = {40, R(H * 0.5) - 14, textWidth, 13};
    // In a row 44 high the second line spans 8 to 21 and the name 21 to 37, so they meet without
    // overlapping.
    layout.label = hasSuffix ? ShelfRect{40, R(H * 0.5) - 1, textWidth, 16} : ShelfRect{40, R((H - 18) * 0.5), textWidth, 18};
    layout.removeButton = {W - 34, buttonY, 28, 28};
    layout.pinButton = {W - 70, buttonY, 28, 28};
  } else {
    const double textWidth = std::max(W - 16, 0.0);
    layout.centresText = true;
    layout.icon = {R((W - 49) * 0.5), H - 69, 49, 63};
    layout.label = {8, hasSuffix ? 17.0 : 10.0, textWidth, 18};
    layout.metadataLabel = {8, 2, textWidth, 13};
    layout.removeButton = {W - 35, H - 46, 28, 28};
    layout.pinButton = {W - 75, H - 46, 28, 28};
  }
  return layout;
}

}  // namespace trovane
