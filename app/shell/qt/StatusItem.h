#pragma once

#include <QRect>

#include <functional>
#include <optional>

class QMenu;

namespace trovane {

// The program's icon in the desktop's tray: a click asks for the status menu. Made by the
// application delegate at launch and kept for the rest of the process.
class StatusItem {
 public:
  virtual ~StatusItem() = default;

  // A click on the icon: the owner builds a fresh menu and hands it to `popUpMenu`.
  std::function<void()> onOpenMenu;
  // Refills a menu the tray host keeps for itself (a StatusNotifierItem host reads it on its own
  // schedule); nothing for an icon that only shows menus it is handed.
  std::function<void(QMenu& menu)> onFillKeptMenu;
  // The icon was taken into a tray and is shown there now (each time a tray takes it in).
  std::function<void()> onDocked;

  // Shows `menu` at the icon and returns once it has closed.
  virtual void popUpMenu(QMenu& menu) = 0;
  // The icon's frame on the screen, in window-system coordinates, when it is shown.
  virtual std::optional<QRect> iconFrame() const = 0;
  // Whether things can be dropped on the icon.
  virtual bool acceptsDrops() const = 0;
  // The state the menu shows changed: a kept menu is rebuilt.
  virtual void menuStateChanged() {}
  // Another program's drag runs (true) or has ended (false).
  virtual void foreignDragChanged(bool active) { (void)active; }
};

}  // namespace trovane
