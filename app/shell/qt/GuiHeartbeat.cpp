/*
 * Measures how long the GUI thread goes without serving its timer: each beat updates the longest
 * gap, and the first beat at least a second after the window began logs it and opens a new window.
 */
#include "app/shell/qt/GuiHeartbeat.h"

#include "platform/Logger.h"

#include <string>

namespace trovane {

GuiHeartbeat::GuiHeartbeat(Logger& logger) : logger_(logger) {
  last_ = windowStart_ = std::chrono::steady_clock::now();
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(static_cast<int>(beat.count()));
  connect(&timer_, &QTimer::timeout, this, [this] { beaten(); });
  timer_.start();
}

void GuiHeartbeat::beaten() {
  const auto now = std::chrono::steady_clock::now();
  longest_ = std::max(longest_, now - last_);
  last_ = now;
  // A stall longer than a second is therefore logged by the beat that ends it.
  if (now - windowStart_ < std::chrono::seconds(1)) return;
  const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(longest_).count();
  logger_.info(logCategory, LogMessage("GUI heartbeat longest gap us=").publicValue(std::to_string(microseconds)));
  windowStart_ = now;
  longest_ = {};
}

}  // namespace trovane
