#include "app/onboarding/demo/DemoViewport.h"

#include <QPainter>

namespace trovane {

DemoViewport::DemoViewport(ShelfSize designSize, QWidget* parent) : QWidget(parent), designSize_(designSize) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setAcceptDrops(false);
}

void DemoViewport::setContentOpacity(double opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  update();
}

void DemoViewport::paintEvent(QPaintEvent*) {
  if (!paintContent || opacity_ <= 0 || designSize_.width <= 0 || designSize_.height <= 0) return;
  QPainter painter(this);
  painter.setOpacity(opacity_);
  painter.scale(width() / designSize_.width, height() / designSize_.height);
  paintContent(painter);
}

}  // namespace trovane
