// The X server goes away while the real program starts: before it looks for the display, at a
// table of moments while the toolkit connects and takes its first steps, and once it is up.
// However the moment falls, the program ends with status 1, leaves no crash report and says one
// line of its own beside its log, none of the toolkit's or Xlib's: until the toolkit is up the line
// of an unreachable display, after that the line of a display that went away.

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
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

// What the program said on standard error, line by line, without its log's lines (which it writes
// there when no journal is reachable).
std::vector<std::string> linesBesideTheLog(const std::string& said) {
  static const std::regex logLine(R"(^[A-Za-z0-9.]+\[[^\]]*\] [a-z]+: .*)");
  std::vector<std::string> lines;
  std::istringstream text(said);
  for (std::string line; std::getline(text, line);) {
    if (!std::regex_match(line, logLine)) lines.push_back(line);
  }
  return lines;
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
  const std::string unreachable = "trovane: cannot open the X11 display \"" + display +
                                  "\" to show the shelf on; Trovane runs in an X11 session";
  const std::string wentAway = "trovane: the X11 display \"" + display + "\" went away; Trovane ends";
  const auto lines = linesBesideTheLog(said);
  EXPECT_EQ(lines.size(), 1u) << said;
  if (lines.size() != 1) return outcome;
  if (lines[0] == unreachable) {
    outcome.saidOneLine = true;
  } else {
    EXPECT_EQ(lines[0], wentAway) << said;
    outcome.wasUp = true;
  }
  // Said last, and whole: nothing of the toolkit's or Xlib's comes after it.
  EXPECT_TRUE(said.ends_with(lines[0] + "\n")) << said;
  return outcome;
}

TEST(DisplayLostAtStartTest, AServerGoneAtAnyMomentOfTheStartEndsTheProgramWithStatusOneAndOneLineOfItsOwn) {
  EXPECT_TRUE(killTheServer(Moment::beforeTheStart, {}).saidOneLine);
  // Every 40 ms through the first 1.2 s: the display check, the toolkit's connection 0.2 to 0.6 s
  // later on a quiet machine, and its first steps once up.
  int unreachable = 0;
  for (int step = 0; step <= 30; ++step) {
    SCOPED_TRACE("killed after " + std::to_string(step * 40) + " ms");
    if (killTheServer(Moment::afterADelay, std::chrono::milliseconds(step * 40)).saidOneLine) ++unreachable;
  }
  EXPECT_GT(unreachable, 0);
  const Outcome ready = killTheServer(Moment::onceReady, {});
  EXPECT_TRUE(ready.wasUp);
  EXPECT_FALSE(ready.saidOneLine);
}

}  // namespace
}  // namespace trovane::e2e
