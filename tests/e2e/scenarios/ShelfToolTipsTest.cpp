// The shelf's tooltips while another program has the focus, as always with the shelf (it never
// takes the focus): resting the pointer on a tile shows the item's full name, on a clipboard chip
// the clip's whole text, each in a tooltip window of the program's own. Read as a screen reader
// reads the program's windows.

#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XDisplayConnection.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace trovane::e2e {
namespace {

const std::string longName = "Quarterly figures for the northern and southern regions, final draft.txt";

// 200 characters on one line: the chip shows the first 90.
std::string longClip() {
  std::string text;
  for (int i = 0; text.size() < 200; ++i) text += "clip" + std::to_string(i) + " ";
  text.resize(200);
  text.back() = '.';
  return text;
}

TEST(ShelfToolTipsTest, ATileAndAChipShowTheirTooltipsWhileAnotherProgramHasTheFocus) {
  const ScenarioFolder folder;
  folder.write("root/source/" + longName, "numbers");
  const std::string clip = longClip();
  folder.write("root/clips/1.txt", clip);
  const XvfbSession x({.folder = folder.path()});
  const AccessibilitySession accessibility(folder.path(), x.display());
  AccessibilityTree tree(accessibility);
  auto environment = accessibility.environment();
  environment["LANGUAGE"] = "en";
  TrovaneProgram trovane(folder, {.display = x.display(), .environment = environment});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();

  // Another program, clicked: it has the keyboard, and the shelf is not the active window.
  ChildProcess other({{BuiltPrograms::helper("drop-target").string(), "--record", (folder / "drop.json").string(),
                       "--geometry", "40,500,300,200"},
                      {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}},
                      folder / "other.out",
                      folder / "other.err"});
  ASSERT_TRUE(other.waitForOutput("ready", programDeadline)) << other.standardError();
  const WindowTree windows(x.display());
  const auto otherWindow = windows.waitForViewableTitle("trovane-test-drop-target");
  ASSERT_TRUE(otherWindow);
  XTestInput input(x.display());
  input.moveTo(otherWindow->centerX(), otherWindow->centerY());
  input.press(1);
  input.release(1);
  const XDisplayConnection display(x.display());
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return display.hasKeyboardFocus(otherWindow->id); }))
      << "the other program never took the keyboard";

  const auto tile = [](const AccessibleNode& node) { return node.showing && node.role == "panel" && !node.name.empty(); };
  const auto chip = [](const AccessibleNode& node) {
    return node.showing && node.role == "push button" && node.name.starts_with("Copy") &&
           node.name.find(": ") != std::string::npos;
  };
  const auto shelf = tree.waitFor("Trovane", programDeadline, [&](const AccessibleNode& application) {
    return application.find(tile).has_value() && application.find(chip).has_value();
  });
  ASSERT_TRUE(shelf) << trovane.process().standardError();
  ASSERT_TRUE(windows.waitForSettledClass("Trovane"));

  // The pointer comes to rest on the element in small steps, as a hand moves it.
  const auto restOn = [&](const AccessibleNode& element) {
    const auto pointer = [&] {
      const auto reply = xcb_query_pointer_reply(display.connection(), xcb_query_pointer(display.connection(), display.root()),
                                                 nullptr);
      const std::pair<int, int> at{reply ? reply->root_x : 0, reply ? reply->root_y : 0};
      std::free(reply);
      return at;
    };
    const auto [fromX, fromY] = pointer();
    input.glideBy(element.centerX() - fromX, element.centerY() - fromY, 10);
  };
  const auto tooltipSaying = [&](const std::string& text) {
    return tree.waitFor("Trovane", programDeadline, [&](const AccessibleNode& application) {
      return application
          .find([&](const AccessibleNode& node) { return node.showing && node.role == "tool tip" && node.name == text; })
          .has_value();
    });
  };

  restOn(*shelf->find(tile));
  EXPECT_TRUE(tooltipSaying(longName)) << "no tooltip with the item's name\n" << trovane.process().standardError();
  restOn(*shelf->find(chip));
  EXPECT_TRUE(tooltipSaying(clip)) << "no tooltip with the clip's whole text\n" << trovane.process().standardError();
  EXPECT_TRUE(display.hasKeyboardFocus(otherWindow->id)) << "the shelf took the focus";
}

}  // namespace
}  // namespace trovane::e2e
