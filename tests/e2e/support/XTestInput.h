#pragma once

#include "tests/e2e/support/XDisplayConnection.h"

#include <chrono>
#include <string>

namespace trovane::e2e {

// Real input through the XTEST extension, as a person's mouse gives it. A relative move makes
// the server report raw motion (XInput 2) as a physical mouse does; `moveTo` warps the pointer,
// which places it without any raw motion, so code that watches raw events sees only the moves
// made with `moveBy` and `glideBy`.
class XTestInput {
 public:
  explicit XTestInput(const std::string& display);

  // Warps the pointer to a root position (no raw motion).
  void moveTo(int x, int y);
  // Moves the pointer by an offset.
  void moveBy(int dx, int dy);
  // Moves by an offset in steps of at most `step` pixels, each one a relative move of its own.
  void glideBy(int dx, int dy, int step);
  // Sideways strokes at a hand's pace: `strokes` strokes of `width` pixels, first to the left,
  // each a relative move of 4 pixels (below the acceleration threshold) every `interval`.
  // 60 pixels every 8 ms take 120 ms a stroke.
  void shakeSideways(int strokes, int width, std::chrono::milliseconds interval);
  void press(int button);
  void release(int button);
  // A key of the keyboard by its X keycode (evdev code + 8); held until released.
  void pressKey(int keycode);
  void releaseKey(int keycode);
  // The pointer's position on the root window.
  std::pair<int, int> pointer() const;

 private:
  void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y);

  XDisplayConnection x_;
};

}  // namespace trovane::e2e
