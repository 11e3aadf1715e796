#pragma once

#include "platform/Environment.h"
#include "platform/Logger.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace trovane {

// Restarts the program: a small "/bin/sh" helper waits until this process has ended, then
// starts the program again with the same arguments; this process is then asked to quit.
// Some permissions take effect only in a new process.
struct AppRelauncher {
  // What the helper runs: an executable and its argument list (argument 0 included).
  struct Command {
    std::string executable;
    std::vector<std::string> arguments;
    bool operator==(const Command&) const = default;
  };

  // Polls every 0.2 s while process $1 runs the program that started at $2 (its start time in
  // clock ticks, as /proc/<pid>/stat gives it): a zombie or a new process under that pid counts
  // as ended. Then drops both and executes the rest. Values are only ever used quoted.
  static constexpr std::string_view script =
      "alive() { s=$(/bin/cat \"/proc/$1/stat\" 2>/dev/null) || return 1; s=${s##*) }; set -- \"$2\" $s; "
      "[ \"$2\" != Z ] && [ \"$2\" != X ] && [ \"${21}\" = \"$1\" ]; }; "
      "while alive \"$1\" \"$2\"; do /bin/sleep 0.2; done; shift 2; exec \"$@\"";
  static constexpr std::string_view helperName = "trovane-relaunch";

  // The helper's command for the process `pid` that started at `startTicks`: "/bin/sh", "-c",
  // the script, "trovane-relaunch", the pid, the start, then `target` and `arguments`. Pure.
  static Command command(std::int32_t pid, std::string_view startTicks, const std::filesystem::path& target,
                         const std::vector<std::string>& arguments);
  // The program to start again: $APPIMAGE when the program runs from an AppImage, otherwise
  // the running executable.
  static std::filesystem::path target(const Environment& environment, const std::filesystem::path& runningExecutable);

  using Starter = std::function<std::error_code(const Command&)>;
  // Starts the helper for this process (its arguments without argument 0 pass on) and, when it
  // started, calls `terminateApplication` and answers true; when it could not start, logs why
  // and answers false (the program keeps running). `start` defaults to a detached process.
  static bool relaunch(const Environment& environment, Logger& logger, const std::function<void()>& terminateApplication,
                       const Starter& start = {});
};

}  // namespace trovane
