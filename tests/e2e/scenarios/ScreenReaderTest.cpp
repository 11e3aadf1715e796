// The program as a screen reader meets it on the accessibility bus: every element of the shelf
// has a role and every button a name, the rows' buttons say whose they are, the operation
// segments say which one is chosen, an announcement's text arrives, and the status menu undoes
// a removal made on the shelf.

#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/StatusMenuDriver.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <set>

namespace trovane::e2e {
namespace {

const auto shownEntry = [](const AccessibleNode& node) {
  return node.showing && node.role == "panel" && !node.name.empty();
};

const auto named = [](const std::string& role, const std::string& name) {
  return [role, name](const AccessibleNode& node) { return node.showing && node.role == role && node.name == name; };
};

class ScreenReaderTest : public ::testing::Test {
 protected:
  void start(std::vector<std::string> extraArguments = {}) {
    folder_.write("root/source/quarterly.txt", "numbers");
    folder_.write("root/source/notes.md", "# notes");
    folder_.write("root/clips/1.txt", "the first copied line");
    auto environment = accessibility_.environment();
    environment["LANGUAGE"] = "ko";
    trovane_ = std::make_unique<TrovaneProgram>(
        folder_, TrovaneProgram::Options{.display = x_.display(), .extraArguments = std::move(extraArguments),
                                         .environment = environment});
    ASSERT_TRUE(trovane_->waitForReady()) << trovane_->process().standardError();
  }

  // The program's tree once both fixture entries are on the shown shelf.
  std::optional<AccessibleNode> shelfWithEntries(std::size_t count) {
    return tree_.waitFor("Trovane", programDeadline, [count](const AccessibleNode& application) {
      return application.findAll(shownEntry).size() == count;
    });
  }

  ScenarioFolder folder_;
  XvfbSession x_{{.folder = folder_.path(), .tray = true}};
  AccessibilitySession accessibility_{folder_.path(), x_.display()};
  AccessibilityTree tree_{accessibility_};
  std::unique_ptr<TrovaneProgram> trovane_;
};

TEST_F(ScreenReaderTest, EveryElementHasARoleEveryButtonANameAndTheChosenSegmentIsChecked) {
  start();
  const auto application = shelfWithEntries(2);
  ASSERT_TRUE(application && application->findAll(shownEntry).size() == 2)
      << (application ? application->describe() : trovane_->process().standardError());

  EXPECT_TRUE(application->findAll([](const AccessibleNode& node) { return node.role == "invalid role"; }).empty())
      << application->describe();
  const auto buttons =
      application->findAll([](const AccessibleNode& node) { return node.showing && node.role == "push button"; });
  ASSERT_FALSE(buttons.empty());
  for (const AccessibleNode* button : buttons) EXPECT_FALSE(button->name.empty()) << application->describe();

  // One pin and one remove button per entry, each telling its entry.
  for (const std::string label : {"고정", "선반에서 제거"}) {
    const auto rowButtons = application->findAll(named("push button", label));
    ASSERT_EQ(rowButtons.size(), 2u) << label << "\n" << application->describe();
    const std::set<std::string> entries{rowButtons[0]->description, rowButtons[1]->description};
    EXPECT_EQ(entries, (std::set<std::string>{"quarterly.txt", "notes.md"})) << label;
  }

  // The operation control: three segments, the default operation's alone checked.
  std::size_t checked = 0;
  for (const std::string segment : {"자동", "이동", "복사"}) {
    const auto found = application->find(named("push button", segment));
    ASSERT_TRUE(found) << segment << "\n" << application->describe();
    if (found->checked) ++checked;
  }
  EXPECT_EQ(checked, 1u);
  EXPECT_TRUE(application->find(named("push button", "자동"))->checked);
}

TEST_F(ScreenReaderTest, AnAnnouncementsTextIsReadFromTheBus) {
  start();
  // A screen reader's user presses the clipboard chip ("복사: …", or with its recency) once the
  // shelf has settled: the copy is said aloud.
  const auto chip = [](const AccessibleNode& node) {
    return node.showing && node.role == "push button" && node.name.starts_with("복사") &&
           node.name.find(": ") != std::string::npos;
  };
  const auto shown = tree_.waitFor("Trovane", programDeadline, [&](const AccessibleNode& node) {
    return node.findAll(shownEntry).size() == 2 && node.find(chip).has_value();
  });
  ASSERT_TRUE(shown) << trovane_->process().standardError();
  ASSERT_TRUE(tree_.press(*shown->find(chip))) << shown->describe();
  const std::string said = "클립보드에 복사했습니다.";
  const auto application = tree_.waitFor("Trovane", programDeadline, [&](const AccessibleNode& node) {
    return node.find(named("notification", said)).has_value();
  });
  ASSERT_TRUE(application) << trovane_->process().standardError();
  EXPECT_TRUE(application->find(named("notification", said))) << application->describe();
}

TEST_F(ScreenReaderTest, TheStatusMenuUndoesARemovalMadeOnTheShelf) {
  start();
  ASSERT_TRUE(tree_.listenForFocus("Trovane"));
  const auto application = shelfWithEntries(2);
  ASSERT_TRUE(application && application->findAll(shownEntry).size() == 2)
      << (application ? application->describe() : trovane_->process().standardError());
  const auto remove = application->find([](const AccessibleNode& node) {
    return node.showing && node.role == "push button" && node.name == "선반에서 제거" &&
           node.description == "notes.md";
  });
  ASSERT_TRUE(remove) << application->describe();
  XTestInput input(x_.display());
  input.moveTo(remove->centerX(), remove->centerY());
  input.press(1);
  input.release(1);
  const auto removed = shelfWithEntries(1);
  ASSERT_TRUE(removed && removed->findAll(shownEntry).size() == 1) << (removed ? removed->describe() : "");

  StatusMenuDriver menu(x_.display(), tree_);
  ASSERT_TRUE(menu.open()) << trovane_->process().standardError();
  ASSERT_TRUE(menu.moveTo("Down", "마지막 제거 되돌리기"));
  menu.type({"Return"});
  const auto restored = shelfWithEntries(2);
  ASSERT_TRUE(restored) << trovane_->process().standardError();
  EXPECT_TRUE(restored->find([](const AccessibleNode& node) {
    return shownEntry(node) && node.name.starts_with("notes.md");
  })) << restored->describe();
}

}  // namespace
}  // namespace trovane::e2e
