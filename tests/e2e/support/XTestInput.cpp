/*
 * Sends pointer and keyboard input to the X server over a connection of its own. Moves by an
 * offset, buttons and keys all pass through one method that fakes the event and syncs, while
 * absolute placement warps the pointer and syncs too. The server has therefore handled an input
 * when the call returns, though the program receiving it may not have reacted yet. Longer motions
 * are built from small relative moves.
 */
#include "tests/e2e/support/XTestInput.h"

#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

namespace trovane::e2e {

XTestInput::XTestInput(const std::string& display) : x_(display) {
  const auto cookie = xcb_test_get_version(x_.connection(), 2, 2);
  std::unique_ptr<xcb_test_get_version_reply_t, decltype(&std::free)> reply(
      xcb_test_get_version_reply(x_.connection(), cookie, nullptr), &std::free);
  if (!reply) throw std::runtime_error("the X server has no XTEST extension");
}

// The coordinates and the root window matter for motion only; buttons and keys act wherever the
// pointer and the focus are.
void XTestInput::fake(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y) {
  xcb_test_fake_input(x_.connection(), type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? x_.root() : XCB_NONE,
                      x, y, 0);
  x_.sync();
}

void XTestInput::moveTo(int x, int y) {
  // A warp: XTest's own absolute motion would be reported as raw motion too.
  xcb_warp_pointer(x_.connection(), XCB_NONE, x_.root(), 0, 0, 0, 0, static_cast<std::int16_t>(x),
                   static_cast<std::int16_t>(y));
  x_.sync();
}

void XTestInput::moveBy(int dx, int dy) {
  // Detail 1: the coordinates are relative to the pointer.
  fake(XCB_MOTION_NOTIFY, 1, static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy));
}

void XTestInput::glideBy(int dx, int dy, int step) {
  // Rounds up so that no step exceeds `step`, which must be at least 1. An offset of (10, -3) with
  // step 4 takes 3 moves: (3, -1), (3, -1), (4, -1).
  const int steps = std::max(1, (std::max(std::abs(dx), std::abs(dy)) + step - 1) / step);
  int doneX = 0;
  int doneY = 0;
  for (int i = 1; i <= steps; ++i) {
    // Each target is computed from the full offset, so rounding errors do not add up and the last
    // move ends exactly on it.
    const int targetX = dx * i / steps;
    const int targetY = dy * i / steps;
    moveBy(targetX - doneX, targetY - doneY);
    doneX = targetX;
    doneY = targetY;
  }
}

void XTestInput::shakeSideways(int strokes, int width, std::chrono::milliseconds interval) {
  constexpr int step = 4;
  for (int stroke = 0; stroke < strokes; ++stroke) {
    const int direction = stroke % 2 == 0 ? -1 : 1;
    // The last move of a stroke is shortened to fit: a width of 10 gives 4, 4 and 2 pixels.
    for (int done = 0; done < width; done += step) {
      moveBy(direction * std::min(step, width - done), 0);
      // The pace of a hand, not a wait for anything: the server stamps each move as it comes.
      std::this_thread::sleep_for(interval);
    }
  }
}

// The button stays down until release is called with the same number, so a drag is a press, some
// moves and a release.
void XTestInput::press(int button) { fake(XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button), 0, 0); }

void XTestInput::release(int button) { fake(XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button), 0, 0); }

void XTestInput::pressKey(int keycode) { fake(XCB_KEY_PRESS, static_cast<std::uint8_t>(keycode), 0, 0); }

void XTestInput::releaseKey(int keycode) { fake(XCB_KEY_RELEASE, static_cast<std::uint8_t>(keycode), 0, 0); }

std::pair<int, int> XTestInput::pointer() const {
  std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
      xcb_query_pointer_reply(x_.connection(), xcb_query_pointer(x_.connection(), x_.root()), nullptr), &std::free);
  // A failed query gives (0, 0), which a caller cannot tell from a pointer in the top left corner.
  if (!reply) return {0, 0};
  return {reply->root_x, reply->root_y};
}

}  // namespace trovane::e2e
