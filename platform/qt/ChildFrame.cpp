/*
 * Converts between a child's bottom-left frame and Qt's top-left geometry by flipping y within the
 * parent's height, which is read at the moment of the call.
 */
#include "platform/qt/ChildFrame.h"

#include "platform/qt/QtScreenSpace.h"

#include <QWidget>

namespace trovane {

QRect ChildFrame::toQt(const ShelfRect& frame, int parentHeight) {
  // With a parent 100 high, a frame at y 10 and 20 high gets its top at 100 - 30 = 70.
  return QtScreenSpace::roundedRect({frame.x, parentHeight - (frame.y + frame.height), frame.width, frame.height});
}

ShelfRect ChildFrame::toShelf(const QRect& geometry, int parentHeight) {
  // The bottom edge is y plus height, because QRect::bottom() lies one pixel less.
  return {double(geometry.x()), double(parentHeight - (geometry.y() + geometry.height())), double(geometry.width()),
          double(geometry.height())};
}

bool ChildFrame::place(QWidget& child, const ShelfRect& frame) {
  const QWidget* parent = child.parentWidget();
  if (parent == nullptr) return false;
  child.setGeometry(toQt(frame, parent->height()));
  return true;
}

std::optional<ShelfRect> ChildFrame::of(const QWidget& child) {
  const QWidget* parent = child.parentWidget();
  if (parent == nullptr) return std::nullopt;
  return toShelf(child.geometry(), parent->height());
}

}  // namespace trovane
