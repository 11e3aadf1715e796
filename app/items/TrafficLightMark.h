#pragma once

#include <QColor>
#include <QLineF>
#include <QRectF>

#include <vector>

class QPainter;

namespace trovane {

// The small glyph of a traffic light: an x, a minus or a plus, drawn in points about the centre
// whatever the light's size.
class TrafficLightMark {
 public:
  enum class Mark { x = 0, minus = 1, plus = 2 };

  explicit TrafficLightMark(Mark mark) : mark_(mark) {}

  Mark mark() const { return mark_; }
  QColor markColor = QColor::fromRgbF(0, 0, 0, 0.62f);
  static constexpr double lineWidth = 1.15;

  // The strokes, each its own path, about `centre`.
  std::vector<QLineF> strokes(const QPointF& centre) const;
  // Draws the strokes about the centre of `bounds` at `opacity` times the mark colour's alpha.
  void draw(QPainter& painter, const QRectF& bounds, double opacity) const;

 private:
  Mark mark_;
};

}  // namespace trovane
