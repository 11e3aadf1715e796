#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace trovane::e2e {

// Asks `condition` until it holds or `timeout` has passed; answers whether it held. Between
// asks it yields briefly: this waits for a condition, it is never a fixed sleep.
inline bool waitUntil(std::chrono::milliseconds timeout, const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The usual deadline for something a program does on its own (start, map a window, write a
// file): generous, because scenarios run side by side on a loaded machine.
constexpr std::chrono::milliseconds programDeadline{20000};

}  // namespace trovane::e2e
