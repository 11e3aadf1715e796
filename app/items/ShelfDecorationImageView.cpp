/*
 * Paints an optional picture, fitted and tinted, in a widget that stays out of input handling. The
 * setters store their value and schedule a repaint; the tint becomes a concrete colour only while
 * painting, so a dynamic tint follows the appearance in force at that moment.
 */
#include "app/items/ShelfDecorationImageView.h"

#include "app/items/ShelfAccessibility.h"

#include <QDragEnterEvent>
#include <QPainter>

namespace trovane {

ShelfDecorationImageView::ShelfDecorationImageView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAcceptDrops(false);
  setFocusPolicy(Qt::NoFocus);
  ShelfAccessibility::setHidden(*this, true);
}

void ShelfDecorationImageView::setImage(std::optional<ShelfImage> image) {
  image_ = std::move(image);
  update();
}

void ShelfDecorationImageView::setContentTint(const ShelfColor& tint) {
  if (tint == tint_) return;
  tint_ = tint;
  update();
}

bool ShelfDecorationImageView::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      // Whatever registered it, a picture is never a drop target.
      event->ignore();
      // Returning here keeps QWidget::event from handling the drag, and false reports it as
      // unhandled.
      return false;
    default:
      return QWidget::event(event);
  }
}

void ShelfDecorationImageView::paintEvent(QPaintEvent*) {
  if (!image_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  image_->paintFitted(painter, QRectF(rect()), tint_.resolved());
}

}  // namespace trovane
