#pragma once

#include "core/policy/layout/ShelfResizeCorner.h"

#include <Qt>

namespace trovane {

// The cursor over a resize corner of the shelf: the desktop's diagonal size cursors.
struct ShelfResizeCursorPolicy {
  static constexpr Qt::CursorShape cursor(ShelfResizeCorner corner) {
    switch (corner) {
      case ShelfResizeCorner::topLeft:
      case ShelfResizeCorner::bottomRight:
        return Qt::SizeFDiagCursor;
      case ShelfResizeCorner::topRight:
      case ShelfResizeCorner::bottomLeft:
        return Qt::SizeBDiagCursor;
    }
    return Qt::CrossCursor;
  }
};

}  // namespace trovane
