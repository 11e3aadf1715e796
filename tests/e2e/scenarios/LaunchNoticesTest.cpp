// What the user is told at launch when the desktop leaves no way to the shelf it expects: no
// tray at all (a GNOME session without its AppIndicator extension), or a summon key another
// program already holds. Both are said on the result display, read here as a screen reader reads
// it. A tray that comes up within a short grace after the launch (a panel starting with the
// session) means no notice at all; one that comes later docks the icon and takes the notice away.

#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/HotKeySummon.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace trovane::e2e {
namespace {


class LaunchNotices {
 public:
  explicit LaunchNotices(bool tray)
      : x_({.folder = folder_.path(), .tray = tray}), accessibility_(folder_.path(), x_.display()), windows_(x_.display()) {}

  // A normal launch of a returning user (no first-run guide) in Korean, publishing its widgets on
  // the scenario's own session bus (where no StatusNotifierItem watcher runs).
  void launch() {
    auto environment = accessibility_.environment();
    environment["LANGUAGE"] = "ko";
    trovane_ = std::make_unique<TrovaneProgram>(
        folder_, TrovaneProgram::Options{.display = x_.display(), .qa = false, .environment = environment});
    ASSERT_TRUE(trovane_->waitForReady()) << log();
  }

  std::string log() const { return trovane_ ? trovane_->process().standardError() : std::string(); }
  TrovaneProgram& trovane() { return *trovane_; }

  // The result display: a small window of the program beside the pointer (the shelf is far
  // larger, a docked icon far smaller).
  bool resultDisplayShown() const {
    for (const auto& window : windows_.clientWindows()) {
      if (window.className == "Trovane" && window.viewable && window.width > 100 && window.height < 200) return true;
    }
    return false;
  }

  // The docked icon: the program's small window inside the tray.
  bool iconDocked() const {
    for (const auto& window : windows_.clientWindows()) {
      if (window.className == "Trovane" && window.viewable && window.width <= 48 && window.height <= 48) return true;
    }
    return false;
  }

  // Whether a screen reader finds `text` among the program's widgets.
  bool says(const std::string& text) {
    const auto hasText = [&](const AccessibleNode& application) {
      return !application.findAll([&](const AccessibleNode& node) { return node.name == text; }).empty();
    };
    const auto application = AccessibilityTree(accessibility_).waitFor("Trovane", programDeadline, hasText);
    return application && hasText(*application);
  }

  std::unique_ptr<ChildProcess> start(const std::string& helper, std::vector<std::string> arguments,
                                      std::vector<std::string> program = {}) {
    if (program.empty()) program = {BuiltPrograms::helper(helper).string()};
    program.insert(program.end(), arguments.begin(), arguments.end());
    return std::make_unique<ChildProcess>(ChildProcess::Launch{
        program, {{"DISPLAY", x_.display()}, {"HOME", (folder_ / "home").string()}}, folder_ / (helper + ".out"),
        folder_ / (helper + ".err")});
  }

 private:
  const ScenarioFolder folder_;
  const XvfbSession x_;
  const AccessibilitySession accessibility_;
  const WindowTree windows_;
  std::unique_ptr<TrovaneProgram> trovane_;
};

TEST(LaunchNoticesTest, WithoutATrayTheLaunchSaysHowToReachTheShelfAndTheIconDocksInALaterTray) {
  LaunchNotices scenario(false);
  scenario.launch();
  ASSERT_TRUE(scenario.trovane().process().waitForErrorOutput("No tray: neither an XEmbed tray manager", programDeadline))
      << scenario.log();
  // Said once the grace for a tray starting with the session has passed without one.
  ASSERT_TRUE(scenario.trovane().process().waitForErrorOutput("Launch notice: ", programDeadline)) << scenario.log();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return scenario.resultDisplayShown(); })) << scenario.log();
  EXPECT_TRUE(scenario.says("이 데스크톱에는 Trovane 아이콘을 둘 트레이가 없습니다 — F6 키로 선반을 여십시오."))
      << scenario.log();

  // A tray that comes up later gets the icon, and the notice, no longer true, goes.
  auto tray = scenario.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"},
                             {"trayer"});
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return scenario.iconDocked(); })) << scenario.log();
  EXPECT_TRUE(scenario.trovane().process().waitForErrorOutput("The no-tray notice is taken away", programDeadline))
      << scenario.log();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return !scenario.resultDisplayShown(); })) << scenario.log();
}

// A panel started with the session (as at login) takes its tray a moment after the program
// asked for one: the icon docks there and no notice is said.
TEST(LaunchNoticesTest, ATrayThatComesUpWithinTheGraceGetsTheIconAndNoNoticeIsSaid) {
  LaunchNotices scenario(false);
  scenario.launch();
  ASSERT_TRUE(scenario.trovane().process().waitForErrorOutput("No tray yet: the notice waits", programDeadline))
      << scenario.log();
  auto tray = scenario.start("panel-tray", {"--geometry", "1040,0,400,30"});
  ASSERT_TRUE(tray->waitForOutput("docked", programDeadline)) << tray->standardError() << scenario.log();
  ASSERT_TRUE(scenario.trovane().process().waitForErrorOutput("A tray came up and took the status icon", programDeadline))
      << scenario.log();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return scenario.iconDocked(); })) << scenario.log();
  // From here on no notice can come: the program has counted the tray.
  EXPECT_EQ(scenario.log().find("Launch notice: "), std::string::npos) << scenario.log();
  EXPECT_FALSE(scenario.resultDisplayShown()) << scenario.log();
}

// With the tray up before the program, nothing is said at all.
TEST(LaunchNoticesTest, WithTheTrayUpBeforeTheProgramNoNoticeIsSaid) {
  LaunchNotices scenario(true);
  scenario.launch();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return scenario.iconDocked(); })) << scenario.log();
  const std::string log = scenario.log();
  EXPECT_EQ(log.find("No tray"), std::string::npos) << log;
  EXPECT_EQ(log.find("Launch notice: "), std::string::npos) << log;
  EXPECT_FALSE(scenario.resultDisplayShown()) << log;
}

TEST(LaunchNoticesTest, ASummonKeyAnotherProgramHoldsIsSaidAtLaunch) {
  LaunchNotices scenario(true);
  auto holder = scenario.start("key-grabber", {std::to_string(keycodeF6), "0"});
  ASSERT_TRUE(holder->waitForOutput("grabbed", programDeadline)) << holder->standardOutput();
  scenario.launch();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return scenario.resultDisplayShown(); })) << scenario.log();
  EXPECT_TRUE(scenario.says("F6 단축키를 등록하지 못했습니다 — 메뉴의 '선반 열기'로 여십시오.")) << scenario.log();
  // With a tray the no-tray line is not said.
  EXPECT_EQ(scenario.log().find("No tray"), std::string::npos) << scenario.log();
}

}  // namespace
}  // namespace trovane::e2e
