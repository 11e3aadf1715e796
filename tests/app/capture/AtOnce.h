#pragma once

#include "app/capture/OffGuiThread.h"

#include <functional>

namespace trovane::testing {

// Runs a background look and what follows it at once, on the test's thread: each tick of a test's
// timers shows its outcome straight away.
inline OffGuiThread::Runner atOnce() {
  return [](std::function<void()> work, std::function<void()> then) {
    work();
    then();
  };
}

}  // namespace trovane::testing
