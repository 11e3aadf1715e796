#pragma once

#include "foundation/ShelfRect.h"

namespace trovane {

// How the shelf's files are shown: a two-column grid of tiles, or a denser list of rows. The
// first file is at the top; frames are in the file area's coordinates (origin bottom left).
struct ShelfFileArrangement {
  enum Case { grid, list };

  struct Grid {
    static constexpr int columns = 2;
    static constexpr double tileHeight = 112;
    static constexpr double rowGap = 8;
    static constexpr double columnGap = 12;
  };
  struct List {
    static constexpr double rowHeight = 36;
    static constexpr double rowGap = 2;
  };

  constexpr ShelfFileArrangement(Case value = grid) : value(value) {}

  // 0 for no files; otherwise rows of 112 with gaps of 8 between them.
  static double gridContentHeight(int fileCount);
  // 0 for no files; otherwise rows of 36 with gaps of 2 between them.
  static double listContentHeight(int fileCount);

  // The grid while it fits the viewport (with half a point of tolerance), else the list. A
  // viewport that is not a number has no room.
  static ShelfFileArrangement resolve(int fileCount, double viewportHeight);

  double contentHeight(int fileCount) const;

  // The frame of the file at `index` (from 0) in a file area `width` wide whose content is
  // `contentHeight` high.
  ShelfRect frame(int index, double width, double contentHeight) const;

  Case value;

  bool operator==(const ShelfFileArrangement&) const = default;
};

}  // namespace trovane
