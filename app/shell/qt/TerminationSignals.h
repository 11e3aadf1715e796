#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace trovane {

// Turns SIGTERM and SIGINT into a call on the GUI thread: the signal handler only writes a byte
// into a pipe whose read end the event loop watches. Install it before the event loop exists: a
// signal that arrives early waits in the pipe. Each signal also arms the quit watchdog (see
// QuitWatchdog), so the process ends within the quit's bound even if the GUI thread never
// gets to the pipe.
class TerminationSignals final : public QObject {
 public:
  // Installs the handlers; one instance per process.
  TerminationSignals();
  ~TerminationSignals() override;

  // Starts watching the pipe; needs the Qt application object. `onTermination` runs on the GUI
  // thread, once per delivered signal.
  void listen(std::function<void(int signalNumber)> onTermination);

 private:
  void drain();

  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void(int)> onTermination_;
};

}  // namespace trovane
