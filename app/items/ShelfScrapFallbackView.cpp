/*
 * Paints a rounded, tinted background and shows a document symbol over it in a child view. The
 * colours are set by applyColors, at construction and again whenever the desktop preferences
 * change, and are kept for painting. The symbol's frame is worked out afresh on each resize.
 */
#include "app/items/ShelfScrapFallbackView.h"

#include "platform/qt/ChildFrame.h"
#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfDecorationImageView.h"
#include "app/items/ShelfSystemSymbols.h"

#include <QPainter>
#include <QPainterPath>

namespace trovane {

ShelfScrapFallbackView::ShelfScrapFallbackView(QWidget* parent)
    : QWidget(parent), iconView_(new ShelfDecorationImageView(this)) {
  iconView_->setImage(ShelfSystemSymbols::image("doc", 28));
  // Passing `this` as the context ends the connection with the tile, so the lambda cannot run on a
  // destroyed object.
  connect(&DesktopPreferencesCenter::instance(), &DesktopPreferencesCenter::changed, this, [this] { applyColors(); });
  applyColors();
}

void ShelfScrapFallbackView::applyColors() {
  background_ = SystemColor::label().withAlpha(DesktopPreferencesCenter::current().increaseContrast ? 0.16 : 0.08);
  iconView_->setContentTint(SystemColor::secondaryLabel());
  update();
}

void ShelfScrapFallbackView::setCornerRadius(double radius) {
  cornerRadius_ = radius;
  update();
}

QRectF ShelfScrapFallbackView::iconFrame(const QSizeF& bounds) {
  const double dx = bounds.width() * 0.22;
  const double dy = bounds.height() * 0.22;
  // Each axis is inset by its own length: bounds of 100 by 50 give x 22, y 11, width 56 and height
  // 28.
  return QRectF(dx, dy, bounds.width() - 2 * dx, bounds.height() - 2 * dy);
}

void ShelfScrapFallbackView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QRectF frame = iconFrame(QSizeF(size()));
  ChildFrame::place(*iconView_, ShelfRect{frame.x(), frame.y(), frame.width(), frame.height()});
}

void ShelfScrapFallbackView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
  painter.fillPath(shape, background_.resolved());
}

}  // namespace trovane
