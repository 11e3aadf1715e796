// The real program starts in QA mode, shows its shelf, writes snapshots of it and quits cleanly.

#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <QImage>

#include <csignal>

namespace trovane::e2e {
namespace {

using namespace std::chrono_literals;

// Runs the built program as a child process and judges it from outside, by its window, its files,
// its error output and its exit status. The parameterised test walks one run through ready,
// window, snapshot, signal and exit in that order, once per quit signal, and each step relies on
// the one before. The second test needs no fixture: it loops over a table of bad command lines and
// expects each to end by itself.
struct QuitSignal {
  const char* name;
  int number;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type.
void PrintTo(const QuitSignal& quitSignal, std::ostream* out) { *out << quitSignal.name; }

class ProgramLifecycleTest : public ::testing::TestWithParam<QuitSignal> {
 protected:
  // Declared before the display because members are initialised in this order and the display's
  // initialiser reads this path.
  ScenarioFolder folder_;
  XvfbSession x_{{folder_.path()}};
};

TEST_P(ProgramLifecycleTest, StartsShowsTheShelfWritesSnapshotsAndQuitsWithStatusZero) {
  folder_.write("root/source/b.txt", "b");
  folder_.write("root/source/a10.txt", "a10");
  TrovaneProgram trovane(folder_, {.display = x_.display()});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  // An assertion, since the next line dereferences the optional.
  ASSERT_TRUE(trovane.stateFolder());
  EXPECT_EQ(trovane.stateFolder()->parent_path(), "/tmp");

  const WindowTree windows(x_.display());
  const auto shelf = windows.waitForViewableClass("Trovane");
  ASSERT_TRUE(shelf) << "no viewable window of class Trovane";

  const auto snapshot = trovane.snapshotFolder() / "shelf.png";
  QImage picture;
  // Loading is itself the polled condition: it returns false while the file is missing or cannot
  // be decoded, and the picture of the successful try is kept for the size checks.
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return picture.load(QString::fromStdString(snapshot.string())); }));
  // The snapshot has two pixels for each unit of the window, so a shelf 300 wide gives a picture
  // 600 wide.
  EXPECT_EQ(picture.width(), shelf->width * 2);
  EXPECT_EQ(picture.height(), shelf->height * 2);
  // Written whole: no temporary file is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(trovane.snapshotFolder())) {
    EXPECT_EQ(entry.path().filename(), "shelf.png");
  }

  trovane.process().signal(GetParam().number);
  const auto status = trovane.process().waitForExit(programDeadline);
  ASSERT_TRUE(status) << "still running after " << GetParam().name;
  EXPECT_EQ(*status, (ExitStatus{true, 0})) << status->description() << "\n" << trovane.process().standardError();
  // Nothing of the run escaped its private state folder.
  EXPECT_TRUE(std::filesystem::is_empty(trovane.home()));
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramLifecycleTest,
                         ::testing::Values(QuitSignal{"SIGTERM", SIGTERM}, QuitSignal{"SIGINT", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedLaunch {
  const char* name;
  std::vector<std::string> arguments;
  // The whole of standard error, newline included: it is compared for equality, so one extra log
  // line fails the case.
  const char* message;
};

// No display is needed: a refused launch ends before any window exists.
TEST(RefusedQALaunchTest, EndsWithStatusTwoAndTheExactMessage) {
  const ScenarioFolder folder;
  const RefusedLaunch launches[] = {
      {"rootOutsideTemporaryFolder", {"--trovane-qa-root", "/usr"},
       "trovane: invalid QA launch configuration: qaRootOutsideTemporaryDirectory\n"},
      {"openShelfWithoutRoot", {"--trovane-qa-open-shelf"},
       "trovane: invalid QA launch configuration: qaOpenShelfRequiresQARoot\n"},
      {"unknownTheme", {"--trovane-qa-root", folder.path().string(), "--trovane-qa-theme", "plaid"},
       "trovane: invalid QA launch configuration: invalidQATheme\n"},
  };
  for (const auto& launch : launches) {
    SCOPED_TRACE(launch.name);
    std::vector<std::string> arguments = {BuiltPrograms::trovane().string()};
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    // All launches share these two output paths, so the exact comparisons below hold only if each
    // start replaces what the previous one wrote.
    ChildProcess trovane({arguments, {{"DISPLAY", std::nullopt}}, folder / "out", folder / "err"});
    const auto status = trovane.waitForExit(programDeadline);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, (ExitStatus{true, 2})) << status->description();
    EXPECT_EQ(trovane.standardError(), launch.message);
    EXPECT_EQ(trovane.standardOutput(), "");
  }
}

}  // namespace
}  // namespace trovane::e2e
