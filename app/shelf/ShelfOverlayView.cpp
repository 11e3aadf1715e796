/*
 * Paints the marquee band, the drop glow and the border, in that order, so the border lies on top
 * where they overlap. The setters only store state and ask for a repaint when the value differs,
 * so they can be called on every pointer move.
 */
#include "app/shelf/ShelfOverlayView.h"

#include "app/items/ShelfAccessibility.h"
#include "app/items/ShelfColor.h"
#include "platform/qt/ChildFrame.h"

#include <QPainter>
#include <QPainterPath>

namespace trovane {

ShelfOverlayView::ShelfOverlayView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  ShelfAccessibility::setHidden(*this, true);
}

void ShelfOverlayView::setMarquee(const std::optional<ShelfRect>& rect) {
  if (rect == marquee_) return;
  marquee_ = rect;
  update();
}

void ShelfOverlayView::setDropAppearance(const DropAppearance& appearance) {
  if (appearance == drop_) return;
  drop_ = appearance;
  update();
}

void ShelfOverlayView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = SystemColor::controlAccent().resolved();
  if (marquee_) {
    const QRectF band = ChildFrame::toQt(*marquee_, height());
    QColor fill = accent;
    fill.setAlphaF(0.12f);
    QColor stroke = accent;
    stroke.setAlphaF(0.6f);
    painter.fillRect(band, fill);
    painter.setPen(QPen(stroke, 1));
    // The half-point inset keeps the 1-wide outline inside the band instead of straddling its
    // edge.
    painter.drawRect(band.adjusted(0.5, 0.5, -0.5, -0.5));
  }
  painter.setBrush(Qt::NoBrush);
  if (drop_.glowVisible) {
    QPainterPath glow;
    // The 9-wide pen is centred 3 points in, so it reaches from 7.5 points inside to 1.5 outside,
    // where the widget's edge cuts it off.
    glow.addRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 15, 15);
    painter.setPen(QPen(drop_.glow, 9));
    painter.drawPath(glow);
  }
  // The width is checked as well because Qt draws a pen of width 0 as a one-pixel line.
  if (drop_.border.alpha() > 0 && drop_.borderWidth > 0) {
    // A layer's border lies inside its bounds: the pen's centre runs half its width in.
    const double inset = drop_.borderWidth / 2;
    QPainterPath border;
    // The radius shrinks with the inset so that the outer edge keeps radius 18: a width of 4 gives
    // an inset of 2 and a radius of 16.
    border.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 18 - inset, 18 - inset);
    painter.setPen(QPen(drop_.border, drop_.borderWidth));
    painter.drawPath(border);
  }
}

}  // namespace trovane
