#pragma once

#include "foundation/ShelfRect.h"

#include <optional>
#include <vector>

namespace trovane {

// Small tiles in at most two rows; when more items come than fit, the last slot becomes an
// overflow tile that stands for the rest.
struct ShelfTileGridLayout {
  static constexpr double tileWidth = 50;
  static constexpr double tileHeight = 70;
  static constexpr double tileGap = 7;
  static constexpr int maxRows = 2;

  std::vector<ShelfRect> tileFrames;
  std::optional<ShelfRect> overflowFrame;
  int overflowCount = 0;
  double gridHeight = 0;

  ShelfTileGridLayout() = default;
  ShelfTileGridLayout(double containerWidth, int itemCount);

  // How many 50-point tiles with 7-point gaps fit the width, at least 1. A width that is not
  // finite, or so large that the tile count would not fit an integer, gives 1.
  static int columns(double containerWidth);
  static int maxVisibleTileCount(double containerWidth, int itemCount);
  static double gridHeightFor(double containerWidth, int itemCount);

  bool operator==(const ShelfTileGridLayout&) const = default;
};

}  // namespace trovane
