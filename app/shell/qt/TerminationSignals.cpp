#include "app/shell/qt/TerminationSignals.h"

#include "app/shell/QuitWatchdog.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace trovane {
namespace {

int pipeEnds[2] = {-1, -1};

void handleSignal(int signalNumber) {
  // The quit's bound counts from here, even when the GUI thread never reads the pipe.
  QuitWatchdog::arm();
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  // A full pipe already holds a request to quit.
  [[maybe_unused]] const ssize_t ignored = ::write(pipeEnds[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals() {
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
  struct sigaction action {};
  action.sa_handler = handleSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  notifier_.reset();
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGINT, SIG_DFL);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::listen(std::function<void(int signalNumber)> onTermination) {
  onTermination_ = std::move(onTermination);
  notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });
  // A byte written before the loop runs makes the notifier fire as soon as it does.
}

void TerminationSignals::drain() {
  unsigned char byte;
  while (::read(pipeEnds[0], &byte, 1) == 1) {
    if (onTermination_) onTermination_(byte);
  }
}

}  // namespace trovane
