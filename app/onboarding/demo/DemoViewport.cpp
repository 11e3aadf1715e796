/*
 * Shows a picture drawn in design coordinates, scaled to the widget and cached as a pixmap.
 * Invalidation and resizing mark the cache stale; a change of opacity only copies it again.
 */
#include "app/onboarding/demo/DemoViewport.h"

#include <QPainter>

namespace trovane {

DemoViewport::DemoViewport(ShelfSize designSize, QWidget* parent) : QWidget(parent), designSize_(designSize) {
  // The picture is decoration, so mouse events pass through to what lies beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setAcceptDrops(false);
}

void DemoViewport::setContentOpacity(double opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  update();
}

void DemoViewport::invalidate() {
  pictureStale_ = true;
  update();
}

void DemoViewport::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  pictureStale_ = true;
}

void DemoViewport::paintEvent(QPaintEvent*) {
  if (!paintContent || opacity_ <= 0 || designSize_.width <= 0 || designSize_.height <= 0 || size().isEmpty()) return;
  const double ratio = devicePixelRatioF();
  // The pixel ratio is compared too, since it can change without a resize.
  if (pictureStale_ || picture_.size() != size() * ratio || picture_.devicePixelRatio() != ratio) {
    picture_ = QPixmap(size() * ratio);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    QPainter content(&picture_);
    // Each axis scales separately: a 640 by 400 design in a 320 by 200 widget gets 0.5 on both.
    content.scale(width() / designSize_.width, height() / designSize_.height);
    paintContent(content);
    content.end();
    pictureStale_ = false;
    ++contentDrawings_;
  }
  QPainter painter(this);
  painter.setOpacity(opacity_);
  painter.drawPixmap(QPoint(0, 0), picture_);
}

}  // namespace trovane
