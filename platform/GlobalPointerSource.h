#pragma once

#include "platform/ModifierKeys.h"
#include "platform/ScreenSpace.h"

#include <functional>

namespace trovane {

// One left-button event anywhere on the desktop, whichever program receives it.
struct GlobalPointerEvent {
  enum class Kind { leftMouseDown, leftMouseDragged, leftMouseUp };

  Kind kind = Kind::leftMouseDown;
  // Where the pointer is, in window-system coordinates (device-independent pixels).
  WindowSystemPoint location;
  ModifierKeys modifiers;
  // When it happened, in seconds on the source's own monotonic clock (the X server's time on
  // X11), however late it is delivered: gestures are judged by it.
  double time = 0.0;

  bool operator==(const GlobalPointerEvent&) const = default;
};

// Watches the left mouse button and the pointer on the whole desktop without taking or changing
// any event. It has a preferred way of watching and a fallback; at most one runs at a time.
// Events are delivered on the thread that started it (the GUI thread), in the order they happened;
// a busy thread gets them late, but each with its own time and a position taken when it happened.
class GlobalPointerSource {
 public:
  using Handler = std::function<void(const GlobalPointerEvent& event)>;

  virtual ~GlobalPointerSource() = default;

  // Whether this session lets a program watch global input at all.
  virtual bool hasAccess() = 0;
  // Starts the preferred way (stopping whatever ran); false when it cannot be installed, and then
  // nothing runs.
  virtual bool startPreferred(Handler handler) = 0;
  // Starts the fallback (stopping whatever ran); false when it cannot be installed either.
  virtual bool startFallback(Handler handler) = 0;
  // Stops watching and releases everything selected or recorded; harmless when nothing runs.
  virtual void stop() = 0;
  virtual bool isRunning() const = 0;
};

}  // namespace trovane
