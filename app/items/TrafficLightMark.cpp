/*
 * Turns a mark into line segments at fixed offsets from a centre and paints them with a
 * round-capped pen. draw() multiplies the mark colour's alpha by the opacity, so the default 0.62
 * at half opacity gives 0.31, and at 0 or less it returns at once. The painter's own pen is
 * restored afterwards.
 */
#include "app/items/TrafficLightMark.h"

#include <QPainter>
#include <QPen>

namespace trovane {

std::vector<QLineF> TrafficLightMark::strokes(const QPointF& c) const {
  switch (mark_) {
    case Mark::x: {
      constexpr double d = 2.05;
      return {QLineF(c.x() - d, c.y() - d, c.x() + d, c.y() + d), QLineF(c.x() - d, c.y() + d, c.x() + d, c.y() - d)};
    }
    case Mark::minus:
      return {QLineF(c.x() - 2.35, c.y(), c.x() + 2.35, c.y())};
    case Mark::plus:
      return {QLineF(c.x() - 2.35, c.y(), c.x() + 2.35, c.y()), QLineF(c.x(), c.y() - 2.35, c.x(), c.y() + 2.35)};
  }
  return {};
}

void TrafficLightMark::draw(QPainter& painter, const QRectF& bounds, double opacity) const {
  if (opacity <= 0) return;
  QColor color = markColor;
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap);
  painter.save();
  painter.setPen(pen);
  for (const auto& stroke : strokes(bounds.center())) painter.drawLine(stroke);
  painter.restore();
}

}  // namespace trovane
