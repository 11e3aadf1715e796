#pragma once

#include "core/policy/layout/ShelfFileArrangement.h"
#include "foundation/ShelfRect.h"

namespace trovane {

// Where the parts of one shelf tile go, in the tile's bottom-left coordinates: the grid tile
// (icon on top, name in the bottom band) or the list row (icon at the left, name beside it).
struct ShelfItemTileLayout {
  ShelfRect icon;
  ShelfRect label;
  ShelfRect metadataLabel;
  ShelfRect removeButton;
  // The row's pin button, left of the remove button at its height.
  ShelfRect pinButton;
  // Names are centred in the grid and left-aligned in the list.
  bool centresText = true;

  // `hasSuffix`: the tile shows a second line (the original is missing, changed or unconfirmed).
  static ShelfItemTileLayout compute(ShelfFileArrangement arrangement, ShelfSize bounds, bool hasSuffix);

  bool operator==(const ShelfItemTileLayout&) const = default;
};

}  // namespace trovane
