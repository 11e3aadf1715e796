#pragma once

#include "foundation/ShelfRect.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace trovane {

// Drawn above everything on the shelf and taking no clicks: the marquee band (accent at 0.12,
// outlined at 0.6), the view's rounded border (corner radius 18) and the drop glow (a 9-point
// outline inset 3 points, corner radius 15) while an acceptable drag hovers.
class ShelfOverlayView final : public QWidget {
  Q_OBJECT

 public:
  explicit ShelfOverlayView(QWidget* parent);

  // In the overlay's bottom-left coordinates; none hides the band.
  void setMarquee(const std::optional<ShelfRect>& rect);
  const std::optional<ShelfRect>& marquee() const { return marquee_; }
  // The border and the glow in the shelf's colours; the glow shows only while `glowVisible`.
  struct DropAppearance {
    bool glowVisible = false;
    QColor glow;
    QColor border;
    double borderWidth = 1.0;
    bool operator==(const DropAppearance&) const = default;
  };
  void setDropAppearance(const DropAppearance& appearance);
  const DropAppearance& dropAppearance() const { return drop_; }
  bool isGlowVisible() const { return drop_.glowVisible; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<ShelfRect> marquee_;
  DropAppearance drop_;
};

}  // namespace trovane
