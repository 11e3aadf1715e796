#pragma once

#include "app/items/ShelfImage.h"
#include "foundation/ShelfRect.h"

#include <QColor>
#include <QFont>
#include <QRectF>

#include <optional>
#include <string>

class QPainter;

namespace trovane {

// Draws the parts of an imitated window given in its design space (origin bottom left, y up)
// with a painter whose coordinates are that design space with Qt's top-left origin.
class DemoCanvas {
 public:
  DemoCanvas(QPainter& painter, double designHeight) : painter_(painter), designHeight_(designHeight) {}

  QRectF toQt(const ShelfRect& frame) const { return {frame.x, designHeight_ - frame.maxY(), frame.width, frame.height}; }

  void fill(const ShelfRect& frame, const QColor& color, double cornerRadius = 0);
  // A border of `width` drawn inside the frame.
  void stroke(const ShelfRect& frame, const QColor& color, double width, double cornerRadius = 0);
  void text(const ShelfRect& frame, const std::string& text, const QFont& font, const QColor& color,
            Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
  // The image scaled proportionally up or down into the frame, centred; a template takes `tint`.
  void image(const ShelfRect& frame, const std::optional<ShelfImage>& image, const QColor& tint);

  // Starts drawing a window's inside: antialiased and clipped to its rounded outline.
  void beginWindow(const ShelfRect& window, double cornerRadius);
  // Ends it and draws the window's border over everything, unclipped.
  void endWindow(const ShelfRect& window, double cornerRadius, const QColor& border);

  QPainter& painter() { return painter_; }

 private:
  QPainter& painter_;
  double designHeight_;
};

}  // namespace trovane
