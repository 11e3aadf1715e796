/*
 * Catches key presses on an open menu, searches the tree from the root menu for an enabled item
 * with that shortcut, closes the open menus and triggers the item. One filter object, a child of
 * the root menu, serves the root and the submenus present at install; submenus added later are
 * searched but not watched.
 */
#include "app/shell/qt/MenuKeyEquivalents.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

namespace trovane {

namespace {

// The enabled item of `menu` or its submenus whose key equivalent is `pressed`.
QAction* itemFor(const QMenu& menu, const QKeySequence& pressed) {
  for (QAction* action : menu.actions()) {
    if (!action->isEnabled() || !action->isVisible()) continue;
    if (QMenu* submenu = action->menu()) {
      if (QAction* found = itemFor(*submenu, pressed)) return found;
    } else if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
      return action;
    }
  }
  return nullptr;
}

}  // namespace

MenuKeyEquivalents::MenuKeyEquivalents(QMenu& menu) : QObject(&menu), menu_(&menu) {}

void MenuKeyEquivalents::install(QMenu& menu) {
  auto* filter = new MenuKeyEquivalents(menu);
  menu.installEventFilter(filter);
  for (QMenu* submenu : menu.findChildren<QMenu*>()) submenu->installEventFilter(filter);
}

bool MenuKeyEquivalents::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Plain and Shift-only keys stay with the menu for its own navigation and mnemonics.
  if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::ShiftModifier) return false;
  // Hiding the menus may run code that deletes the action; the pointer then turns null and the
  // trigger is skipped.
  const QPointer<QAction> chosen = itemFor(*menu_, QKeySequence(key->keyCombination()));
  if (!chosen) return false;
  // Closed first, submenus before their menu, as a click on the item does.
  for (QObject* open = watched; open != nullptr; open = open->parent()) {
    if (auto* menu = qobject_cast<QMenu*>(open)) menu->hide();
    if (open == menu_) break;
  }
  if (chosen) chosen->trigger();
  return true;
}

}  // namespace trovane
