#pragma once

#include "core/concurrency/QuitBarrier.h"

namespace trovane {

// Ends the process once quitting has overrun its bound (QuitBarrier::endShare after it was asked
// for), whatever the GUI thread is doing then. A thread stuck in a call on a hung folder can be
// neither cancelled nor joined, and a GUI thread stuck in one never gets back to its event loop
// to quit: only the end of the process ends them. It ends with status 0, as a quit the user
// asked for; every write is atomic, so the state file is the last one written completely.
class QuitWatchdog {
 public:
  // Starts the watching thread, for the rest of the process; once. `barrier` must live as long.
  static void start(QuitBarrier& barrier);
  // Quitting was asked for: the count starts now. Async-signal-safe (a signal handler calls it);
  // any thread, any number of times.
  static void arm();
};

}  // namespace trovane
