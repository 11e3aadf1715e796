#include "app/shell/qt/ToolkitStartGuard.h"

#include "app/shell/qt/DisplayLoss.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace trovane {
namespace {

// The signals a failing toolkit start dies of: the crash handler's, and a write to the closed
// socket of a server that went away.
constexpr std::array<int, 6> guardedSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGPIPE};
struct sigaction previousActions[guardedSignals.size()];

// The armed guard; read by the handlers.
ToolkitStartGuard* armedGuard = nullptr;
std::mutex heldMessagesMutex;

long long monotonicMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::size_t indexOf(int signal) {
  for (std::size_t i = 0; i < guardedSignals.size(); ++i) {
    if (guardedSignals[i] == signal) return i;
  }
  return 0;
}

}  // namespace

std::unique_ptr<ToolkitStartGuard> ToolkitStartGuard::connect(const std::string& display, std::string unreachableLine,
                                                              int status) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return nullptr;
  }
  return std::unique_ptr<ToolkitStartGuard>(new ToolkitStartGuard(connection, std::move(unreachableLine), status));
}

ToolkitStartGuard::ToolkitStartGuard(xcb_connection_t* connection, std::string unreachableLine, int status)
    : connection_(connection),
      descriptor_(xcb_get_file_descriptor(connection)),
      unreachableLine_(std::move(unreachableLine)),
      status_(status) {}

ToolkitStartGuard::~ToolkitStartGuard() {
  disarm();
  xcb_disconnect(connection_);
}

void ToolkitStartGuard::arm() {
  if (armed_) return;
  armedGuard = this;
  armed_ = true;
  previousHandler_ = qInstallMessageHandler(handleMessage);
  // What libraries write to standard error themselves meanwhile is held as well, in a pipe that
  // stands in for it: a start that ends as unreachable says its one line alone.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    savedStandardError_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (savedStandardError_ >= 0 && ::dup2(ends[1], STDERR_FILENO) >= 0) {
      heldStandardError_ = ends[0];
    } else {
      ::close(ends[0]);
      if (savedStandardError_ >= 0) ::close(savedStandardError_);
      savedStandardError_ = -1;
    }
    ::close(ends[1]);
  }
  static const bool watchingExit = std::atexit(endingWhileArmed) == 0;
  (void)watchingExit;
  struct sigaction action {};
  action.sa_sigaction = handleSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < guardedSignals.size(); ++i) ::sigaction(guardedSignals[i], &action, &previousActions[i]);
}

void ToolkitStartGuard::disarm() {
  if (!armed_) return;
  for (std::size_t i = 0; i < guardedSignals.size(); ++i) ::sigaction(guardedSignals[i], &previousActions[i], nullptr);
  qInstallMessageHandler(previousHandler_);
  restoreStandardError();
  releaseHeldStandardError();
  releaseHeldMessages();
  armed_ = false;
  armedGuard = nullptr;
  if (savedStandardError_ >= 0) ::close(savedStandardError_);
  if (heldStandardError_ >= 0) ::close(heldStandardError_);
  savedStandardError_ = heldStandardError_ = -1;
  // The toolkit's own connection watches the server from now on.
  xcb_disconnect(connection_);
  connection_ = nullptr;
}

bool ToolkitStartGuard::serverWentAway(int waitMilliseconds) const {
  if (connection_ == nullptr) return false;
  const long long deadline = monotonicMilliseconds() + waitMilliseconds;
  for (;;) {
    pollfd descriptor{descriptor_, POLLIN, 0};
    const long long left = deadline - monotonicMilliseconds();
    const int ready = ::poll(&descriptor, 1, int(left > 0 ? left : 0));
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0) {
      if ((descriptor.revents & (POLLHUP | POLLERR)) != 0) return true;
      // Whatever the server sent before it closed is of no use any more: read to the end.
      char bytes[512];
      const ssize_t received = ::recv(descriptor_, bytes, sizeof bytes, MSG_DONTWAIT);
      if (received == 0) return true;
      if (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return true;
    }
    if (monotonicMilliseconds() >= deadline) return false;
  }
}

void ToolkitStartGuard::endAsUnreachable() const {
  // What the libraries wrote meanwhile stays unsaid.
  restoreStandardError();
  DisplayLoss::end(unreachableLine_, status_);
}

void ToolkitStartGuard::restoreStandardError() const {
  if (savedStandardError_ >= 0) ::dup2(savedStandardError_, STDERR_FILENO);
}

void ToolkitStartGuard::releaseHeldStandardError() const {
  if (heldStandardError_ < 0) return;
  char bytes[4096];
  for (;;) {
    const ssize_t received = ::read(heldStandardError_, bytes, sizeof bytes);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) return;
    for (ssize_t written = 0; written < received;) {
      const ssize_t now = ::write(STDERR_FILENO, bytes + written, std::size_t(received - written));
      if (now < 0 && errno == EINTR) continue;
      if (now <= 0) return;
      written += now;
    }
  }
}

void ToolkitStartGuard::endingWhileArmed() {
  const ToolkitStartGuard* guard = armedGuard;
  if (guard == nullptr) return;
  if (guard->serverWentAway(1000)) guard->endAsUnreachable();
  guard->restoreStandardError();
  guard->releaseHeldStandardError();
}

void ToolkitStartGuard::releaseHeldMessages() {
  std::vector<HeldMessage> held;
  {
    std::lock_guard lock(heldMessagesMutex);
    held.swap(held_);
  }
  if (previousHandler_ == nullptr) return;
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                     message.category.c_str());
    previousHandler_(message.type, context, message.message);
  }
}

void ToolkitStartGuard::handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  ToolkitStartGuard* guard = armedGuard;
  if (guard == nullptr) return;
  // The toolkit ends the process right after this note (Xlib's handler, which prints two lines
  // of its own, may come first): the line of an unreachable display goes out instead.
  if (DisplayLoss::isBrokenConnection(message) && guard->serverWentAway(1000)) guard->endAsUnreachable();
  if (type != QtFatalMsg) {
    std::lock_guard lock(heldMessagesMutex);
    guard->held_.push_back({type, context.file ? context.file : "", context.line,
                            context.function ? context.function : "", context.category ? context.category : "",
                            message});
    return;
  }
  // The toolkit gives up: because the server went away (a plug-in that cannot connect, or one
  // that lost its connection half-way), or for a reason of its own.
  if (guard->serverWentAway(1000)) guard->endAsUnreachable();
  guard->restoreStandardError();
  guard->releaseHeldStandardError();
  guard->releaseHeldMessages();
  if (guard->previousHandler_ != nullptr) guard->previousHandler_(type, context, message);
}

void ToolkitStartGuard::handleSignal(int signal, siginfo_t* info, void* context) {
  const ToolkitStartGuard* guard = armedGuard;
  if (guard != nullptr && guard->serverWentAway(1000)) guard->endAsUnreachable();
  if (guard != nullptr) {
    guard->restoreStandardError();
    guard->releaseHeldStandardError();
  }
  // Not the display: the crash handler (or the default) takes it as it would have.
  const struct sigaction& previous = previousActions[indexOf(signal)];
  ::sigaction(signal, &previous, nullptr);
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
    return;
  }
  if (previous.sa_handler == SIG_IGN) return;
  if (previous.sa_handler != SIG_DFL) {
    previous.sa_handler(signal);
    return;
  }
  ::raise(signal);
}

}  // namespace trovane
