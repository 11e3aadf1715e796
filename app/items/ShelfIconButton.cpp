/*
 * Shows a symbol as a tinted glyph. Setting a symbol picks the image and its inset; painting then
 * applies the enabled opacity, the pulse and the pressed tint.
 */
#include "app/items/ShelfIconButton.h"

#include "app/items/ShelfAccessibility.h"
#include "app/items/ShelfSystemSymbols.h"

#include <QPainter>

namespace trovane {

ShelfIconButton::ShelfIconButton(QWidget* parent) : PressableControl(parent) {}

void ShelfIconButton::setSymbol(const std::string& symbolName, const QString& accessibilityLabel,
                                const std::optional<std::string>& fallbackImageName, double pointSize) {
  // Searching only at position 0 makes this a prefix test, so "pin" and "pin.fill" get 4 and other
  // symbols 5. A 24-point button then leaves 16 or 14 points for the glyph.
  imageInset_ = symbolName.rfind("pin", 0) == 0 ? 4 : 5;
  image_ = ShelfSystemSymbols::image(symbolName, pointSize);
  if (!image_ && fallbackImageName) image_ = ShelfImage::fromThemeIcon(QString::fromStdString(*fallbackImageName), pointSize);
  setToolTip(QString());
  ShelfAccessibility::setLabel(*this, accessibilityLabel);
  update();
}

void ShelfIconButton::setTintColor(const ShelfColor& tint) {
  tint_ = tint;
  update();
}

QRectF ShelfIconButton::imageRect() const {
  return QRectF(rect()).adjusted(imageInset_, imageInset_, -imageInset_, -imageInset_);
}

QColor ShelfIconButton::currentImageTint() const {
  QColor tint = tint_.resolved();
  // The 0.7 replaces the tint's own alpha and is not multiplied with it.
  if (isPressed()) tint.setAlphaF(0.7f);
  return tint;
}

void ShelfIconButton::paintEvent(QPaintEvent*) {
  if (!image_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(currentAlpha());
  applyPulse(painter);
  image_->paintFitted(painter, imageRect(), currentImageTint());
}

}  // namespace trovane
