/*
 * Decides whether a window must stay on top by looking at the program's other visible top-level
 * windows, then sets that hint before showing, raising and activating it.
 */
#include "platform/qt/FrontWindow.h"

#include <QApplication>
#include <QWidget>

namespace trovane {

bool FrontWindow::floatingWindowShown(const QWidget& window) {
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    // The window itself is skipped, or its own hint would keep it on top for good.
    if (other == &window || !other->isVisible()) continue;
    const Qt::WindowType type = other->windowType();
    if (type == Qt::ToolTip || type == Qt::Popup) continue;
    if (other->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return true;
  }
  return false;
}

void FrontWindow::prepare(QWidget& window) {
  const bool above = floatingWindowShown(window);
  // Setting the flag hides a shown window, so it is left alone when already right.
  if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) != above) {
    window.setWindowFlag(Qt::WindowStaysOnTopHint, above);
  }
}

void FrontWindow::present(QWidget& window) {
  prepare(window);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace trovane
