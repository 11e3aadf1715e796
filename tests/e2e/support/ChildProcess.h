#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

namespace trovane::e2e {

// How a process ended.
struct ExitStatus {
  bool exited = false;  // false: ended by a signal
  int code = 0;         // the exit code, or the signal number
  bool operator==(const ExitStatus&) const = default;
  std::string description() const;
};

// How gtest shows an exit status in a failed expectation.
inline void PrintTo(const ExitStatus& status, std::ostream* out) { *out << status.description(); }

// A program the scenario starts (the real trovane, a helper, Xvfb), with its standard output
// and standard error in files of the scenario. Killed and reaped when destroyed if still running.
class ChildProcess {
 public:
  struct Launch {
    std::vector<std::string> arguments;  // argument 0 is the program, looked up in PATH
    // Variables set (or, with no value, removed) on top of this process's environment, from
    // which the desktop session's are gone: the session bus is "disabled:" (a scenario that
    // needs one starts its own and names it here), no platform theme or input method is asked for.
    std::map<std::string, std::optional<std::string>> environment;
    std::filesystem::path standardOutput = "/dev/null";
    std::filesystem::path standardError = "/dev/null";
    // Handed to the child as its descriptor 3 when not negative.
    int descriptor3 = -1;
  };

  // Throws std::system_error when the process cannot be started.
  explicit ChildProcess(Launch launch);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool isRunning();
  void signal(int signalNumber);
  // Waits for the end with a deadline; no value when it is still running then.
  std::optional<ExitStatus> waitForExit(std::chrono::milliseconds timeout);
  // SIGTERM, then SIGKILL when it has not ended after `grace`.
  void stop(std::chrono::milliseconds grace);

  std::string standardOutput() const;
  std::string standardError() const;
  // Waits until the standard output or error holds `text`.
  bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout) const;
  bool waitForErrorOutput(const std::string& text, std::chrono::milliseconds timeout) const;

 private:
  bool reap(int options);

  Launch launch_;
  pid_t pid_ = -1;
  std::optional<ExitStatus> exitStatus_;
};

// The whole content of a file; empty when it cannot be read.
std::string fileContent(const std::filesystem::path& file);

// How many times `part` appears in `text` (a log, a helper's output).
std::size_t occurrences(const std::string& text, const std::string& part);

}  // namespace trovane::e2e
