#pragma once

#include "app/items/PressableControl.h"
#include "app/items/ShelfColor.h"
#include "app/items/ShelfImage.h"

#include <optional>
#include <string>

namespace trovane {

// The borderless symbol button of the shelf: header buttons, pin, remove and delete buttons.
// Its glyph is our "control-<symbol>" artwork, else the desktop theme's icon for the symbol.
class ShelfIconButton : public PressableControl {
  Q_OBJECT

 public:
  explicit ShelfIconButton(QWidget* parent = nullptr);

  // Shows a symbol: `accessibilityLabel` is already rendered; `fallbackImageName` names a theme
  // icon for when neither our artwork nor the symbol's theme icon exists; `pointSize` is 14 in
  // rows, chips and item views, 12 in the shelf header.
  void setSymbol(const std::string& symbolName, const QString& accessibilityLabel,
                 const std::optional<std::string>& fallbackImageName = std::nullopt, double pointSize = 14);

  const ShelfColor& tintColor() const { return tint_; }
  void setTintColor(const ShelfColor& tint);

  double imageInset() const { return imageInset_; }
  const std::optional<ShelfImage>& image() const { return image_; }
  // Where the glyph is drawn (Qt coordinates): the bounds inset by `imageInset` on every side.
  QRectF imageRect() const;
  // The tint the glyph is drawn in now: `tintColor`, at alpha 0.7 while pressed.
  QColor currentImageTint() const;
  // 1 when enabled, 0.5 when disabled.
  double currentAlpha() const { return isEnabled() ? 1.0 : 0.5; }

  void appearanceStateDidChange() override { update(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ShelfColor tint_ = SystemColor::secondaryLabel();
  double imageInset_ = 5;
  std::optional<ShelfImage> image_;
};

}  // namespace trovane
