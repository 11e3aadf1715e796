// The status menu, read as a screen reader reads it, holds exactly the rows that the builder
// makes of the run's state: a QA run with two fixture files, a hot key it does not register,
// input access the session grants and a login item it may not change.

#include "app/shell/StatusMenuBuilder.h"
#include "core/model/AppLocalization.h"
#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/StatusMenuDriver.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <regex>


namespace trovane::e2e {
namespace {

// The release version the built program carries in its information dictionary.
std::optional<std::string> builtReleaseVersion() {
  const std::string plist = fileContent(BuiltPrograms::trovane().parent_path().parent_path() / "share/trovane/Info.plist");
  std::smatch match;
  if (!std::regex_search(plist, match, std::regex("<key>CFBundleShortVersionString</key>\\s*<string>([^<]*)</string>"))) {
    return std::nullopt;
  }
  return match[1].str();
}

// A menu row as a screen reader reads it.
struct ReadRow {
  std::string role;
  std::string name;
  bool enabled = false;
  bool checked = false;
  bool operator==(const ReadRow&) const = default;
};

void PrintTo(const ReadRow& row, std::ostream* out) {
  *out << row.role << " \"" << row.name << "\"" << (row.enabled ? "" : " disabled") << (row.checked ? " checked" : "");
}

// The rows the builder makes for `state`, as the menu shows them: a badge after a tab.
std::vector<ReadRow> expectedRows(const StatusMenuState& state) {
  std::vector<ReadRow> rows;
  for (const StatusMenuRow& row : StatusMenuBuilder::build(state)) {
    if (row.kind == StatusMenuRow::Kind::separator) {
      rows.push_back({"separator", "", false, false});
      continue;
    }
    std::string name = row.title;
    if (row.badge) name += "\t" + *row.badge;
    rows.push_back({"menu item", name, row.isEnabled, row.isChecked});
  }
  return rows;
}

class StatusMenuRowsTest : public ::testing::Test {
 protected:
  ScenarioFolder folder_;
  XvfbSession x_{{.folder = folder_.path(), .tray = true}};
  AccessibilitySession accessibility_{folder_.path(), x_.display()};
};

TEST_F(StatusMenuRowsTest, TheRowsAreThoseOfTheRunsState) {
  folder_.write("root/source/quarterly.txt", "numbers");
  folder_.write("root/source/notes.md", "# notes");
  auto environment = accessibility_.environment();
  environment["LANGUAGE"] = "ko";
  TrovaneProgram trovane(folder_, {.display = x_.display(), .openShelf = false, .environment = environment});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  AccessibilityTree tree(accessibility_);
  ASSERT_TRUE(tree.waitFor("Trovane", programDeadline, [](const AccessibleNode&) { return true; }))
      << "the program published no accessible tree; " << trovane.process().standardError();
  ASSERT_TRUE(tree.listenForFocus("Trovane"));

  StatusMenuDriver menu(x_.display(), tree);
  const auto row = menu.open();
  ASSERT_TRUE(row) << trovane.process().standardError();
  const auto shownMenu = tree.parentTree(*row);
  ASSERT_TRUE(shownMenu);

  StatusMenuState state;
  state.monitorStatusText = "감지: QA 격리 중";
  state.itemCount = 2;
  state.clearableItemCount = 2;
  // A first run stores the migrated key, which a QA run never registers.
  state.summonHotKey = ShelfSummonHotKey::migrated(std::nullopt, std::nullopt, false);
  state.hotkeyRegistered = false;
  // The scenario's X server offers XInput 2.1: the menu shows the access as granted.
  state.inputMonitoringGranted = true;
  state.isLaunchAtLoginMutable = false;
  state.releaseVersion = builtReleaseVersion();
  ASSERT_TRUE(state.releaseVersion);
  std::vector<ReadRow> expected;
  {
    const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
    expected = expectedRows(state);
  }
  std::vector<ReadRow> shown;
  for (const auto& item : shownMenu->children) {
    const bool separator = item.role == "separator";
    shown.push_back({item.role, separator ? "" : item.name, !separator && item.enabled, item.checked});
  }
  EXPECT_EQ(shown, expected) << shownMenu->describe();
}

// The menu shows Ctrl+Q beside "Quit Trovane": typed while the menu is open, it quits, as the
// item itself does.
TEST_F(StatusMenuRowsTest, TheQuitKeyShownInTheMenuQuitsWhileTheMenuIsOpen) {
  TrovaneProgram trovane(folder_, {.display = x_.display(), .openShelf = false, .environment = accessibility_.environment()});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  AccessibilityTree tree(accessibility_);
  ASSERT_TRUE(tree.listenForFocus("Trovane")) << trovane.process().standardError();

  StatusMenuDriver menu(x_.display(), tree);
  ASSERT_TRUE(menu.open()) << trovane.process().standardError();
  menu.type({"ctrl+q"});
  const auto status = trovane.process().waitForExit(programDeadline);
  ASSERT_TRUE(status) << "still running after Ctrl+Q in its menu";
  EXPECT_EQ(*status, (ExitStatus{true, 0})) << status->description();
}

}  // namespace
}  // namespace trovane::e2e
