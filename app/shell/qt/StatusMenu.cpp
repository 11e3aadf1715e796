#include "app/shell/qt/StatusMenu.h"

#include "app/items/ShelfThemePalette.h"
#include "app/shell/qt/ClosureMenuItem.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace trovane {

namespace {

// The round mark of a history row: 10 by 10 points, an oval inset by 1 point.
QIcon swatchIcon(StatusMenuRow::Swatch swatch) {
  const QColor systemOrange(255, 149, 0);
  const QColor color = swatch == StatusMenuRow::Swatch::failure ? systemOrange : ShelfPalette::moveAccent().resolved();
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

QString titleWithBadge(const StatusMenuRow& row) {
  QString text = QString::fromStdString(row.title);
  // "&" would be read as a mnemonic marker.
  text.replace(QLatin1Char('&'), QStringLiteral("&&"));
  if (row.badge) text += QLatin1Char('\t') + QString::fromStdString(*row.badge);
  return text;
}

void addRow(QMenu& menu, const StatusMenuRow& row, const StatusMenu::Dispatch& dispatch) {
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
    for (const StatusMenuRow& child : row.submenu) addRow(*submenu, child, dispatch);
    action = submenu->menuAction();
  } else if (row.kind == StatusMenuRow::Kind::action && row.command) {
    const StatusMenuCommand command = *row.command;
    action = new ClosureMenuItem(titleWithBadge(row), QString::fromStdString(row.keyEquivalent.value_or("")),
                                 [dispatch, command] { dispatch(command); }, &menu);
    menu.addAction(action);
  } else {
    action = menu.addAction(titleWithBadge(row));
  }
  action->setEnabled(row.isEnabled);
  if (row.isChecked) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  if (row.toolTip) action->setToolTip(QString::fromStdString(*row.toolTip));
  if (row.swatch) action->setIcon(swatchIcon(*row.swatch));
}

}  // namespace

std::unique_ptr<QMenu> StatusMenu::make(const std::vector<StatusMenuRow>& rows, const Dispatch& dispatch) {
  auto menu = std::make_unique<QMenu>();
  fill(*menu, rows, dispatch);
  return menu;
}

void StatusMenu::fill(QMenu& menu, const std::vector<StatusMenuRow>& rows, const Dispatch& dispatch) {
  menu.clear();
  // Submenus of an earlier fill are children of the menu, which clear() does not delete.
  for (QMenu* old : menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
  menu.setToolTipsVisible(true);
  for (const StatusMenuRow& row : rows) addRow(menu, row, dispatch);
}

}  // namespace trovane
