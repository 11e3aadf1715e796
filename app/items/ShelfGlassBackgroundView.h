#pragma once

#include "app/items/ShelfThemePalette.h"

#include <QRectF>
#include <QWidget>

namespace trovane {

// The shelf panel's backdrop: a surface rounded at 18 points with a 56-point header band. It
// takes no clicks and is not listed for screen readers.
class ShelfGlassBackgroundView : public QWidget {
  Q_OBJECT

 public:
  explicit ShelfGlassBackgroundView(QWidget* parent = nullptr);

  // From now on the backdrop shows the palette's surface and header colours (the theme is not
  // consulted); before the first call it shows the desktop's window material.
  void apply(ShelfTheme theme, const ShelfThemePalette& palette);

  bool usesSystemGlass() const { return usesSystemGlass_; }
  // The top 56 points, with a bottom-left origin.
  QRectF headerRect() const;
  // Where the desktop material is drawn: the whole bounds until the first `apply`, then the
  // header rectangle (hidden).
  QRectF effectRect() const;
  bool isEffectHidden() const { return !usesSystemGlass_; }

  static constexpr double cornerRadius = 18;
  static constexpr double headerHeight = 56;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool usesSystemGlass_ = true;
  ShelfColor surface_;
  ShelfColor headerSurface_;
};

}  // namespace trovane
