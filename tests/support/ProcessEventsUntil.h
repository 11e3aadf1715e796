#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace trovane::testing {

// Runs the event loop until the condition holds; false when it still does not after the deadline.
inline bool processEventsUntil(const std::function<bool()>& condition, int deadlineMilliseconds = 5000) {
  const QDeadlineTimer deadline(deadlineMilliseconds);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace trovane::testing
