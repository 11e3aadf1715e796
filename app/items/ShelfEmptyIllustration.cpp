/*
 * Draws a small scene from a fixed set of vector shapes. Line widths are set at construction and
 * colours by `apply`; `paint` then walks the shapes in enum order, maps each outline to the
 * requested size and resolves its colours. Before the first `apply` every colour is clear, so
 * painting leaves no mark. A shape's enum value is also its index in the style array, so the enum
 * and the shape count must change together.
 */
#include "app/items/ShelfEmptyIllustration.h"

#include <QPainter>
#include <QPen>
#include <QTransform>

namespace trovane {

namespace {

using Shape = ShelfEmptyIllustration::Shape;

// Shapes that are only filled end up at 0, which `paint` takes as no outline. The switch has no
// default, so a compiler can warn when a new shape is not handled.
double lineWidthOf(Shape shape) {
  switch (shape) {
    case Shape::rearDocument:
    case Shape::middleDocument:
      return 3;
    case Shape::frontDocument:
    case Shape::fold:
    case Shape::arrow:
      return 4;
    case Shape::primaryLine:
      return 6;
    case Shape::secondaryLine:
    case Shape::tray:
      return 5;
    case Shape::halo:
    case Shape::trayFill:
      break;
  }
  return 0;
}

// Outlines in design units with y growing upward: small y values, such as the tray's 10, lie at
// the bottom. `path` does the flip for Qt.
QPainterPath designPath(Shape shape) {
  QPainterPath path;
  switch (shape) {
    case Shape::halo:
      path.addEllipse(QRectF(20, 42, 120, 112));
      break;
    case Shape::rearDocument:
      path.addRoundedRect(QRectF(61, 67, 65, 76), 9, 9);
      break;
    case Shape::middleDocument:
      path.addRoundedRect(QRectF(53, 72, 65, 76), 9, 9);
      break;
    case Shape::frontDocument:
      path.addRoundedRect(QRectF(42, 78, 66, 76), 9, 9);
      break;
    case Shape::fold:
      // The front document spans x 42 to 108 and y 78 to 154, so this line runs from its top edge
      // to its right edge and marks off the upper right corner. If the document moves, these
      // points must move with it.
      path.moveTo(88, 154);
      path.lineTo(88, 132);
      path.lineTo(108, 132);
      break;
    case Shape::primaryLine:
      path.moveTo(58, 112);
      path.lineTo(88, 112);
      break;
    case Shape::secondaryLine:
      path.moveTo(58, 99);
      path.lineTo(78, 99);
      break;
    case Shape::arrow:
      // Two separate strokes, the shaft and then the head with its tip at y 53. As y grows upward,
      // the arrow points down at the tray.
      path.moveTo(79, 73);
      path.lineTo(79, 54);
      path.moveTo(68, 64);
      path.lineTo(79, 53);
      path.lineTo(90, 64);
      break;
    case Shape::trayFill:
      path.addRoundedRect(QRectF(39, 25, 82, 20), 10, 10);
      break;
    case Shape::tray:
      // Left open between (26, 47) and (134, 47), so the outline has no line across the top. The
      // points mirror each other around x 80; change both sides together.
      path.moveTo(26, 47);
      path.lineTo(31, 27);
      path.cubicTo(34, 20, 39, 17, 47, 17);
      path.lineTo(68, 17);
      path.cubicTo(73, 17, 75, 10, 80, 10);
      path.cubicTo(85, 10, 87, 17, 92, 17);
      path.lineTo(113, 17);
      path.cubicTo(121, 17, 126, 20, 129, 27);
      path.lineTo(134, 47);
      break;
  }
  return path;
}

}  // namespace

ShelfEmptyIllustration::ShelfEmptyIllustration() {
  for (int i = 0; i < shapeCount; ++i) {
    const auto shape = static_cast<Shape>(i);
    styles_[static_cast<std::size_t>(i)] = Style{SystemColor::clear(), SystemColor::clear(), lineWidthOf(shape)};
  }
}

void ShelfEmptyIllustration::apply(const ShelfThemePalette& palette) {
  const ShelfColor clear = SystemColor::clear();
  // Replaces the colours only. The line width from the constructor survives, so a palette can be
  // applied repeatedly.
  auto set = [this](Shape shape, ShelfColor fill, ShelfColor stroke) {
    auto& style = styles_[static_cast<std::size_t>(shape)];
    style.fill = std::move(fill);
    style.stroke = std::move(stroke);
  };
  set(Shape::halo, palette.accent.withAlpha(0.10), clear);
  set(Shape::rearDocument, clear, palette.support.withAlpha(0.42));
  set(Shape::middleDocument, clear, palette.accent.withAlpha(0.46));
  set(Shape::frontDocument, palette.surface.withAlpha(0.78), palette.ink);
  set(Shape::fold, clear, palette.ink);
  set(Shape::primaryLine, clear, palette.support);
  set(Shape::secondaryLine, clear, palette.support.withAlpha(0.72));
  set(Shape::arrow, clear, palette.accent);
  set(Shape::trayFill, palette.accent.withAlpha(0.10), clear);
  set(Shape::tray, clear, palette.ink);
}

QPainterPath ShelfEmptyIllustration::path(Shape shape, const QSizeF& size) {
  // Design units, bottom-left origin, mapped once onto the view: stretched with its bounds.
  const double sx = size.width() / designSize;
  const double sy = size.height() / designSize;
  // The negative y scale and the height offset turn y upward into y downward. In a 320 by 160 view
  // sx is 2 and sy is 1, so design point (80, 10) lands at (160, 150).
  return QTransform(sx, 0, 0, -sy, 0, size.height()).map(designPath(shape));
}

void ShelfEmptyIllustration::paint(QPainter& painter, const QSizeF& size) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < shapeCount; ++i) {
    const auto shape = static_cast<Shape>(i);
    const Style& style = styles_[static_cast<std::size_t>(i)];
    const QPainterPath shapePath = path(shape, size);
    const QColor fill = style.fill.resolved();
    if (fill.alpha() > 0) painter.fillPath(shapePath, fill);
    const QColor stroke = style.stroke.resolved();
    if (style.lineWidth > 0 && stroke.alpha() > 0) {
      // The path is already mapped here, so stretching the view changes the outline but not the
      // pen width.
      painter.strokePath(shapePath, QPen(stroke, style.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
  }
  painter.restore();
}

}  // namespace trovane
