#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace trovane {

// A repeating timer on the GUI thread. It runs from the moment it is made until it is destroyed;
// destroying it is the only way to stop it, so "the timer exists" and "the timer runs" are one.
class RepeatingTimer {
 public:
  virtual ~RepeatingTimer() = default;

  // Makes a running timer that calls `tick` every `interval`, each call allowed to come up to
  // `tolerance` late so the system can group wake-ups.
  using Factory = std::function<std::unique_ptr<RepeatingTimer>(
      std::chrono::milliseconds interval, std::chrono::milliseconds tolerance, std::function<void()> tick)>;
};

}  // namespace trovane
