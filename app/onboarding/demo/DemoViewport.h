#pragma once

#include "foundation/ShelfRect.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

class QPainter;

namespace trovane {

// The container the demonstration puts around its pictures: it draws a fixed design space
// scaled into whatever frame it gets, takes no click or drag (they reach the view behind it)
// and has no accessible children, so the demonstration reads as one picture. What it draws is kept
// as a picture of its own size: the pointer and the dragged file moving over it every frame cost a
// copy of that picture, and the content is drawn again only when its owner says it changed.
class DemoViewport final : public QWidget {
  Q_OBJECT

 public:
  explicit DemoViewport(ShelfSize designSize, QWidget* parent = nullptr);

  ShelfSize designSize() const { return designSize_; }
  // Draws the content in the design space (the painter's coordinates, top-left origin).
  std::function<void(QPainter&)> paintContent;
  // The content changed: it is drawn again at the next paint.
  void invalidate();
  // How often the content was drawn (not copied) so far.
  int contentDrawings() const { return contentDrawings_; }
  double contentOpacity() const { return opacity_; }
  void setContentOpacity(double opacity);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  ShelfSize designSize_;
  double opacity_ = 1;
  QPixmap picture_;
  bool pictureStale_ = true;
  int contentDrawings_ = 0;
};

}  // namespace trovane
