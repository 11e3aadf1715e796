/*
 * Draws the demo's basic shapes, texts and images through one painter. fill(), stroke() and text()
 * restore the painter's state, so they can follow each other freely. beginWindow() leaves its
 * rounded clip in force until endWindow(), so the two must come in pairs.
 */
#include "app/onboarding/demo/DemoCanvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace trovane {

void DemoCanvas::fill(const ShelfRect& frame, const QColor& color, double cornerRadius) {
  if (color.alpha() == 0) return;
  painter_.save();
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(color);
  painter_.drawRoundedRect(toQt(frame), cornerRadius, cornerRadius);
  painter_.restore();
}

void DemoCanvas::stroke(const ShelfRect& frame, const QColor& color, double width, double cornerRadius) {
  if (color.alpha() == 0 || width <= 0) return;
  painter_.save();
  painter_.setPen(QPen(color, width));
  painter_.setBrush(Qt::NoBrush);
  // A pen straddles its path, so the path moves in by half the width to keep the line within the
  // frame: width 2 and radius 8 give an inset of 1 and a radius of 7.
  const double inset = width / 2;
  const QRectF rect = toQt(frame).adjusted(inset, inset, -inset, -inset);
  const double radius = std::max(0.0, cornerRadius - inset);
  painter_.drawRoundedRect(rect, radius, radius);
  painter_.restore();
}

void DemoCanvas::text(const ShelfRect& frame, const std::string& text, const QFont& font, const QColor& color,
                      Qt::Alignment alignment) {
  painter_.save();
  painter_.setFont(font);
  painter_.setPen(color);
  const QRectF rect = toQt(frame);
  const QString elided = QFontMetricsF(font).elidedText(QString::fromStdString(text), Qt::ElideRight, rect.width());
  painter_.drawText(rect, static_cast<int>(alignment), elided);
  painter_.restore();
}

void DemoCanvas::image(const ShelfRect& frame, const std::optional<ShelfImage>& image, const QColor& tint) {
  if (!image) return;
  const QRectF bounds = toQt(frame);
  const QSizeF natural = image->size();
  QRectF target = bounds;
  if (natural.width() > 0 && natural.height() > 0) {
    // The smaller ratio keeps the whole image inside: 40 x 20 in a 20 x 20 frame becomes 20 x 10,
    // centred. An image without a size gets the full frame.
    const double scale = std::min(bounds.width() / natural.width(), bounds.height() / natural.height());
    target.setSize(natural * scale);
    target.moveCenter(bounds.center());
  }
  image->paint(painter_, target, tint);
}

void DemoCanvas::beginWindow(const ShelfRect& window, double cornerRadius) {
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(toQt(window), cornerRadius, cornerRadius);
  painter_.setClipPath(clip);
}

void DemoCanvas::endWindow(const ShelfRect& window, double cornerRadius, const QColor& border) {
  // Drops the clip, so the border is drawn uncut over the content's edge. The antialiasing goes
  // with it and is set again.
  painter_.restore();
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing);
  stroke(window, border, 1, cornerRadius);
  painter_.restore();
}

}  // namespace trovane
