#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace trovane {

// The base of the shelf's buttons: acts the moment the left button goes down (no release is
// awaited) and answers with a short shrink-and-return pulse, drawn as a scale at paint time.
class PressableControl : public QWidget {
  Q_OBJECT

 public:
  explicit PressableControl(QWidget* parent = nullptr);

  // True only while a press is being handled.
  bool isPressed() const { return pressed_; }
  virtual void setPressed(bool pressed) { pressed_ = pressed; }

  // What a press does; unset, a press only pulses.
  std::function<void()> action;

  // Plays the press pulse (nothing under Reduce Motion); a running pulse starts over.
  void pulse();
  // The single restyle hook: after a press starts and ends, after the enabled state changes
  // and after the appearance changes.
  virtual void appearanceStateDidChange() {}
  // Runs the action for assistive technology without pulsing; false when disabled or unset.
  bool accessibilityPerformPress();

  // The scale the pulse draws at now (1 when none runs).
  double pulseScale() const;
  bool isPulsing() const { return pulseAnimation_.state() == QAbstractAnimation::Running; }
  // The animation itself, so tests can step it.
  QVariantAnimation& pulseAnimation() { return pulseAnimation_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Scales the painter about the centre by the pulse.
  void applyPulse(QPainter& painter) const;

 private:
  void repaintWithSurroundings();
  bool pressed_ = false;
  QVariantAnimation pulseAnimation_;
};

}  // namespace trovane
