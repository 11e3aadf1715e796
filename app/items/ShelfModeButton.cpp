/*
 * Paints one segment: a rounded fill when there is a visible background, then the word artwork
 * chosen once in the constructor. The owner sets the public selection and colour fields directly.
 * Those writes repaint nothing by themselves, so a call to appearanceStateDidChange has to follow
 * them.
 */
#include "app/items/ShelfModeButton.h"

#include "app/items/ShelfAccessibility.h"
#include "app/items/ShelfBundleResources.h"

#include <QPainter>
#include <QPainterPath>

namespace trovane {

namespace {

const char* wordOf(TransferOperation operation) {
  switch (operation) {
    case TransferOperation::copy:
      return "Copy";
    case TransferOperation::move:
      return "Move";
    case TransferOperation::auto_:
      break;
  }
  return "Auto";
}

}  // namespace

ShelfModeButton::ShelfModeButton(TransferOperation operation, QWidget* parent)
    : PressableControl(parent), operation_(operation), image_(ShelfApprovedArtwork::label(wordOf(operation))) {
  ShelfAccessibility::setLabel(*this, QString::fromStdString(displayTitle(operation)));
}

void ShelfModeButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Must come before the fill and the word, since painter state affects only what is drawn after
  // it.
  applyPulse(painter);
  const QColor fill = background().resolved();
  if (fill.alpha() > 0) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, fill);
  }
  if (image_) image_->paintFitted(painter, imageRect(), imageTint().resolved());
}

}  // namespace trovane
