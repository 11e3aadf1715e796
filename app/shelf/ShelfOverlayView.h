#pragma once

#include "foundation/ShelfRect.h"

#include <QWidget>

#include <optional>

namespace trovane {

// Drawn above everything on the shelf and taking no clicks: the marquee band (accent at 0.12,
// outlined at 0.6) and the drop glow (a 9-point accent outline inset 3 points, corner radius 15)
// while an acceptable drag hovers.
class ShelfOverlayView final : public QWidget {
  Q_OBJECT

 public:
  explicit ShelfOverlayView(QWidget* parent);

  // In the overlay's bottom-left coordinates; none hides the band.
  void setMarquee(const std::optional<ShelfRect>& rect);
  const std::optional<ShelfRect>& marquee() const { return marquee_; }
  void setGlowVisible(bool visible);
  bool isGlowVisible() const { return glowVisible_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<ShelfRect> marquee_;
  bool glowVisible_ = false;
};

}  // namespace trovane
