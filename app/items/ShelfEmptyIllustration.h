#pragma once

#include "app/items/ShelfThemePalette.h"

#include <QPainterPath>
#include <QSizeF>

#include <array>

class QPainter;

namespace trovane {

// Three documents dropping into a tray, drawn in a 160 x 160 design space (bottom-left origin,
// y up) and stretched to any size; line widths stay in points.
class ShelfEmptyIllustration {
 public:
  // Bottom to top.
  enum class Shape {
    halo, rearDocument, middleDocument, frontDocument, fold, primaryLine, secondaryLine, arrow, trayFill, tray
  };
  static constexpr int shapeCount = 10;
  static constexpr double designSize = 160;

  struct Style {
    ShelfColor fill;    // clear for outlines
    ShelfColor stroke;  // clear for fill-only shapes
    double lineWidth;   // points; 0 for fill-only shapes
  };

  ShelfEmptyIllustration();

  // Colours every shape from the palette.
  void apply(const ShelfThemePalette& palette);
  const Style& style(Shape shape) const { return styles_[static_cast<std::size_t>(shape)]; }
  // The shape's path in Qt coordinates of a view of `size`.
  static QPainterPath path(Shape shape, const QSizeF& size);
  void paint(QPainter& painter, const QSizeF& size) const;

 private:
  std::array<Style, shapeCount> styles_;
};

}  // namespace trovane
