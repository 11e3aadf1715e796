#include "app/items/DesktopPreferencesCenter.h"
#include "app/shell/qt/StatusMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace trovane {
namespace {

std::vector<StatusMenuRow> rowsWithASubmenu() {
  StatusMenuRow theme = StatusMenuRow::plainRow("Theme", true);
  theme.submenu = {StatusMenuRow::actionRow("Warm", StatusMenuCommand::SelectTheme{ShelfTheme::warmShelf})};
  return {StatusMenuRow::plainRow("Monitor", false), StatusMenuRow::separatorRow(), std::move(theme),
          StatusMenuRow::actionRow("Quit", StatusMenuCommand::Action::quit)};
}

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

}  // namespace
}  // namespace trovane
