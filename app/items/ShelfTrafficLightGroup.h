#pragma once

#include <QWidget>

namespace trovane {

class ShelfTrafficLight;

// The three window buttons of the shelf's header. The owner places the lights; the pointer over
// any part of the group, gaps included, shows all three glyphs.
class ShelfTrafficLightGroup : public QWidget {
  Q_OBJECT

 public:
  explicit ShelfTrafficLightGroup(QWidget* parent = nullptr);

  ShelfTrafficLight& closeLight() const { return *closeLight_; }
  ShelfTrafficLight& minimizeLight() const { return *minimizeLight_; }
  ShelfTrafficLight& zoomLight() const { return *zoomLight_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHovered(bool hovered);
  ShelfTrafficLight* closeLight_;
  ShelfTrafficLight* minimizeLight_;
  ShelfTrafficLight* zoomLight_;
};

}  // namespace trovane
