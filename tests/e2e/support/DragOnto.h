#pragma once

// The gesture of a user who drags from one window onto another with real X input.

#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"

#include <chrono>
#include <functional>

namespace trovane::e2e {

// Presses in the middle of `from`, moves past the drag threshold and on in relative steps to the
// middle of `onto`, and a little further there; the button stays down.
inline void dragOnto(XTestInput& input, const ClientWindow& from, const ClientWindow& onto) {
  input.moveTo(from.centerX(), from.centerY());
  input.press(1);
  input.glideBy(12, 0, 4);
  input.glideBy(onto.centerX() - from.centerX() - 12, onto.centerY() - from.centerY(), 20);
  input.glideBy(3, 3, 3);
}

// Holds the pointer where it is until `seen` holds, moving it a pixel to and fro now and then as a
// hand that pauses does: a drag source sends a position only when the pointer moves, so one that
// held back a position while it waited for an answer, or a window that came up under a still
// pointer, is seen again. Answers whether `seen` held within the usual deadline.
inline bool hoverUntil(XTestInput& input, const std::function<bool()>& seen) {
  auto lastMove = std::chrono::steady_clock::now();
  int nudge = 1;
  return waitUntil(programDeadline, [&] {
    if (seen()) return true;
    if (std::chrono::steady_clock::now() - lastMove > std::chrono::milliseconds(300)) {
      input.moveBy(nudge, 0);
      nudge = -nudge;
      lastMove = std::chrono::steady_clock::now();
    }
    return false;
  });
}

}  // namespace trovane::e2e
