#pragma once

#include "foundation/ShelfRect.h"

#include <vector>

namespace trovane {

// The clipboard chips: one column of 40-point chips as wide as the strip, in the history's
// order with the first chip on top and no gap between chips.
struct ShelfClipboardStripLayout {
  static constexpr double minimumCardWidth = 280;
  static constexpr double chipHeight = 40;
  static constexpr double rowGap = 0;

  std::vector<ShelfRect> chipFrames;
  double stripHeight = 0;

  ShelfClipboardStripLayout() = default;
  ShelfClipboardStripLayout(double containerWidth, int itemCount);

  static double stripHeightFor(double containerWidth, int itemCount);
  static int columns(double containerWidth);
  static double preferredContentWidth(int itemCount);

  bool operator==(const ShelfClipboardStripLayout&) const = default;
};

}  // namespace trovane
