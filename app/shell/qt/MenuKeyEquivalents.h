#pragma once

#include <QObject>

class QMenu;

namespace trovane {

// Makes the key equivalents an open menu shows work while it is open, as they do in a menu bar:
// the toolkit runs a popup menu's shortcuts only from the window the menu belongs to, and a tray
// menu belongs to none (the shelf takes no keyboard focus either). Pressing one closes the menu
// and chooses its enabled item, in the menu or any of its submenus.
class MenuKeyEquivalents final : public QObject {
 public:
  // Watches `menu` and the submenus it holds now; lives as long as the menu.
  static void install(QMenu& menu);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit MenuKeyEquivalents(QMenu& menu);

  QMenu* menu_;
};

}  // namespace trovane
