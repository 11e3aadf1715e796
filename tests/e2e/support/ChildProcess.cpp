/*
 * Starts a program with fork and exec, sends its output to files and follows it until it has been
 * reaped. The constructor builds the argument and environment arrays in the parent, so the child
 * only has to set up descriptors and signals before it becomes the program. Every later question
 * about the end goes through reap, which stores the result in exitStatus_; once that is set, the
 * pid is neither signalled nor waited for again. Output is read back from the files, also while
 * the child still runs.
 */
#include "tests/e2e/support/ChildProcess.h"

#include "tests/e2e/support/WaitUntil.h"
#include "tests/support/DesktopIndependentEnvironment.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace trovane::e2e {

std::string ExitStatus::description() const {
  return exited ? "exit status " + std::to_string(code) : "killed by signal " + std::to_string(code);
}

std::string fileContent(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search goes on behind the whole match, so matches do not overlap: "aa" is found twice in
  // "aaaa", not three times.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

ChildProcess::ChildProcess(Launch launch) : launch_(std::move(launch)) {
  std::vector<char*> argv;
  // The pointers lead into launch_.arguments, which must stay unchanged until the exec; the null
  // pointer ends the array.
  for (auto& argument : launch_.arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
  const int output = ::open(launch_.standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int error = ::open(launch_.standardError.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (output < 0 || error < 0) {
    // Kept before the close calls, which may overwrite errno.
    const int saved = errno;
    if (output >= 0) ::close(output);
    if (error >= 0) ::close(error);
    throw std::system_error(saved, std::generic_category(), "open output files");
  }
  // The runner's environment without its desktop session (no bus, theme or input method of the
  // machine reaches a scenario), then what the launch asks for.
  std::map<std::string, std::optional<std::string>> chosen;
  for (const auto& variable : testing::desktopVariables) {
    chosen[variable.name] = variable.value ? std::optional<std::string>(variable.value) : std::nullopt;
  }
  // Applied after the desktop defaults, so a launch that names the same variable wins.
  for (const auto& [name, value] : launch_.environment) chosen[name] = value;
  std::vector<std::string> environmentText;
  for (char** variable = environ; *variable; ++variable) {
    const std::string entry = *variable;
    const std::string name = entry.substr(0, entry.find('='));
    // An inherited entry is dropped whether its variable gets a new value or is to be removed, so
    // a chosen name cannot appear twice.
    if (!chosen.count(name)) environmentText.push_back(entry);
  }
  for (const auto& [name, value] : chosen) {
    // A name without a value is left out here, and with its inherited entry already dropped it is
    // gone for the child.
    if (value) environmentText.push_back(name + "=" + *value);
  }
  std::vector<char*> envp;
  // Pointers are taken only once environmentText is complete, because a growing vector may move
  // its strings.
  for (auto& entry : environmentText) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) {
    const int saved = errno;
    ::close(output);
    ::close(error);
    throw std::system_error(saved, std::generic_category(), "fork");
  }
  if (pid_ == 0) {
    // Its own process group, so that a signal meant for the test runner does not reach it.
    ::setpgid(0, 0);
    const int input = ::open("/dev/null", O_RDONLY);
    if (input >= 0) ::dup2(input, 0);
    ::dup2(output, 1);
    ::dup2(error, 2);
    if (launch_.descriptor3 >= 0) {
      // dup2 gives the copy a cleared close-on-exec flag, but does nothing when both numbers are
      // equal, so a descriptor that already is 3 has its flag cleared by hand.
      if (launch_.descriptor3 == 3) {
        ::fcntl(3, F_SETFD, 0);
      } else {
        ::dup2(launch_.descriptor3, 3);
      }
    }
    // Signals the test runner ignores or blocks are the child's defaults again.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(output);
  ::close(error);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !exitStatus_) {
    ::kill(pid_, SIGKILL);
    // With no options this blocks until the killed child is collected, so no zombie stays behind.
    reap(0);
  }
}

bool ChildProcess::reap(int options) {
  // A reaped pid may be given to another process, so the stored result answers from then on.
  if (exitStatus_) return true;
  int status = 0;
  pid_t result;
  do {
    result = ::waitpid(pid_, &status, options);
  } while (result < 0 && errno == EINTR);
  // With WNOHANG, waitpid answers 0 while the child still runs; that and an error both count as
  // not reaped.
  if (result != pid_) return false;
  // A program that returns 3 gives {true, 3}; one ended by SIGKILL gives {false, 9}.
  exitStatus_ = WIFEXITED(status) ? ExitStatus{true, WEXITSTATUS(status)} : ExitStatus{false, WTERMSIG(status)};
  return true;
}

bool ChildProcess::isRunning() { return !reap(WNOHANG); }

void ChildProcess::signal(int signalNumber) {
  if (!exitStatus_) ::kill(pid_, signalNumber);
}

std::optional<ExitStatus> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
  // The answer of the wait is not needed: exitStatus_ is still empty if the deadline passed first.
  waitUntil(timeout, [this] { return reap(WNOHANG); });
  return exitStatus_;
}

void ChildProcess::stop(std::chrono::milliseconds grace) {
  signal(SIGTERM);
  if (!waitForExit(grace)) {
    signal(SIGKILL);
    reap(0);
  }
}

std::string ChildProcess::standardOutput() const { return fileContent(launch_.standardOutput); }
std::string ChildProcess::standardError() const { return fileContent(launch_.standardError); }

bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) const {
  // The whole file is read again on each try, so text written before the call counts too.
  return waitUntil(timeout, [&] { return standardOutput().find(text) != std::string::npos; });
}

bool ChildProcess::waitForErrorOutput(const std::string& text, std::chrono::milliseconds timeout) const {
  return waitUntil(timeout, [&] { return standardError().find(text) != std::string::npos; });
}

}  // namespace trovane::e2e
