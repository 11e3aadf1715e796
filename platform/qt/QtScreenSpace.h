#pragma once

#include "platform/ScreenSpace.h"

#include <QPoint>
#include <QRect>

namespace trovane {

// The screens Qt knows (QScreen geometry and availableGeometry) and the pointer (QCursor), with
// Qt-typed forms of the one conversion for the application's windows. Screens are read at each
// call, so a screen added or removed is seen at once. GUI thread only.
class QtScreenSpace final : public ScreenSpace {
 public:
  std::vector<WindowSystemScreen> windowSystemScreens() const override;
  WindowSystemPoint windowSystemPointer() const override;

  // A top-level window's frame from shelf coordinates, edges rounded to whole pixels (so adjacent
  // frames stay adjacent), and back.
  QRect toQt(const ShelfRect& frame) const;
  ShelfRect toShelf(const QRect& geometry) const;
  QPoint toQt(ShelfPoint point) const;
  ShelfPoint toShelf(QPointF point) const;

  static WindowSystemRect windowSystemRect(const QRect& rect);
  // Rounds each edge to the nearest pixel.
  static QRect roundedRect(const WindowSystemRect& rect);
};

}  // namespace trovane
