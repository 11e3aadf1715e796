#pragma once

#include "app/items/PressableControl.h"
#include "app/items/TrafficLightMark.h"

#include <QColor>
#include <QVariantAnimation>

namespace trovane {

// One of the shelf's own window buttons: a coloured circle whose glyph shows while the pointer
// is over the group.
class ShelfTrafficLight : public PressableControl {
  Q_OBJECT

 public:
  enum class Kind { close = 0, minimize = 1, zoom = 2 };

  explicit ShelfTrafficLight(Kind kind, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  const TrafficLightMark& glyph() const { return glyph_; }
  static QColor colorOf(Kind kind);

  bool isGroupHovered() const { return groupHovered_; }
  // Fades the glyph in (hovered) or out over 0.12 s, from where it is now.
  void setGroupHovered(bool hovered);
  double glyphAlpha() const { return glyphAlpha_; }
  QVariantAnimation& glyphFade() { return glyphFade_; }

  // Half the height: a circle for a square light.
  double cornerRadius() const { return height() / 2.0; }
  // 0.7 while pressed, else 1.
  double currentOpacity() const { return isPressed() ? 0.7 : 1.0; }

  void appearanceStateDidChange() override { update(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_;
  TrafficLightMark glyph_;
  bool groupHovered_ = false;
  double glyphAlpha_ = 0;
  QVariantAnimation glyphFade_;
};

}  // namespace trovane
