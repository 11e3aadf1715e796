#pragma once

// The gesture of a user who drags from one window onto another with real X input.

#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"

#include <chrono>
#include <functional>
#include <string>

namespace trovane::e2e {

// Presses in the middle of `from`, moves past the drag threshold and on in relative steps to the
// middle of `onto`, and a little further there; the button stays down. `started`, when given,
// runs once the drag has begun and before the pointer heads for `onto`.
inline void dragOnto(XTestInput& input, const ClientWindow& from, const ClientWindow& onto,
                     const std::function<void()>& started = {}) {
  input.moveTo(from.centerX(), from.centerY());
  input.press(1);
  input.glideBy(12, 0, 4);
  if (started) started();
  input.glideBy(onto.centerX() - from.centerX() - 12, onto.centerY() - from.centerY(), 20);
  input.glideBy(3, 3, 3);
}

// dragOnto onto one of the program's windows. Over the tray icon the program's own answer reaches
// the source only through the window it raises over the icon once it has seen the drag begin, so
// the drag heads there once that is up. False when it never came up.
inline bool dragOntoTheProgram(XTestInput& input, const WindowTree& windows, const ClientWindow& from,
                               const ClientWindow& onto, bool ontoTheIcon) {
  bool catcherUp = true;
  dragOnto(input, from, onto, [&] { catcherUp = !ontoTheIcon || windows.waitForViewableTitle("Trovane drop"); });
  return catcherUp;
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

// Whether the last answer to a position that a sender heard (its "status from <window> accept=1"
// lines) took the drag and came from one of the program's own windows covering the middle of
// `target`: the target itself or the drop catcher over the icon. A tray that passes the drag on
// answers with its own window, and trayer then tells the sender its drop was taken whatever the
// program answers, so a scenario about a refusal waits for the program's own answer first.
inline bool programTookTheDrag(const std::string& sourceOutput, const WindowTree& windows, const ClientWindow& target) {
  const std::string marker = "status from ";
  const auto at = sourceOutput.rfind(marker);
  if (at == std::string::npos) return false;
  const auto begin = at + marker.size();
  const auto end = sourceOutput.find('\n', begin);
  const std::string line = sourceOutput.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  const auto space = line.find(' ');
  if (space == std::string::npos || line.substr(space + 1) != "accept=1") return false;
  const auto window = static_cast<xcb_window_t>(std::stoul(line.substr(0, space)));
  if (window == target.id) return true;
  for (const auto& shown : windows.clientWindows()) {
    if (shown.id != window) continue;
    return shown.instanceName == "trovane" && shown.x <= target.centerX() && target.centerX() < shown.x + shown.width &&
           shown.y <= target.centerY() && target.centerY() < shown.y + shown.height;
  }
  return false;
}

}  // namespace trovane::e2e
