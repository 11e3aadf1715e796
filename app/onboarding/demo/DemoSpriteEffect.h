#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPixmap>
#include <QPointF>

#include <optional>

namespace trovane {

// The look of a small moving picture in the demonstration (the pointer with its soft shadow, the
// dragged file a little transparent), drawn once and then copied wherever the picture moves: a
// frame that only moves it costs a copy, not a new drawing of the picture and its shadow. The
// drawing is made again when the picture itself changes (its widget asks for a repaint, or its
// owner says so) or its size or pixel ratio changes.
class DemoSpriteEffect final : public QGraphicsEffect {
  Q_OBJECT

 public:
  struct Shadow {
    double blurRadius = 0;
    QPointF offset;
    QColor color;
  };

  explicit DemoSpriteEffect(QObject* parent = nullptr);

  void setShadow(const Shadow& shadow);
  void setSpriteOpacity(double opacity);
  // The picture's look changed in a way its widget does not report (a colour that resolves
  // differently in a new appearance): it is drawn again at the next paint.
  void redraw();
  double spriteOpacity() const { return opacity_; }
  // How often the picture was drawn (not copied) so far.
  int drawings() const { return drawings_; }

  QRectF boundingRectFor(const QRectF& rect) const override;

 protected:
  void draw(QPainter* painter) override;
  void sourceChanged(ChangeFlags flags) override;

 private:
  std::optional<Shadow> shadow_;
  double opacity_ = 1;
  QPixmap sprite_;
  QPoint spriteOffset_;
  QSizeF sourceSize_;
  double spriteRatio_ = 0;
  int drawings_ = 0;
};

}  // namespace trovane
