/*
 * Builds a QMenu tree from row descriptions. Both entry points go through fillRows, which empties
 * the menu, sets its colours and has addRow append the rows one by one, recursing for submenus.
 * They differ in key equivalents: a menu made here shows and installs them, a filled one gets
 * none. The dispatch function and the command are copied into each action's closure, so the rows
 * may be gone by the time an item is chosen.
 */
#include "app/shell/qt/StatusMenu.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfColor.h"
#include "app/items/ShelfThemePalette.h"
#include "app/shell/qt/ClosureMenuItem.h"
#include "app/shell/qt/MenuKeyEquivalents.h"

#include <QMenu>
#include <QPalette>
#include <QPainter>
#include <QPixmap>

namespace trovane {

namespace {

// The round mark of a history row: 10 by 10 points, an oval inset by 1 point.
QIcon swatchIcon(StatusMenuRow::Swatch swatch) {
  const QColor systemOrange(255, 149, 0);
  const QColor color = swatch == StatusMenuRow::Swatch::failure ? systemOrange : ShelfPalette::moveAccent().resolved();
  // 20 pixels at ratio 2 make 10 points, so the oval from point 1 to 9 covers pixels 2 to 18.
  QPixmap pixmap(20, 20);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(QRectF(1, 1, 8, 8));
  return QIcon(pixmap);
}

// A menu in the program's appearance. Popups take no colours from their parent, so every
// submenu gets them too. Light is the toolkit's own menu.
void applyAppearance(QMenu& menu) {
  if (DesktopPreferencesCenter::appearance() != DesktopAppearance::dark) {
    // A default palette drops the colours of an earlier dark fill, which a kept menu would
    // otherwise carry into light.
    menu.setPalette(QPalette());
    return;
  }
  const QColor background = SystemColor::windowBackground().resolved(DesktopAppearance::dark);
  const QColor text = SystemColor::label().resolved(DesktopAppearance::dark);
  const QColor dimmed = SystemColor::tertiaryLabel().resolved(DesktopAppearance::dark);
  QPalette palette = menu.palette();
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // The groups differ only in their text colours; background, highlight and bevel shades are the
    // same in all three.
    const bool disabled = group == QPalette::Disabled;
    palette.setColor(group, QPalette::Window, background);
    palette.setColor(group, QPalette::Base, background);
    palette.setColor(group, QPalette::Button, background);
    palette.setColor(group, QPalette::WindowText, disabled ? dimmed : text);
    palette.setColor(group, QPalette::Text, disabled ? dimmed : text);
    palette.setColor(group, QPalette::ButtonText, disabled ? dimmed : text);
    palette.setColor(group, QPalette::Highlight, SystemColor::controlAccent().resolved(DesktopAppearance::dark));
    palette.setColor(group, QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(group, QPalette::Light, background.lighter(130));
    palette.setColor(group, QPalette::Midlight, background.lighter(115));
    palette.setColor(group, QPalette::Mid, background.darker(130));
    palette.setColor(group, QPalette::Dark, background.darker(160));
    palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
  }
  menu.setPalette(palette);
}

// The title "Cut & Paste" with badge "3" becomes "Cut && Paste", a tab and "3"; QMenu draws what
// follows the tab in its shortcut column.
QString titleWithBadge(const StatusMenuRow& row) {
  QString text = QString::fromStdString(row.title);
  // "&" would be read as a mnemonic marker.
  text.replace(QLatin1Char('&'), QStringLiteral("&&"));
  if (row.badge) text += QLatin1Char('\t') + QString::fromStdString(*row.badge);
  return text;
}

// Key equivalents are shown only where they work: in a menu of ours (MenuKeyEquivalents), never
// in one a tray host draws from the kept menu.
enum class KeyEquivalents { shown, leftOut };

// Separators and headers are finished inside the switch. For the other kinds the contents decide:
// a submenu wins over a command, and a row with neither becomes an item that dispatches nothing.
void addRow(QMenu& menu, const StatusMenuRow& row, const StatusMenu::Dispatch& dispatch, KeyEquivalents keys) {
  switch (row.kind) {
    case StatusMenuRow::Kind::separator:
      menu.addSeparator();
      return;
    case StatusMenuRow::Kind::header: {
      QAction* header = menu.addAction(QString::fromStdString(row.title));
      QFont font = header->font();
      font.setBold(true);
      header->setFont(font);
      header->setEnabled(false);
      return;
    }
    case StatusMenuRow::Kind::plain:
    case StatusMenuRow::Kind::action:
      break;
  }
  QAction* action = nullptr;
  if (!row.submenu.empty()) {
    QMenu* submenu = menu.addMenu(titleWithBadge(row));
    applyAppearance(*submenu);
    for (const StatusMenuRow& child : row.submenu) addRow(*submenu, child, dispatch, keys);
    // The submenu's entry in its parent, so the state, tool tip and icon set below apply to it as
    // to a simple item.
    action = submenu->menuAction();
  } else if (row.kind == StatusMenuRow::Kind::action && row.command) {
    // Copied because the closure runs long after `row` may have been destroyed.
    const StatusMenuCommand command = *row.command;
    const std::string key = keys == KeyEquivalents::shown ? row.keyEquivalent.value_or("") : std::string();
    action = new ClosureMenuItem(titleWithBadge(row), QString::fromStdString(key),
                                 [dispatch, command] { dispatch(command); }, &menu);
    menu.addAction(action);
  } else {
    action = menu.addAction(titleWithBadge(row));
  }
  action->setEnabled(row.isEnabled);
  // An unchecked row stays non-checkable, so no style draws an empty check box for it.
  if (row.isChecked) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  if (row.toolTip) action->setToolTip(QString::fromStdString(*row.toolTip));
  if (row.swatch) action->setIcon(swatchIcon(*row.swatch));
}

void fillRows(QMenu& menu, const std::vector<StatusMenuRow>& rows, const StatusMenu::Dispatch& dispatch,
              KeyEquivalents keys) {
  menu.clear();
  // Submenus of an earlier fill are children of the menu, which clear() does not delete.
  for (QMenu* old : menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
  // QMenu shows no action tool tips by default.
  menu.setToolTipsVisible(true);
  applyAppearance(menu);
  for (const StatusMenuRow& row : rows) addRow(menu, row, dispatch, keys);
}

}  // namespace

// The caller owns the menu and must keep it alive while it is open.
std::unique_ptr<QMenu> StatusMenu::make(const std::vector<StatusMenuRow>& rows, const Dispatch& dispatch) {
  auto menu = std::make_unique<QMenu>();
  fillRows(*menu, rows, dispatch, KeyEquivalents::shown);
  MenuKeyEquivalents::install(*menu);
  return menu;
}

// Nothing links the menu to `rows` afterwards, so a changed state shows only after another call.
void StatusMenu::fill(QMenu& menu, const std::vector<StatusMenuRow>& rows, const Dispatch& dispatch) {
  fillRows(menu, rows, dispatch, KeyEquivalents::leftOut);
}

}  // namespace trovane
