// The relaunch helper against the real program: once the running program has ended, the same
// program runs again with the same arguments and environment, as a new process; and the guide's
// relaunch button does all of it from inside the program.

#include "app/shell/AppRelauncher.h"
#include "platform/posix/DetachedProcess.h"
#include "platform/posix/ProcProcessTable.h"
#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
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

TEST(RelaunchTest, TheGuidesRelaunchButtonStartsANewProcessThatShowsTheGuide) {
  const ScenarioFolder folder;
  // Global input is there but its watcher cannot start (the forced RECORD watcher on a server
  // without RECORD): the guide asks for a relaunch.
  const XvfbSession x({.folder = folder.path(), .withoutExtensions = {"RECORD"}});
  const AccessibilitySession accessibility(folder.path(), x.display());
  auto environment = accessibility.environment();
  environment["LANGUAGE"] = "ko";
  environment["TROVANE_POINTER_WATCHER"] = "record";
  TrovaneProgram old(folder, {.display = x.display(), .qa = false, .environment = environment, .newUser = true});
  ASSERT_TRUE(old.waitForReady()) << old.process().standardError();

  const auto relaunchButton = [](const AccessibleNode& node) {
    return node.showing && node.role == "push button" && node.name == "Trovane 다시 열기";
  };
  AccessibilityTree tree(accessibility);
  const auto guide = tree.waitFor("Trovane", programDeadline,
                                  [&](const AccessibleNode& application) { return application.find(relaunchButton).has_value(); });
  ASSERT_TRUE(guide && guide->find(relaunchButton)) << (guide ? guide->describe() : old.process().standardError());
  // Pressed through the accessibility bus (this server has no XTEST without RECORD). The guide
  // rebuilds its page when the settings it shows are refreshed, so the button pressed is the one
  // shown at that moment; the program may be gone before it answers the press.
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    if (!old.process().isRunning()) return true;
    const auto now = tree.application("Trovane");
    const auto button = now ? now->find(relaunchButton) : std::nullopt;
    return button && tree.press(*button);
  })) << old.process().standardError();

  // The old process ends by itself, and a new one of the same program and display follows.
  const auto ended = old.process().waitForExit(programDeadline);
  ASSERT_TRUE(ended) << "the program did not end for its relaunch; " << old.process().standardError();
  EXPECT_EQ(*ended, (ExitStatus{true, 0})) << old.process().standardError();
  const ProcProcessTable processes;
  const std::string display = "DISPLAY=" + x.display();
  std::optional<std::int32_t> relaunched;
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    for (const auto pid : processes.processIDs("trovane")) {
      const auto entries = processes.environment(pid).value_or(std::vector<std::string>{});
      if (pid != old.process().pid() && std::find(entries.begin(), entries.end(), display) != entries.end()) {
        relaunched = pid;
      }
    }
    return relaunched.has_value();
  })) << "no new process on the scenario's display";
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(*relaunched) + "/exe"), BuiltPrograms::trovane());

  // It shows the guide again.
  const WindowTree windows(x.display());
  EXPECT_TRUE(waitUntil(programDeadline, [&] {
    for (const auto& client : windows.clientWindows()) {
      if (client.title == "Trovane 사용법" && client.viewable && client.width > 100) return true;
    }
    return false;
  })) << "the new process shows no guide";
  ::kill(*relaunched, SIGTERM);
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return !processes.process(*relaunched); }));
}

}  // namespace
}  // namespace trovane::e2e
