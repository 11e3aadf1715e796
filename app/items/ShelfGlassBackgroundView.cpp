/*
 * Paints a rounded backdrop in one of two modes. It starts with a single translucent window
 * colour; the first `apply` switches for good to the palette's surface with a header band on top.
 * Rectangles are kept with a bottom-left origin and converted when painted.
 */
#include "app/items/ShelfGlassBackgroundView.h"

#include "platform/qt/ChildFrame.h"
#include "app/items/ShelfAccessibility.h"

#include <QPainter>
#include <QPainterPath>

namespace trovane {

ShelfGlassBackgroundView::ShelfGlassBackgroundView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  ShelfAccessibility::setHidden(*this, true);
}

void ShelfGlassBackgroundView::apply(ShelfTheme, const ShelfThemePalette& palette) {
  usesSystemGlass_ = false;
  surface_ = palette.surface;
  headerSurface_ = palette.headerSurface;
  update();
}

QRectF ShelfGlassBackgroundView::headerRect() const {
  // With y growing upward, the top band starts at the height minus 56: in a view 300 high it
  // covers 244 to 300.
  return QRectF(0, height() - headerHeight, width(), headerHeight);
}

QRectF ShelfGlassBackgroundView::effectRect() const {
  return usesSystemGlass_ ? QRectF(0, 0, width(), height()) : headerRect();
}

void ShelfGlassBackgroundView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  // The header is filled as a plain rectangle, and this clip is what rounds its outer corners.
  painter.setClipPath(shape);
  if (usesSystemGlass_) {
    // No blur behind windows on X11: the material is the window colour, slightly translucent.
    painter.fillPath(shape, SystemColor::windowBackground().withAlpha(0.94).resolved());
    return;
  }
  painter.fillPath(shape, surface_.resolved());
  const QRectF header = headerRect();
  painter.fillRect(ChildFrame::toQt(ShelfRect{header.x(), header.y(), header.width(), header.height()}, height()), headerSurface_.resolved());
}

}  // namespace trovane
