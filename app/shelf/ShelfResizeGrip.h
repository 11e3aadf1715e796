#pragma once

#include "core/policy/layout/ShelfResizeCorner.h"

#include <QWidget>

namespace trovane {

// One corner square of the shelf: it shows the corner's resize cursor and lies above the file
// rows, so that a press there reaches the shelf view (it takes no press itself) and resizes
// instead of dragging a row. Header controls and clipboard chips lie above it.
class ShelfResizeGrip final : public QWidget {
  Q_OBJECT

 public:
  ShelfResizeGrip(ShelfResizeCorner corner, QWidget* parent);
  ShelfResizeCorner corner() const { return corner_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  ShelfResizeCorner corner_;
};

}  // namespace trovane
