#pragma once

#include "foundation/ShelfRect.h"

#include <QRect>

#include <optional>

class QWidget;

namespace trovane {

// The one helper that places a child widget from a frame in its parent's bottom-left coordinates
// (origin at the parent's bottom-left corner, y upward), as the layout rules compute them. A child
// placed this way keeps its distance from the parent's top edge when the parent grows: run the
// layout again after the parent's size changes.
struct ChildFrame {
  // The Qt geometry inside a parent of the given height; edges rounded to whole pixels.
  static QRect toQt(const ShelfRect& frame, int parentHeight);
  static ShelfRect toShelf(const QRect& geometry, int parentHeight);

  // Sets the child's geometry inside its parent widget; false (nothing changed) without a parent.
  static bool place(QWidget& child, const ShelfRect& frame);
  // The child's current frame in its parent's bottom-left coordinates; none without a parent.
  static std::optional<ShelfRect> of(const QWidget& child);
};

}  // namespace trovane
