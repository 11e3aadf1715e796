#pragma once

#include "foundation/ShelfRect.h"

#include <vector>

namespace trovane {

// A column of 56-point rows, the first on top, filling at least the container's height.
struct ShelfRowLayout {
  static constexpr double rowHeight = 56;
  static constexpr double rowSpacing = 0;
  static constexpr double cancelButtonWidth = 28;
  static constexpr double rowSectionSpacing = 8;

  std::vector<ShelfRect> rowFrames;

  ShelfRowLayout() = default;
  ShelfRowLayout(double containerWidth, double containerHeight, int rowCount);

  static double contentHeight(int rowCount);

  bool operator==(const ShelfRowLayout&) const = default;
};

}  // namespace trovane
