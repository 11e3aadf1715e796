/*
 * Starts a program through two forks and learns over a pipe whether it ran. The first child makes
 * the new session, forks the helper and exits at once, so the parent waits only briefly. The
 * helper sets its input, marks its descriptors and executes; since the pipe is close-on-exec, the
 * parent reads end of file on success and an errno on failure.
 */
#include "platform/posix/DetachedProcess.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace trovane {
namespace {

// Marks every descriptor from 3 up close-on-exec; async-signal-safe, for a child after fork.
void closeEverythingOnExec(int highestDescriptor) {
  // One call does it where the kernel supports the flag; otherwise the descriptors are marked one
  // by one.
  if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
  for (int descriptor = 3; descriptor <= highestDescriptor; ++descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFD);
    if (flags >= 0) ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
  }
}

// Leaves by _exit, which runs no exit handlers and flushes no buffers copied from the parent.
void reportAndExit(int report, int error) {
  ssize_t ignored = ::write(report, &error, sizeof error);
  (void)ignored;
  ::_exit(127);
}

}  // namespace

std::error_code DetachedProcess::start(const std::string& executable, const std::vector<std::string>& arguments) {
  // Everything the child needs is made before the fork: after it only async-signal-safe calls.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const long openMax = ::sysconf(_SC_OPEN_MAX);
  // Bounds the one-by-one marking: a limit of 1024 gives 1024, an unknown or larger one than 65535
  // gives 65536.
  const int highestDescriptor = openMax > 0 && openMax < 65536 ? static_cast<int>(openMax) : 65536;

  const int nullInput = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nullInput < 0) return {errno, std::generic_category()};
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(nullInput);
    return {error, std::generic_category()};
  }

  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    const pid_t helper = ::fork();
    if (helper < 0) reportAndExit(report[1], errno);
    if (helper > 0) ::_exit(0);
    if (::dup2(nullInput, 0) < 0) reportAndExit(report[1], errno);
    closeEverythingOnExec(highestDescriptor);
    ::execv(executable.c_str(), argv.data());
    reportAndExit(report[1], errno);
  }
  const int forkError = child < 0 ? errno : 0;
  ::close(report[1]);
  ::close(nullInput);
  // Reaps the first child so that it does not stay behind as a zombie.
  if (child > 0) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  // The report's end closes when the helper executes; an errno arrives when it could not.
  int error = forkError;
  // The parent's own write end is closed by now; while it was open, this read could not see end of
  // file.
  if (!error) {
    ssize_t count;
    while ((count = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    // End of file gives 0 bytes, which means that no error was reported.
    if (count != static_cast<ssize_t>(sizeof error)) error = 0;
  }
  ::close(report[0]);
  return error ? std::error_code(error, std::generic_category()) : std::error_code();
}

}  // namespace trovane
