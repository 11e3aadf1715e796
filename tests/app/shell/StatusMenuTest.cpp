#include "app/items/DesktopPreferencesCenter.h"
#include "app/shell/qt/StatusMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <vector>

namespace trovane {
namespace {

std::vector<StatusMenuRow> rowsWithASubmenu() {
  StatusMenuRow theme = StatusMenuRow::plainRow("Theme", true);
  theme.submenu = {StatusMenuRow::actionRow("Warm", StatusMenuCommand::SelectTheme{ShelfTheme::warmShelf})};
  StatusMenuRow quit = StatusMenuRow::actionRow("Quit", StatusMenuCommand::Action::quit);
  quit.keyEquivalent = "q";
  return {StatusMenuRow::plainRow("Monitor", false), StatusMenuRow::separatorRow(), std::move(theme),
          std::move(quit)};
}

const QAction* quitItem(const QMenu& menu) { return menu.actions().back(); }

// The menus of a status menu: the menu itself and each submenu.
std::vector<const QMenu*> menusOf(const QMenu& menu) {
  std::vector<const QMenu*> menus{&menu};
  for (const QAction* action : menu.actions()) {
    if (action->menu()) menus.push_back(action->menu());
  }
  return menus;
}

TEST(StatusMenuLook, ADarkAppearanceDrawsTheMenuAndItsSubmenusDarkAndLightGivesThemBack) {
  const auto dispatch = [](const StatusMenuCommand&) {};
  DesktopPreferencesCenter::instance().setCurrent({.appearance = DesktopAppearance::dark});
  const auto menu = StatusMenu::make(rowsWithASubmenu(), dispatch);
  ASSERT_EQ(menusOf(*menu).size(), 2u);
  for (const QMenu* shown : menusOf(*menu)) {
    const QPalette colours = shown->palette();
    EXPECT_LT(colours.color(QPalette::Window).lightness(), 80);
    EXPECT_GT(colours.color(QPalette::WindowText).lightness(), 180);
    EXPECT_GT(colours.color(QPalette::Text).lightness(), 180);
    EXPECT_LT(colours.color(QPalette::Disabled, QPalette::Text).alpha(), colours.color(QPalette::Text).alpha())
        << "disabled rows stay dimmed";
  }

  // The tray keeps one menu and refills it: back in light, it is the toolkit's again.
  DesktopPreferencesCenter::instance().setCurrent({.appearance = DesktopAppearance::light});
  StatusMenu::fill(*menu, rowsWithASubmenu(), dispatch);
  QApplication::processEvents();
  for (const QMenu* shown : menusOf(*menu)) {
    const QPalette toolkit = QApplication::palette(shown);
    EXPECT_EQ(shown->palette().color(QPalette::Window), toolkit.color(QPalette::Window));
    EXPECT_EQ(shown->palette().color(QPalette::WindowText), toolkit.color(QPalette::WindowText));
  }
  DesktopPreferencesCenter::instance().setCurrent({});
}

// The quit item's Ctrl+Q works where it is shown: in the open menu, and in an open submenu of it;
// a menu the tray host draws from the kept menu shows none, as nothing of ours hears the key there.
TEST(StatusMenuKeys, TheShownQuitKeyQuitsFromTheOpenMenuAndItsSubmenusAndTheKeptMenuShowsNone) {
  std::vector<StatusMenuCommand> sent;
  const auto dispatch = [&](const StatusMenuCommand& command) { sent.push_back(command); };
  const StatusMenuCommand quit = StatusMenuCommand::Action::quit;

  auto menu = StatusMenu::make(rowsWithASubmenu(), dispatch);
  EXPECT_EQ(quitItem(*menu)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  menu->popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
  // Keys without Control stay the menu's own (moving, mnemonics), and another chord does nothing.
  QTest::keyClick(menu.get(), Qt::Key_Q);
  QTest::keyClick(menu.get(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(menu->isVisible());
  QTest::keyClick(menu.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(sent, std::vector<StatusMenuCommand>{quit});
  EXPECT_FALSE(menu->isVisible()) << "the menu closes as a click on the item closes it";

  menu = StatusMenu::make(rowsWithASubmenu(), dispatch);
  menu->popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
  QMenu* submenu = menu->actions()[2]->menu();
  ASSERT_NE(submenu, nullptr);
  submenu->popup(QPoint(40, 40));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(submenu));
  QTest::keyClick(submenu, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(sent, (std::vector<StatusMenuCommand>{quit, quit}));
  EXPECT_FALSE(submenu->isVisible());
  EXPECT_FALSE(menu->isVisible());

  // A disabled quit item is not chosen by its key either.
  auto rows = rowsWithASubmenu();
  rows.back().isEnabled = false;
  menu = StatusMenu::make(rows, dispatch);
  menu->popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
  QTest::keyClick(menu.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(sent.size(), 2u);
  menu->hide();

  QMenu kept;
  StatusMenu::fill(kept, rowsWithASubmenu(), dispatch);
  EXPECT_TRUE(quitItem(kept)->shortcut().isEmpty());
  EXPECT_EQ(quitItem(kept)->text(), QStringLiteral("Quit"));
}

}  // namespace
}  // namespace trovane
