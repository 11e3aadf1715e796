/*
 * Stacks the chips downward from the strip's own height, which the constructor works out before it
 * places a single frame.
 */
#include "core/policy/layout/ShelfClipboardStripLayout.h"

#include "core/policy/layout/LayoutLength.h"

namespace trovane {

ShelfClipboardStripLayout::ShelfClipboardStripLayout(double containerWidth, int itemCount)
    : stripHeight(stripHeightFor(containerWidth, itemCount)) {
  if (itemCount <= 0) return;
  const double width = nonNegativeLayoutLength(containerWidth);
  chipFrames.reserve(static_cast<std::size_t>(itemCount));
  for (int i = 0; i < itemCount; ++i) {
    // y is a chip's bottom edge: 3 chips make a strip 120 high, with the chips at y 80, 40 and 0.
    chipFrames.push_back({0, stripHeight - (i + 1.0) * chipHeight, width, chipHeight});
  }
}

double ShelfClipboardStripLayout::stripHeightFor(double /*containerWidth*/, int itemCount) {
  return itemCount <= 0 ? 0.0 : itemCount * chipHeight;
}

int ShelfClipboardStripLayout::columns(double /*containerWidth*/) { return 1; }

double ShelfClipboardStripLayout::preferredContentWidth(int itemCount) {
  return itemCount > 0 ? minimumCardWidth : 0.0;
}

}  // namespace trovane
