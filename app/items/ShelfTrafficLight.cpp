/*
 * Draws a round window button filled with its kind's colour, with a glyph that fades in while the
 * group is hovered. The kind fixes the colour, the glyph and the accessibility label.
 * setGroupHovered() starts glyphFade_, whose value changes write glyphAlpha_ and request a
 * repaint; paintEvent() then draws the circle and, clipped to it, the glyph at that alpha.
 */
#include "app/items/ShelfTrafficLight.h"

#include "app/items/ShelfAccessibility.h"
#include "core/model/LocalizedText.h"

#include <QPainter>
#include <QPainterPath>

namespace trovane {

namespace {

TrafficLightMark::Mark markOf(ShelfTrafficLight::Kind kind) {
  switch (kind) {
    case ShelfTrafficLight::Kind::minimize:
      return TrafficLightMark::Mark::minus;
    case ShelfTrafficLight::Kind::zoom:
      return TrafficLightMark::Mark::plus;
    case ShelfTrafficLight::Kind::close:
      break;
  }
  // close leaves the switch by break and ends here, as would a value outside the enum.
  return TrafficLightMark::Mark::x;
}

std::string labelOf(ShelfTrafficLight::Kind kind) {
  switch (kind) {
    case ShelfTrafficLight::Kind::minimize:
      return L("최소화 — 선반 숨기기");
    case ShelfTrafficLight::Kind::zoom:
      return L("선반 확장 / 축소");
    case ShelfTrafficLight::Kind::close:
      break;
  }
  return L("닫기 — 선반 숨기기");
}

}  // namespace

ShelfTrafficLight::ShelfTrafficLight(Kind kind, QWidget* parent)
    : PressableControl(parent), kind_(kind), glyph_(markOf(kind)) {
  setToolTip(QString());
  ShelfAccessibility::setLabel(*this, QString::fromStdString(labelOf(kind)));
  glyphFade_.setDuration(120);
  connect(&glyphFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    glyphAlpha_ = value.toDouble();
    update();
  });
}

QColor ShelfTrafficLight::colorOf(Kind kind) {
  switch (kind) {
    case Kind::minimize:
      return QColor::fromRgbF(1.0f, 0.74f, 0.18f);
    case Kind::zoom:
      return QColor::fromRgbF(0.16f, 0.79f, 0.25f);
    case Kind::close:
      break;
  }
  return QColor::fromRgbF(1.0f, 0.37f, 0.35f);
}

void ShelfTrafficLight::setGroupHovered(bool hovered) {
  groupHovered_ = hovered;
  // A pointer that leaves at glyph alpha 0.4 starts a fade from 0.4 to 0, which still takes the
  // full 120 ms.
  glyphFade_.stop();
  glyphFade_.setStartValue(glyphAlpha_);
  glyphFade_.setEndValue(hovered ? 1.0 : 0.0);
  glyphFade_.start();
}

void ShelfTrafficLight::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Painter opacity applies to circle and glyph alike: leaving the pulse aside, a full glyph on a
  // pressed light has alpha 0.62 × 0.7, about 0.43.
  painter.setOpacity(currentOpacity());
  applyPulse(painter);
  QPainterPath circle;
  circle.addRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
  painter.fillPath(circle, colorOf(kind_));
  painter.setClipPath(circle);
  glyph_.draw(painter, QRectF(rect()), glyphAlpha_);
}

}  // namespace trovane
