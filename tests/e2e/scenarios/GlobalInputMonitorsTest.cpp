// The program's drag monitor and hot-key monitor on a real X server, driven by XTest: a real drag
// shaken sideways is seen through both watchers, the same shake without a drag or during the
// program's own drag-out is not, the hot key fires once per press, and a key another program
// holds makes registration fail without leaving any grab behind.

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/HotKeySummon.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XDisplayConnection.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace trovane::e2e {
namespace {

constexpr const char* failureText = "hot-key failed F6 단축키를 등록하지 못했습니다 — 메뉴의 '선반 열기'로 여십시오.";

// The shown window with this title: Qt programs also keep a hidden 1-pixel window of the same
// title, which may come first in the tree.
std::optional<ClientWindow> waitForShownWindow(const std::string& display, const std::string& title) {
  const WindowTree tree(display);
  std::optional<ClientWindow> shown;
  waitUntil(programDeadline, [&] {
    for (const auto& client : tree.clientWindows()) {
      if (client.title == title && client.viewable && client.width > 10 && client.height > 10) shown = client;
    }
    return shown.has_value();
  });
  return shown;
}

class GlobalInputScenario {
 public:
  explicit GlobalInputScenario(const ScenarioFolder& folder) : folder_(folder), x_({folder.path()}), input_(x_.display()) {}

  std::unique_ptr<ChildProcess> start(const std::string& helper, std::vector<std::string> arguments,
                                      const std::string& name) {
    arguments.insert(arguments.begin(), BuiltPrograms::helper(helper).string());
    return std::make_unique<ChildProcess>(ChildProcess::Launch{arguments,
                                                               {{"DISPLAY", x_.display()}, {"QT_QPA_PLATFORM", "xcb"}},
                                                               folder_ / (name + ".out"),
                                                               folder_ / (name + ".err")});
  }

  std::unique_ptr<ChildProcess> monitor(std::vector<std::string> arguments, const std::string& name = "monitor") {
    auto process = start("global-input-monitor", std::move(arguments), name);
    EXPECT_TRUE(process->waitForOutput("monitor ", programDeadline)) << process->standardError();
    return process;
  }

  // Presses in the middle of a window (or at a root position) and shakes sideways in strokes of
  // about 40 pixels, waiting after each stroke until the monitor has seen where it ended, as a
  // hand gives its movement over time; then releases. A hand shakes a drag that has begun: with
  // `startsADrag` the shake waits until the source has taken the drag data over.
  void pressAndShake(ChildProcess& monitor, int x, int y, bool startsADrag = true) {
    input_.moveTo(x, y);
    input_.press(1);
    input_.glideBy(12, 0, 4);  // past the drag threshold: a drag source starts its drag
    if (startsADrag) {
      const XDisplayConnection display(x_.display());
      ASSERT_TRUE(waitUntil(programDeadline, [&] { return display.selectionIsOwned("XdndSelection"); }))
          << "no drag began";
    }
    int at = x + 12;
    for (int stroke = 0; stroke < 6; ++stroke) {
      const int to = x + 3 * stroke + (stroke % 2 == 0 ? -40 : 0);
      input_.glideBy(to - at, 0, 8);
      at = to;
      ASSERT_TRUE(monitor.waitForOutput("dragged " + std::to_string(at) + " " + std::to_string(y), programDeadline))
          << monitor.standardOutput() << monitor.standardError();
    }
    input_.release(1);
    ASSERT_TRUE(monitor.waitForOutput("up", programDeadline)) << monitor.standardOutput();
  }

  const XvfbSession& x() const { return x_; }
  XTestInput& input() { return input_; }

 private:
  const ScenarioFolder& folder_;
  XvfbSession x_;
  XTestInput input_;
};

// Watcher: the preferred one (XInput raw events) or the fallback (RECORD).
class ShakeScenario : public ::testing::TestWithParam<bool> {
 protected:
  std::vector<std::string> monitorArguments() const {
    std::vector<std::string> arguments{"--report-drags"};
    if (GetParam()) arguments.push_back("--record");
    return arguments;
  }
  std::string expectedStatus() const { return GetParam() ? "monitor 대체 감지 실행 중" : "monitor 감지 실행 중"; }
};

TEST_P(ShakeScenario, AQtDragShakenSidewaysIsSeenThoughItsSourceRefusesToTellItsTypes) {
  const ScenarioFolder folder;
  GlobalInputScenario scenario(folder);
  auto monitor = scenario.monitor(monitorArguments());
  EXPECT_TRUE(monitor->waitForOutput(expectedStatus(), programDeadline)) << monitor->standardOutput();
  auto source = scenario.start("drag-source", {"--geometry", "300,300,300,200", "--text", "shaken"}, "source");
  ASSERT_TRUE(source->waitForOutput("ready", programDeadline)) << source->standardError();
  const auto window = waitForShownWindow(scenario.x().display(), "trovane-test-drag-source");
  ASSERT_TRUE(window);

  scenario.pressAndShake(*monitor, window->centerX(), window->centerY());
  ASSERT_TRUE(monitor->waitForOutput("ended", programDeadline)) << monitor->standardOutput() << monitor->standardError();
  const std::string output = monitor->standardOutput();
  EXPECT_EQ(occurrences(output, "shake "), 1u) << output;
  EXPECT_LT(output.find("changed "), output.find("shake ")) << "the movement is reported before the shake";
  // The shake is reported in shelf coordinates: y counts up from the bottom of the 900-pixel screen.
  EXPECT_NE(output.find(" " + std::to_string(900 - window->centerY()) + " move"), std::string::npos) << output;
  EXPECT_TRUE(source->waitForOutput("finished", programDeadline)) << source->standardOutput();
}

TEST_P(ShakeScenario, ADragFromASourceThatAnswersTargetsIsSeen) {
  const ScenarioFolder folder;
  GlobalInputScenario scenario(folder);
  auto monitor = scenario.monitor(monitorArguments());
  auto source = scenario.start("xcb-drag-source", {"--geometry", "300,300,300,200"}, "source");
  ASSERT_TRUE(source->waitForOutput("ready", programDeadline)) << source->standardError();
  const auto window = WindowTree(scenario.x().display()).waitForViewableClass("TrovaneTestXcbDragSource");
  ASSERT_TRUE(window);

  scenario.pressAndShake(*monitor, window->centerX(), window->centerY());
  ASSERT_TRUE(monitor->waitForOutput("ended", programDeadline)) << monitor->standardOutput() << monitor->standardError();
  EXPECT_EQ(occurrences(monitor->standardOutput(), "shake "), 1u) << monitor->standardOutput();
  // Its types came from its answer to TARGETS, asked once for the press.
  EXPECT_EQ(occurrences(source->standardOutput(), "targets asked"), 1u) << source->standardOutput();
}

TEST_P(ShakeScenario, TheSameShakeWithoutADragSummonsNothing) {
  const ScenarioFolder folder;
  GlobalInputScenario scenario(folder);
  auto monitor = scenario.monitor(monitorArguments());
  // On the bare desktop: the press moves nothing and no drag takes the drag data over.
  scenario.pressAndShake(*monitor, 700, 500, false);
  const std::string output = monitor->standardOutput();
  EXPECT_EQ(output.find("shake "), std::string::npos) << output;
  EXPECT_EQ(output.find("ended"), std::string::npos) << output;
}

TEST_P(ShakeScenario, AShakeDuringTheProgramsOwnDragOutSummonsNothing) {
  const ScenarioFolder folder;
  GlobalInputScenario scenario(folder);
  std::vector<std::string> arguments = monitorArguments();
  arguments.insert(arguments.end(), {"--self-drag", "300,300,300,200"});
  auto monitor = scenario.monitor(arguments);
  ASSERT_TRUE(monitor->waitForOutput("self-drag ready", programDeadline)) << monitor->standardError();
  const auto window = waitForShownWindow(scenario.x().display(), "trovane-test-self-drag");
  ASSERT_TRUE(window);

  scenario.pressAndShake(*monitor, window->centerX(), window->centerY());
  ASSERT_TRUE(monitor->waitForOutput("self-drag finished", programDeadline)) << monitor->standardOutput();
  const std::string output = monitor->standardOutput();
  EXPECT_EQ(output.find("shake "), std::string::npos) << output;
  EXPECT_EQ(output.find("ended"), std::string::npos) << output;
}

TEST_P(ShakeScenario, ShakesAtAHandsPaceAreSeenWhileTheGuiThreadIsHeldBusy) {
  const ScenarioFolder folder;
  GlobalInputScenario scenario(folder);
  std::vector<std::string> arguments = monitorArguments();
  arguments.insert(arguments.end(), {"--hold-gui-thread", "50-100"});
  auto monitor = scenario.monitor(arguments);
  auto source = scenario.start("xcb-drag-source", {"--geometry", "300,300,400,200"}, "source");
  ASSERT_TRUE(source->waitForOutput("ready", programDeadline)) << source->standardError();
  const auto window = WindowTree(scenario.x().display()).waitForViewableClass("TrovaneTestXcbDragSource");
  ASSERT_TRUE(window);

  constexpr int tries = 10;
  for (int i = 1; i <= tries; ++i) {
    scenario.input().moveTo(window->centerX() + 30, window->centerY());
    scenario.input().press(1);
    scenario.input().glideBy(12, 0, 4);
    ASSERT_TRUE(waitUntil(programDeadline, [&] { return occurrences(source->standardOutput(), "dragging") == std::size_t(i); }))
        << "no drag began";
    // Five strokes of 60 pixels, about 120 ms each; three make a shake.
    scenario.input().shakeSideways(5, 60, std::chrono::milliseconds(8));
    scenario.input().release(1);
    ASSERT_TRUE(waitUntil(programDeadline, [&] { return occurrences(monitor->standardOutput(), "up\n") == std::size_t(i); }))
        << monitor->standardOutput();
  }
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    return occurrences(monitor->standardOutput(), "ended") == occurrences(monitor->standardOutput(), "shake ");
  }));
  EXPECT_GE(occurrences(monitor->standardOutput(), "shake "), std::size_t(tries - 1)) << monitor->standardOutput();
}

INSTANTIATE_TEST_SUITE_P(Watchers, ShakeScenario, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Record" : "XInput"; });

TEST(HotKeyScenario, TheHotKeyFiresOncePerPressHoweverLongItIsHeld) {
  const ScenarioFolder folder;
  GlobalInputScenario scenario(folder);
  auto monitor = scenario.monitor({"--hot-key", "f6"});
  ASSERT_TRUE(monitor->waitForOutput("hot-key registered", programDeadline)) << monitor->standardOutput();

  scenario.input().pressKey(keycodeF6);
  ASSERT_TRUE(monitor->waitForOutput("hot-key pressed", programDeadline)) << monitor->standardError();
  // Held past the auto-repeat delay (660 ms on Xvfb): repeats arrive and must not fire again.
  EXPECT_FALSE(waitUntil(std::chrono::milliseconds(1500),
                         [&] { return occurrences(monitor->standardOutput(), "hot-key pressed") > 1u; }));
  scenario.input().releaseKey(keycodeF6);
  scenario.input().pressKey(keycodeF6);
  scenario.input().releaseKey(keycodeF6);
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return occurrences(monitor->standardOutput(), "hot-key pressed") == 2u; }))
      << monitor->standardOutput();
}

TEST(HotKeyScenario, AKeyAnotherProgramHoldsFailsWithTheFailureTextAndGrabsNothing) {
  const ScenarioFolder folder;
  GlobalInputScenario scenario(folder);
  // The other program holds F6 only with Num Lock on (Mod2): our plain F6 grab succeeds first,
  // and the Num Lock one then conflicts.
  auto holder = scenario.start("key-grabber", {std::to_string(keycodeF6), "0x10"}, "holder");
  ASSERT_TRUE(holder->waitForOutput("grabbed", programDeadline)) << holder->standardOutput();
  auto monitor = scenario.monitor({"--hot-key", "f6"});
  ASSERT_TRUE(monitor->waitForOutput(failureText, programDeadline)) << monitor->standardOutput();

  // Nothing of the failed registration stays: every lock combination is free for another program.
  for (const char* mask : {"0", "0x2", "0x12"}) {
    auto probe = scenario.start("key-grabber", {std::to_string(keycodeF6), mask}, std::string("probe") + mask);
    EXPECT_TRUE(waitUntil(programDeadline, [&] {
      return probe->standardOutput().find("grabbed") != std::string::npos ||
             probe->standardOutput().find("refused") != std::string::npos;
    }));
    EXPECT_EQ(probe->standardOutput(), "grabbed\n") << "modifiers " << mask;
  }
}

}  // namespace
}  // namespace trovane::e2e
