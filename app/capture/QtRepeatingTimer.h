#pragma once

#include "app/capture/RepeatingTimer.h"

#include <QTimer>

namespace trovane {

// A RepeatingTimer on QTimer. A tolerance of at least 5 % of the interval makes it a coarse timer
// (Qt lets those drift by 5 %, within what the callers allow); a smaller one a precise timer.
class QtRepeatingTimer final : public RepeatingTimer {
 public:
  QtRepeatingTimer(std::chrono::milliseconds interval, std::chrono::milliseconds tolerance, std::function<void()> tick);

  // The factory the watchers use outside tests.
  static Factory factory();

 private:
  QTimer timer_;
};

}  // namespace trovane
