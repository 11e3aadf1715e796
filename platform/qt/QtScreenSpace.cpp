/*
 * Reads screens and pointer from Qt and converts between Qt's integer types and shelf coordinates.
 * The toQt and toShelf overloads pass through coordinates() of the base class, with window-system
 * values as the step between; results bound for Qt are rounded last.
 */
#include "platform/qt/QtScreenSpace.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace trovane {

WindowSystemRect QtScreenSpace::windowSystemRect(const QRect& rect) {
  return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

// Width comes from the rounded edges, not from rounding the width. With x 0.4 and width 10.2 the
// edges are 0 and 11; a neighbour starting at 10.6 also starts at 11, whereas a width rounded to
// 10 would leave a gap.
QRect QtScreenSpace::roundedRect(const WindowSystemRect& rect) {
  const auto left = int(std::lround(rect.x));
  const auto top = int(std::lround(rect.y));
  const auto right = int(std::lround(rect.x + rect.width));
  const auto bottom = int(std::lround(rect.y + rect.height));
  return QRect(left, top, right - left, bottom - top);
}

std::vector<WindowSystemScreen> QtScreenSpace::windowSystemScreens() const {
  std::vector<WindowSystemScreen> screens;
  const QScreen* primary = QGuiApplication::primaryScreen();
  const auto add = [&](const QScreen* screen) {
    screens.push_back({screen->name().toStdString(), windowSystemRect(screen->geometry()),
                       windowSystemRect(screen->availableGeometry())});
  };
  // The primary screen goes first and is skipped in the loop, so it is not listed twice.
  if (primary != nullptr) add(primary);
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) add(screen);
  }
  return screens;
}

WindowSystemPoint QtScreenSpace::windowSystemPointer() const {
  const QPoint position = QCursor::pos();
  return {double(position.x()), double(position.y())};
}

QRect QtScreenSpace::toQt(const ShelfRect& frame) const { return roundedRect(coordinates().toWindowSystem(frame)); }

ShelfRect QtScreenSpace::toShelf(const QRect& geometry) const { return coordinates().toShelf(windowSystemRect(geometry)); }

QPoint QtScreenSpace::toQt(ShelfPoint point) const {
  const auto converted = coordinates().toWindowSystem(point);
  return QPoint(int(std::lround(converted.x)), int(std::lround(converted.y)));
}

ShelfPoint QtScreenSpace::toShelf(QPointF point) const { return coordinates().toShelf(WindowSystemPoint{point.x(), point.y()}); }

}  // namespace trovane
