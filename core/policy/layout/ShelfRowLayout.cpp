/*
 * Hangs fixed-height rows from the top of the container, or of the content when that is taller.
 */
#include "core/policy/layout/ShelfRowLayout.h"

#include "core/policy/layout/LayoutLength.h"

#include <algorithm>

namespace trovane {

ShelfRowLayout::ShelfRowLayout(double containerWidth, double containerHeight, int rowCount) {
  if (rowCount <= 0) return;
  // Two rows in a container 200 high get y 144 and 88, and the spare 88 points stay below them.
  const double top = std::max(nonNegativeLayoutLength(containerHeight), contentHeight(rowCount));
  const double width = nonNegativeLayoutLength(containerWidth);
  rowFrames.reserve(static_cast<std::size_t>(rowCount));
  for (int i = 0; i < rowCount; ++i) rowFrames.push_back({0, top - rowHeight - i * rowHeight, width, rowHeight});
}

double ShelfRowLayout::contentHeight(int rowCount) { return rowCount <= 0 ? 0.0 : rowCount * rowHeight; }

}  // namespace trovane
