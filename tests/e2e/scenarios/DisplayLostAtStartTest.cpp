// The X server goes away while the real program starts: before it looks for the display, while
// the toolkit connects, and once it is up. However the moment falls, the program ends with status
// 1 and leaves no crash report; until the toolkit is up it says the one line of an unreachable
// display and nothing else.

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace trovane::e2e {
namespace {

// Every crash report under a folder, wherever the program put it.
std::vector<std::filesystem::path> crashReports(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> reports;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".crash") reports.push_back(entry.path());
  }
  return reports;
}

enum class Moment { beforeTheStart, afterADelay, onceReady };

struct Outcome {
  bool saidOneLine = false;
  bool wasUp = false;
};

// Starts the program on a server of its own and kills the server at the moment given; checks
// what every ending must show and says which kind of ending it was.
Outcome killTheServer(Moment moment, std::chrono::milliseconds delay) {
  const ScenarioFolder folder;
  XvfbSession x({.folder = folder.path(), .windowManager = false});
  const std::string display = x.display();
  if (moment == Moment::beforeTheStart) x.kill();
  TrovaneProgram program(folder, {.display = display, .qa = false});
  if (moment == Moment::afterADelay) {
    // The moment of the loss, not a wait for anything: whatever the program has reached then,
    // its ending must be one of the two below.
    std::this_thread::sleep_for(delay);
    x.kill();
  }
  if (moment == Moment::onceReady) {
    EXPECT_TRUE(program.waitForReady()) << program.process().standardError();
    x.kill();
  }
  const auto status = program.process().waitForExit(programDeadline);
  const std::string said = program.process().standardError();
  Outcome outcome;
  EXPECT_TRUE(status) << "still running after its display went away: " << said;
  if (!status) return outcome;
  EXPECT_EQ(*status, (ExitStatus{true, 1})) << said;
  EXPECT_EQ(crashReports(folder.path()), std::vector<std::filesystem::path>{}) << said;
  if (said.find("cannot open the X11 display") != std::string::npos) {
    // Not up yet: exactly what an unreachable display says, nothing of the toolkit's.
    EXPECT_EQ(said, "trovane: cannot open the X11 display \"" + display +
                        "\" to show the shelf on; Trovane runs in an X11 session\n");
    outcome.saidOneLine = true;
  } else {
    // Up: the toolkit noticed the loss on its own connection and ended the program, in Qt's words
    // or, when Xlib's handler came first, in Xlib's.
    EXPECT_TRUE(said.find("X11 connection broke") != std::string::npos ||
                said.find("X connection to " + display + " broken") != std::string::npos)
        << said;
    outcome.wasUp = true;
  }
  return outcome;
}

TEST(DisplayLostAtStartTest, AServerGoneAtAnyMomentOfTheStartEndsTheProgramWithStatusOneAndNoCrashReport) {
  EXPECT_TRUE(killTheServer(Moment::beforeTheStart, {}).saidOneLine);
  // Every 40 ms through the first 1.2 s: the display check, the toolkit's connection 0.2 to 0.6 s
  // later on a quiet machine, and its first steps once up.
  int oneLine = 0;
  for (int step = 0; step <= 30; ++step) {
    SCOPED_TRACE("killed after " + std::to_string(step * 40) + " ms");
    if (killTheServer(Moment::afterADelay, std::chrono::milliseconds(step * 40)).saidOneLine) ++oneLine;
  }
  EXPECT_GT(oneLine, 0);
  const Outcome ready = killTheServer(Moment::onceReady, {});
  EXPECT_TRUE(ready.wasUp);
  EXPECT_FALSE(ready.saidOneLine);
}

}  // namespace
}  // namespace trovane::e2e
