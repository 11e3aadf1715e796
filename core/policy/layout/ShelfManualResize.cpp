/*
 * Limits the size first and derives the origin from the limited size, so a drag past a limit stops
 * the moving edge instead of pushing the whole panel along.
 */
#include "core/policy/layout/ShelfManualResize.h"

#include <algorithm>

namespace trovane {

namespace {

double limited(double side, double minimum, double maximum) { return std::min(std::max(side, minimum), maximum); }

}  // namespace

ShelfRect ShelfManualResize::resizedFrame(const ShelfRect& frame, ShelfResizeCorner corner, ShelfPoint dragDelta,
                                          ShelfSize minSize, ShelfSize maxSize) {
  const bool left = corner == ShelfResizeCorner::topLeft || corner == ShelfResizeCorner::bottomLeft;
  const bool top = corner == ShelfResizeCorner::topLeft || corner == ShelfResizeCorner::topRight;
  const double width = limited(left ? frame.width - dragDelta.x : frame.width + dragDelta.x, minSize.width, maxSize.width);
  const double height =
      limited(top ? frame.height + dragDelta.y : frame.height - dragDelta.y, minSize.height, maxSize.height);
  // The edges opposite the dragged corner stay where they were.
  const double x = left ? frame.x + frame.width - width : frame.x;
  // Dragging a bottom corner by -50 takes a frame at y 100 from 300 to 350 high and its y to 50,
  // so the top stays at 400.
  const double y = top ? frame.y : frame.y + frame.height - height;
  return {x, y, width, height};
}

}  // namespace trovane
