#pragma once

#include <QRectF>
#include <QWidget>

#include <cmath>

namespace trovane {

// Places a child widget from a frame given with a bottom-left origin inside its parent (the
// design coordinates of the shelf's views), and reads a child's frame back the same way.
// Stand-in until the platform layer's placement helper is available.
struct ChildPlacement {
  static QRectF toTopLeft(const QRectF& frame, double parentHeight) {
    return QRectF(frame.x(), parentHeight - frame.y() - frame.height(), frame.width(), frame.height());
  }
  static void place(QWidget& child, const QRectF& frame) {
    const double parentHeight = child.parentWidget() ? child.parentWidget()->height() : frame.bottom();
    const QRectF rect = toTopLeft(frame, parentHeight);
    const int left = static_cast<int>(std::lround(rect.left()));
    const int top = static_cast<int>(std::lround(rect.top()));
    child.setGeometry(left, top, static_cast<int>(std::lround(rect.right())) - left,
                      static_cast<int>(std::lround(rect.bottom())) - top);
  }
  static QRectF frameOf(const QWidget& child) {
    const double parentHeight = child.parentWidget() ? child.parentWidget()->height() : child.height();
    return toTopLeft(QRectF(child.geometry()), parentHeight);
  }
};

}  // namespace trovane
