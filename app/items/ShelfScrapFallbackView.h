#pragma once

#include "app/items/ShelfColor.h"

#include <QRectF>
#include <QWidget>

namespace trovane {

class ShelfDecorationImageView;

// The tile of an entry that holds no file: a softly tinted rounded square with the document
// symbol in its middle 56 %.
class ShelfScrapFallbackView : public QWidget {
  Q_OBJECT

 public:
  explicit ShelfScrapFallbackView(QWidget* parent = nullptr);

  // Re-reads the colours: label colour at alpha 0.08, or 0.16 under Increase Contrast.
  void applyColors();
  void setCornerRadius(double radius);
  double cornerRadius() const { return cornerRadius_; }
  const ShelfColor& backgroundColor() const { return background_; }
  const ShelfDecorationImageView& iconView() const { return *iconView_; }
  // The symbol's frame with a bottom-left origin: the bounds inset by 22 % on each side.
  static QRectF iconFrame(const QSizeF& bounds);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  ShelfDecorationImageView* iconView_;
  ShelfColor background_;
  double cornerRadius_ = 0;
};

}  // namespace trovane
