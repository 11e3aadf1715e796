// The real program places its shelf panel near the pointer on whichever monitor holds it, on
// every desktop and out of the task bar, and reopens it at the frame the user left it at.

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace trovane::e2e {
namespace {

using namespace std::chrono_literals;

// Runs a command on the scenario's display and waits for it to finish; its exit status.
int runOnDisplay(const ScenarioFolder& folder, const std::string& display, std::vector<std::string> arguments) {
  ChildProcess command({.arguments = std::move(arguments),
                        .environment = {{"DISPLAY", display}},
                        .standardError = folder / "command.err"});
  const auto status = command.waitForExit(programDeadline);
  return status && status->exited ? status->code : -1;
}

// The shelf window as laid out now, once it is viewable and has kept its frame for half a
// second: the summon's motion eases out, so its last point takes a while.
std::optional<ClientWindow> settledShelf(const WindowTree& windows) { return windows.waitForSettledClass("Trovane"); }

std::string property(const ScenarioFolder& folder, const std::string& display, const ClientWindow& window,
                     const std::string& name) {
  ChildProcess xprop({.arguments = {"xprop", "-id", std::to_string(window.id), name},
                      .environment = {{"DISPLAY", display}},
                      .standardOutput = folder / ("xprop-" + name + ".out")});
  xprop.waitForExit(programDeadline);
  return xprop.standardOutput();
}

TEST(ShelfWindowPlacementTest, TheShelfRisesBelowThePointerOnEveryDesktopWithoutATaskBarEntry) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  folder.write("root/source/a.txt", "a");
  XTestInput(x.display()).moveTo(300, 200);
  TrovaneProgram trovane(folder, {.display = x.display()});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  const WindowTree windows(x.display());
  const auto shelf = settledShelf(windows);
  ASSERT_TRUE(shelf) << "no viewable shelf window";
  // Centred on the pointer, its top 20 points below it, at its default size.
  EXPECT_EQ(shelf->x, 50);
  EXPECT_EQ(shelf->y, 220);
  EXPECT_EQ(shelf->width, 500);
  EXPECT_EQ(shelf->height, 620);
  EXPECT_EQ(shelf->instanceName, "trovane");

  EXPECT_NE(property(folder, x.display(), *shelf, "_NET_WM_DESKTOP").find("4294967295"), std::string::npos);
  const std::string states = property(folder, x.display(), *shelf, "_NET_WM_STATE");
  EXPECT_NE(states.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << states;
  EXPECT_NE(states.find("_NET_WM_STATE_SKIP_PAGER"), std::string::npos) << states;
  EXPECT_NE(states.find("_NET_WM_STATE_ABOVE"), std::string::npos) << states;
}

TEST(ShelfWindowPlacementTest, OnASecondMonitorTheShelfStaysOnThatMonitor) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .width = 2440, .height = 900});
  // Two monitors on the one screen; the primary one is the right one, not at the origin.
  ASSERT_EQ(runOnDisplay(folder, x.display(), {"xrandr", "--setmonitor", "left", "1040/275x900/238+0+0", "none"}), 0);
  ASSERT_EQ(runOnDisplay(folder, x.display(), {"xrandr", "--setmonitor", "*right", "1400/370x800/212+1040+100", "none"}), 0);
  XTestInput(x.display()).moveTo(2300, 800);
  TrovaneProgram trovane(folder, {.display = x.display()});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  const WindowTree windows(x.display());
  auto shelf = settledShelf(windows);
  ASSERT_TRUE(shelf) << "no viewable shelf window";
  // No room below or right of the pointer: above it, 12 points inside the right monitor.
  EXPECT_EQ(shelf->x, 1040 + 1400 - 12 - 500);
  EXPECT_EQ(shelf->y, 800 - 20 - 620);
  EXPECT_EQ(shelf->width, 500);
  EXPECT_EQ(shelf->height, 620);
  trovane.process().stop(programDeadline);

  // Near the left monitor's left edge, the shelf stays on the left monitor.
  XTestInput(x.display()).moveTo(100, 100);
  TrovaneProgram again(folder, {.display = x.display(), .name = "again"});
  ASSERT_TRUE(again.waitForReady()) << again.process().standardError();
  shelf = settledShelf(windows);
  ASSERT_TRUE(shelf);
  EXPECT_EQ(shelf->x, 12);
  EXPECT_EQ(shelf->y, 120);
}

TEST(ShelfWindowPlacementTest, TheRememberedFrameIsWhereTheShelfReopens) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  // A frame the user left: 600 by 700 points with its bottom-left corner 80 points above the
  // bottom of the 900-point screen, kept in the QA run's settings file.
  folder.write("root/onboarding-preferences.plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\"><dict><key>shelfWindowLayoutV1</key>"
               "<string>{\"version\":1,\"x\":100,\"y\":80,\"width\":600,\"height\":700}</string>"
               "</dict></plist>\n");
  XTestInput(x.display()).moveTo(1200, 700);
  TrovaneProgram trovane(folder, {.display = x.display(), .extraArguments = {"--trovane-qa-persist-onboarding"}});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  const auto shelf = settledShelf(WindowTree(x.display()));
  ASSERT_TRUE(shelf) << "no viewable shelf window";
  EXPECT_EQ(shelf->x, 100);
  EXPECT_EQ(shelf->y, 900 - 80 - 700);
  EXPECT_EQ(shelf->width, 600);
  EXPECT_EQ(shelf->height, 700);
}


TEST(ShelfWindowPlacementTest, AFrameMovedAndResizedByHandIsWhereTheShelfReopens) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  XTestInput input(x.display());
  input.moveTo(300, 200);
  const std::vector<std::string> persist{"--trovane-qa-persist-onboarding"};
  {
    TrovaneProgram trovane(folder, {.display = x.display(), .extraArguments = persist});
    ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
    const WindowTree windows(x.display());
    std::optional<ClientWindow> shelf;
    // Risen into place: the summon motion is over once the panel has faded in fully.
    ASSERT_TRUE(waitUntil(programDeadline, [&] {
      shelf = windows.findByClass("Trovane");
      return shelf && shelf->viewable && shelf->x == 50 && shelf->y == 220 &&
             property(folder, x.display(), *shelf, "_NET_WM_WINDOW_OPACITY").find("= 4294967295") != std::string::npos;
    }));

    // Moved by its background...
    input.moveTo(shelf->centerX(), shelf->centerY());
    input.press(1);
    input.glideBy(100, -100, 10);
    input.release(1);
    ASSERT_TRUE(waitUntil(programDeadline, [&] {
      shelf = windows.findByClass("Trovane");
      return shelf && shelf->x == 150 && shelf->y == 120;
    })) << "at " << shelf->x << "," << shelf->y;

    // ...and resized by its bottom-right corner (inside the rounding): the top-left corner stays.
    input.moveTo(shelf->x + shelf->width - 10, shelf->y + shelf->height - 10);
    input.press(1);
    input.glideBy(80, 40, 10);
    input.release(1);
    ASSERT_TRUE(waitUntil(programDeadline, [&] {
      shelf = windows.findByClass("Trovane");
      return shelf && shelf->width == 580 && shelf->height == 660;
    })) << "size " << shelf->width << "x" << shelf->height;
    EXPECT_EQ(shelf->x, 150);
    EXPECT_EQ(shelf->y, 120);

    trovane.process().signal(SIGTERM);
    ASSERT_TRUE(trovane.process().waitForExit(programDeadline));
  }

  // Started again with the pointer elsewhere: the shelf comes back where it was left.
  input.moveTo(1200, 700);
  TrovaneProgram again(folder, {.display = x.display(), .extraArguments = persist, .name = "again"});
  ASSERT_TRUE(again.waitForReady()) << again.process().standardError();
  const auto shelf = settledShelf(WindowTree(x.display()));
  ASSERT_TRUE(shelf) << "no viewable shelf window";
  EXPECT_EQ(shelf->x, 150);
  EXPECT_EQ(shelf->y, 120);
  EXPECT_EQ(shelf->width, 580);
  EXPECT_EQ(shelf->height, 660);
}

}  // namespace
}  // namespace trovane::e2e
