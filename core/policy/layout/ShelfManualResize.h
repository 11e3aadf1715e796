#pragma once

#include "core/policy/layout/ShelfResizeCorner.h"
#include "foundation/ShelfRect.h"

namespace trovane {

// Resizing the shelf panel by one of its corners.
struct ShelfManualResize {
  // The dragged corner follows the pointer (moved by `dragDelta` since the drag began) while the
  // opposite corner stays put; each side is kept between the minimum and the maximum, the
  // maximum winning when the two disagree.
  static ShelfRect resizedFrame(const ShelfRect& frame, ShelfResizeCorner corner, ShelfPoint dragDelta,
                                ShelfSize minSize, ShelfSize maxSize);
};

}  // namespace trovane
