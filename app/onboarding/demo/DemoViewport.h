#pragma once

#include "foundation/ShelfRect.h"

#include <QWidget>

#include <functional>

class QPainter;

namespace trovane {

// The container the demonstration puts around its pictures: it draws a fixed design space
// scaled into whatever frame it gets, takes no click or drag (they reach the view behind it)
// and has no accessible children, so the demonstration reads as one picture.
class DemoViewport final : public QWidget {
  Q_OBJECT

 public:
  explicit DemoViewport(ShelfSize designSize, QWidget* parent = nullptr);

  ShelfSize designSize() const { return designSize_; }
  // Draws the content in the design space (the painter's coordinates, top-left origin).
  std::function<void(QPainter&)> paintContent;
  double contentOpacity() const { return opacity_; }
  void setContentOpacity(double opacity);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ShelfSize designSize_;
  double opacity_ = 1;
};

}  // namespace trovane
