/*
 * Builds the command line of the shell helper and starts it before this process is asked to quit.
 * The helper identifies this process by pid and start time together, so a reused pid does not keep
 * it waiting. Target and arguments are taken from the running process and its environment.
 */
#include "app/shell/AppRelauncher.h"

#include "platform/posix/DetachedProcess.h"
#include "platform/posix/InstalledBundle.h"
#include "platform/posix/ProcProcessTable.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace trovane {
namespace {

constexpr std::string_view relaunchLogCategory = "relaunch";

// This process's start time as /proc gives it; empty when it cannot be read (the helper then
// does not wait).
std::string ownStartTicks() {
  std::ifstream file("/proc/self/stat");
  const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto fields = ProcProcessTable::parseStat(line);
  return fields ? std::to_string(fields->startTicks) : std::string();
}

}  // namespace

AppRelauncher::Command AppRelauncher::command(std::int32_t pid, std::string_view startTicks,
                                              const std::filesystem::path& target,
                                              const std::vector<std::string>& arguments) {
  // After "-c" and the script, the shell takes the next argument as $0. The helper name fills that
  // place, which makes the pid $1, the start time $2 and the target the first argument left after
  // the script's "shift 2".
  Command command{"/bin/sh",
                  {"/bin/sh", "-c", std::string(script), std::string(helperName), std::to_string(pid),
                   std::string(startTicks), target.string()}};
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  return command;
}

std::filesystem::path AppRelauncher::target(const Environment& environment,
                                            const std::filesystem::path& runningExecutable) {
  const auto appImage = environment.value("APPIMAGE");
  // Only an absolute path is accepted: "/opt/App.AppImage" is used, while "App.AppImage" would
  // depend on the working directory and falls through to the executable.
  if (appImage && !appImage->empty() && appImage->front() == '/') return *appImage;
  return runningExecutable;
}

bool AppRelauncher::relaunch(const Environment& environment, Logger& logger,
                             const std::function<void()>& terminateApplication, const Starter& start) {
  const ProcProcessTable processes;
  auto arguments = processes.arguments(::getpid()).value_or(std::vector<std::string>{});
  // Argument 0 is dropped because the target takes its place in the helper's command.
  if (!arguments.empty()) arguments.erase(arguments.begin());
  const Command helper =
      command(::getpid(), ownStartTicks(), target(environment, InstalledBundle::runningExecutable()), arguments);
  const std::error_code error =
      start ? start(helper) : DetachedProcess::start(helper.executable, helper.arguments);
  if (error) {
    logger.error(relaunchLogCategory, LogMessage("Relaunch helper failed to start: ").publicValue(error.message()));
    return false;
  }
  logger.info(relaunchLogCategory, "Relaunching Trovane after this process exits");
  // Comes only after a successful start; quitting earlier could leave no program running.
  if (terminateApplication) terminateApplication();
  return true;
}

}  // namespace trovane
