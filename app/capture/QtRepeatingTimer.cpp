/*
 * Runs a callback on a QTimer started by the constructor; the factory hands it out as a plain
 * RepeatingTimer.
 */
#include "app/capture/QtRepeatingTimer.h"

namespace trovane {

QtRepeatingTimer::QtRepeatingTimer(std::chrono::milliseconds interval, std::chrono::milliseconds tolerance,
                                   std::function<void()> tick) {
  // Integer form of the 5 % test: at 1000 ms, a tolerance of 50 gives 1000 (coarse), 49 gives 980
  // (precise).
  timer_.setTimerType(tolerance * 20 >= interval ? Qt::CoarseTimer : Qt::PreciseTimer);
  timer_.setInterval(interval);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(tick));
  timer_.start();
}

RepeatingTimer::Factory QtRepeatingTimer::factory() {
  return [](std::chrono::milliseconds interval, std::chrono::milliseconds tolerance, std::function<void()> tick) {
    return std::make_unique<QtRepeatingTimer>(interval, tolerance, std::move(tick));
  };
}

}  // namespace trovane
