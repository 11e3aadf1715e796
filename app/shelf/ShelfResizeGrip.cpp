#include "app/shelf/ShelfResizeGrip.h"

#include "app/items/ShelfAccessibility.h"
#include "app/shelf/ShelfResizeCursorPolicy.h"

#include <QMouseEvent>

namespace trovane {

ShelfResizeGrip::ShelfResizeGrip(ShelfResizeCorner corner, QWidget* parent) : QWidget(parent), corner_(corner) {
  setCursor(ShelfResizeCursorPolicy::cursor(corner));
  setFocusPolicy(Qt::NoFocus);
  ShelfAccessibility::setHidden(*this, true);
}

// Every button event goes on to the shelf view, with the grip under the pointer as Qt's target.
void ShelfResizeGrip::mousePressEvent(QMouseEvent* event) { event->ignore(); }
void ShelfResizeGrip::mouseMoveEvent(QMouseEvent* event) { event->ignore(); }
void ShelfResizeGrip::mouseReleaseEvent(QMouseEvent* event) { event->ignore(); }
void ShelfResizeGrip::mouseDoubleClickEvent(QMouseEvent* event) { event->ignore(); }

}  // namespace trovane
