#pragma once

// The gesture of a user who drags from one window onto another with real X input.

#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"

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

}  // namespace trovane::e2e
