// The relaunch helper against the real program: once the running program has ended, the same
// program runs again with the same arguments and environment, as a new process. (The scenario
// starts the helper itself: nothing in the program asks for a relaunch yet.)

#include "app/shell/AppRelauncher.h"
#include "platform/posix/DetachedProcess.h"
#include "platform/posix/ProcProcessTable.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace trovane::e2e {
namespace {

std::string startTicksOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto fields = ProcProcessTable::parseStat(line);
  return fields ? std::to_string(fields->startTicks) : std::string();
}

TEST(RelaunchTest, TheProgramRunsAgainWithTheSameArgumentsAfterTheOldProcessEnded) {
  const ScenarioFolder folder;
  const XvfbSession x({folder.path()});
  TrovaneProgram old(folder, {.display = x.display(), .qa = false});
  ASSERT_TRUE(old.waitForReady()) << old.process().standardError();
  const ProcProcessTable processes;
  const auto arguments = processes.arguments(old.process().pid()).value();

  const auto helper = AppRelauncher::command(old.process().pid(), startTicksOf(old.process().pid()),
                                             BuiltPrograms::trovane(), {arguments.begin() + 1, arguments.end()});
  // Started as the program would start it: with the program's environment.
  std::vector<std::string> withEnvironment = {"/usr/bin/env", "-i"};
  const auto environment = processes.environment(old.process().pid()).value();
  withEnvironment.insert(withEnvironment.end(), environment.begin(), environment.end());
  withEnvironment.insert(withEnvironment.end(), helper.arguments.begin(), helper.arguments.end());
  ASSERT_FALSE(DetachedProcess::start(withEnvironment.front(), withEnvironment));
  old.process().signal(SIGTERM);
  ASSERT_EQ(old.process().waitForExit(programDeadline), (ExitStatus{true, 0}));

  // The new one: another pid, the same program, arguments and session (other scenarios may run
  // the program with the same arguments at the same time).
  const auto sessionOf = [&](std::int32_t pid) {
    const auto entries = processes.environment(pid).value_or(std::vector<std::string>{});
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [](const std::string& entry) { return entry.starts_with("XDG_RUNTIME_DIR="); });
    return found == entries.end() ? std::string() : *found;
  };
  const std::string session = "XDG_RUNTIME_DIR=" + old.runtimeFolder().string();
  std::optional<std::int32_t> relaunched;
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    for (const auto pid : processes.processIDs("trovane")) {
      if (pid != old.process().pid() && processes.arguments(pid) == arguments && sessionOf(pid) == session) {
        relaunched = pid;
      }
    }
    return relaunched.has_value();
  })) << "no new process with the same arguments";
  EXPECT_FALSE(processes.process(old.process().pid()));
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(*relaunched) + "/exe"), BuiltPrograms::trovane());
  const auto relaunchedEnvironment = processes.environment(*relaunched).value_or(std::vector<std::string>{});
  for (const std::string variable : {"HOME=", "XDG_RUNTIME_DIR=", "DISPLAY="}) {
    const auto valueIn = [&](const std::vector<std::string>& entries) {
      const auto found = std::find_if(entries.begin(), entries.end(),
                                      [&](const std::string& entry) { return entry.starts_with(variable); });
      return found == entries.end() ? std::string() : *found;
    };
    EXPECT_EQ(valueIn(relaunchedEnvironment), valueIn(environment));
  }
  ::kill(*relaunched, SIGTERM);
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return !processes.process(*relaunched); }));
}

}  // namespace
}  // namespace trovane::e2e
