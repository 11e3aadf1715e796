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

void ShelfOverlayView::setGlowVisible(bool visible) {
  if (visible == glowVisible_) return;
  glowVisible_ = visible;
  update();
}

void ShelfOverlayView::paintEvent(QPaintEvent*) {
  if (!marquee_ && !glowVisible_) return;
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
    painter.drawRect(band.adjusted(0.5, 0.5, -0.5, -0.5));
  }
  if (glowVisible_) {
    QPainterPath glow;
    glow.addRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 15, 15);
    painter.setPen(QPen(accent, 9));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(glow);
  }
}

}  // namespace trovane
