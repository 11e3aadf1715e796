#pragma once

#include <QWidget>

namespace trovane {

// The shelf's floating window: a top-level tool window without frame that stays on top, never
// takes focus or activates the program, shows on every desktop and is never closed, only hidden.
// Its one child, the shelf view, fills it. Rounded at 18 points: through translucency with a
// compositor, through a shape mask without one.
class ShelfPanel final : public QWidget {
 public:
  static constexpr double cornerRadius = 18;

  ShelfPanel();

  // Shows the panel in front of every other window without activating the program.
  void orderFront();
  // Hides it; nothing is released.
  void orderOut() { hide(); }
  // Makes `content` the panel's content, filling it.
  void setContentView(QWidget* content);
  QWidget* contentView() const { return content_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* content_ = nullptr;
  bool preparedForDesktops_ = false;
};

}  // namespace trovane
