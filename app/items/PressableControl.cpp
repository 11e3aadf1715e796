/*
 * Runs a button's action on mouse down and plays a brief scale animation as feedback. A press sets
 * the pressed state, calls the restyle hook, starts the pulse, runs the action synchronously and
 * then restyles again. The animation only schedules repaints; a subclass sees the scale by calling
 * applyPulse while painting.
 */
#include "app/items/PressableControl.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfAccessibility.h"

#include <QMouseEvent>
#include <QPainter>

namespace trovane {

PressableControl::PressableControl(QWidget* parent) : QWidget(parent) {
  pressed_ = false;
  setFocusPolicy(Qt::NoFocus);
  ShelfAccessibility::setRole(*this, QAccessible::Button);
  pulseAnimation_.setDuration(220);
  pulseAnimation_.setStartValue(1.0);
  // The shrink takes 0.28 of 220 ms, about 62 ms, and the return to full size the remaining 158
  // ms.
  pulseAnimation_.setKeyValueAt(0.28, 0.9);
  pulseAnimation_.setEndValue(1.0);
  connect(&pulseAnimation_, &QVariantAnimation::valueChanged, this, [this] { repaintWithSurroundings(); });
  connect(&pulseAnimation_, &QVariantAnimation::finished, this, [this] { repaintWithSurroundings(); });
  connect(&DesktopPreferencesCenter::instance(), &DesktopPreferencesCenter::changed, this, [this] {
    // Stopping an animation by hand does not emit `finished`, so the update() below is what
    // redraws the control at full size.
    if (DesktopPreferencesCenter::current().reduceMotion) pulseAnimation_.stop();
    appearanceStateDidChange();
    update();
  });
}

void PressableControl::repaintWithSurroundings() {
  update();
  // What the parent draws around the control (a shadow) follows the pulse too.
  if (QWidget* parent = parentWidget()) parent->update(geometry().adjusted(-4, -4, 4, 4));
}

void PressableControl::pulse() {
  if (DesktopPreferencesCenter::current().reduceMotion) return;
  // start() does nothing on a running animation, so it has to be stopped first to begin again.
  pulseAnimation_.stop();
  pulseAnimation_.start();
}

double PressableControl::pulseScale() const {
  return isPulsing() ? pulseAnimation_.currentValue().toDouble() : 1.0;
}

void PressableControl::applyPulse(QPainter& painter) const {
  const double scale = pulseScale();
  if (scale == 1.0) return;
  // The floating-point rectangle gives the exact centre. At width 20 that is x = 10, and a scale
  // of 0.9 moves the left edge from 0 to 1 and the right edge from 20 to 19.
  const QPointF centre = QRectF(rect()).center();
  painter.translate(centre);
  painter.scale(scale, scale);
  painter.translate(-centre);
}

bool PressableControl::accessibilityPerformPress() {
  if (!isEnabled() || !action) return false;
  action();
  return true;
}

void PressableControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    // Ignoring the event lets other buttons' presses go on to the parent widget.
    event->ignore();
    return;
  }
  event->accept();
  if (!isEnabled()) return;
  setPressed(true);
  appearanceStateDidChange();
  pulse();
  // The action may hide or reparent this control; it must not delete it (owners defer that).
  if (action) action();
  setPressed(false);
  appearanceStateDidChange();
}

void PressableControl::mouseReleaseEvent(QMouseEvent* event) {
  // The press already acted; the release changes nothing.
  event->accept();
}

void PressableControl::mouseDoubleClickEvent(QMouseEvent* event) {
  // A quick second click is a second press.
  mousePressEvent(event);
}

void PressableControl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    appearanceStateDidChange();
    update();
  }
}

}  // namespace trovane
