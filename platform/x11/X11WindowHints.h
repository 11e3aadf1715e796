#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>

namespace trovane {

// What the program's floating windows tell the window manager (EWMH), on any xcb connection,
// the toolkit's own included: on every desktop, out of the task bar and the pager. Best effort:
// a window manager that ignores a hint leaves the window as it was.
struct X11WindowHints {
  // The desktop number that means every desktop.
  static constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

  // Before the window is mapped: the properties the window manager reads when it takes the
  // window (_NET_WM_DESKTOP, and STICKY, SKIP_TASKBAR, SKIP_PAGER added to _NET_WM_STATE).
  static void setOnAllDesktopsBeforeMapping(xcb_connection_t* connection, xcb_window_t window);
  // After mapping: the same asked of the window manager by client messages to the root.
  static void requestOnAllDesktops(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window);
  // Whether a compositing manager runs on the screen (_NET_WM_CM_S<n> has an owner): without
  // one, translucent windows show black where they should be clear.
  static bool compositorRunning(xcb_connection_t* connection, int screenNumber);
  // Replaces the window's WM_CLASS (instance and class names), before it is mapped.
  static void setWindowClass(xcb_connection_t* connection, xcb_window_t window, const std::string& instance,
                             const std::string& className);
};

}  // namespace trovane
