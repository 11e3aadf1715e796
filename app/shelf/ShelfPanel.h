#pragma once

#include <QWidget>

#include <functional>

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
  // Makes the hidden panel ready to show at once: its window exists with the properties the window
  // manager reads, its content is polished, laid out and drawn once off screen (fonts, glyphs
  // and artwork loaded), and its pointer shapes and drawing buffer exist. Run while the program is
  // idle after launch, off the path of a summon.
  void prepare();
  // Hides it; nothing is released.
  void orderOut();
  // Runs `action` once the shown panel is on the screen: at once when it is, else when the window
  // system exposes it (a window manager takes a new window first; moves asked before that can
  // be lost). A later call replaces an action still waiting; hiding drops it.
  void whenExposed(std::function<void()> action);
  // Makes `content` the panel's content, filling it.
  void setContentView(QWidget* content);
  QWidget* contentView() const { return content_; }

  // Called when a mouse button goes down on the content view, before the view handles it.
  std::function<void()> onContentPressed;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* content_ = nullptr;
  bool preparedForDesktops_ = false;
  std::function<void()> whenExposed_;
};

}  // namespace trovane
