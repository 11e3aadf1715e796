// One normal instance per user: a second launch gives way to the first, which shows its shelf;
// of launches at the same moment exactly one stays; QA runs take no part.

#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace trovane::e2e {
namespace {

// Runs several copies of the real program against one scenario folder and one X display, and
// judges them by exit status, standard error and visible windows. Constructing a TrovaneProgram
// launches it, so the order of construction is the order of launch. Where a test needs a known
// first instance, it waits for that one to be ready before launching the next. GoogleTest builds a
// new fixture for each test, so launches compete only within their own test.
const std::string yieldLine = "is running; this launch exits";

class SingleInstanceTest : public ::testing::Test {
 protected:
  TrovaneProgram::Options normal(const std::string& name) const {
    return {.display = x_.display(), .qa = false, .name = name};
  }

  ScenarioFolder folder_;
  // Declared after folder_ because its initialiser reads folder_.path(); members are built in
  // declaration order.
  XvfbSession x_{{folder_.path()}};
};

TEST_F(SingleInstanceTest, ASecondLaunchEndsWithStatusZeroAndTheFirstShowsItsShelf) {
  TrovaneProgram first(folder_, normal("first"));
  ASSERT_TRUE(first.waitForReady()) << first.process().standardError();
  const WindowTree windows(x_.display());
  // The shelf: the program's large window (without a tray, the launch's small result display
  // may be up too).
  const auto viewableShelf = [&] {
    for (const auto& window : windows.clientWindows()) {
      if (window.className == "Trovane" && window.viewable && window.width >= 300 && window.height >= 300) return true;
    }
    return false;
  };
  // With no shelf up beforehand, the one awaited at the end can be put down to the second launch.
  EXPECT_FALSE(viewableShelf());

  TrovaneProgram second(folder_, normal("second"));
  const auto status = second.process().waitForExit(programDeadline);
  ASSERT_TRUE(status) << "the second launch is still running";
  EXPECT_EQ(*status, (ExitStatus{true, 0})) << status->description();
  // The pid ties the message to this first process, so a yield to some other instance would not
  // pass.
  EXPECT_NE(second.process().standardError().find("Another Trovane (pid " + std::to_string(first.process().pid()) +
                                                   ") " + yieldLine),
            std::string::npos)
      << second.process().standardError();
  EXPECT_EQ(second.process().standardError().find(TrovaneProgram::readyText), std::string::npos);

  EXPECT_TRUE(waitUntil(programDeadline, viewableShelf)) << "the first instance did not show its shelf";
  EXPECT_TRUE(first.process().isRunning());
}

TEST_F(SingleInstanceTest, OfThreeLaunchesAtOnceExactlyOneStays) {
  std::vector<std::unique_ptr<TrovaneProgram>> launches;
  // No wait for readiness between launches, so their startups can overlap.
  for (const char* name : {"one", "two", "three"}) launches.push_back(std::make_unique<TrovaneProgram>(folder_, normal(name)));

  const auto running = [&] {
    int count = 0;
    for (const auto& launch : launches) count += launch->process().isRunning() ? 1 : 0;
    return count;
  };
  // Waiting for at most one, not exactly one, ends the wait at once if all three exit; the next
  // assertion then fails on a count of 0.
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return running() <= 1; })) << running() << " still running";
  ASSERT_EQ(running(), 1);
  for (const auto& launch : launches) {
    if (launch->process().isRunning()) {
      EXPECT_TRUE(launch->waitForReady()) << launch->process().standardError();
      // Checked again because the survivor could still exit after the count was taken.
      EXPECT_TRUE(launch->process().isRunning()) << "the survivor ended too";
    } else {
      EXPECT_EQ(launch->process().waitForExit(programDeadline), (ExitStatus{true, 0}));
    }
  }
}

TEST_F(SingleInstanceTest, AQARunBesideANormalOneLeavesBothRunning) {
  TrovaneProgram normalRun(folder_, normal("normal"));
  ASSERT_TRUE(normalRun.waitForReady()) << normalRun.process().standardError();
  TrovaneProgram qaRun(folder_, {.display = x_.display(), .name = "qa"});
  ASSERT_TRUE(qaRun.waitForReady()) << qaRun.process().standardError();
  // A normal launch after both still yields to the normal one only, and the QA run stays.
  TrovaneProgram later(folder_, normal("later"));
  EXPECT_EQ(later.process().waitForExit(programDeadline), (ExitStatus{true, 0}));
  // Naming the normal run's pid shows that the QA run, also alive here, was not the one yielded
  // to.
  EXPECT_NE(later.process().standardError().find("(pid " + std::to_string(normalRun.process().pid()) + ")"),
            std::string::npos)
      << later.process().standardError();
  EXPECT_TRUE(normalRun.process().isRunning());
  EXPECT_TRUE(qaRun.process().isRunning());
}

}  // namespace
}  // namespace trovane::e2e
