#pragma once

#include "platform/FrontmostApplication.h"
#include "platform/x11/X11Connection.h"

namespace trovane {

// The frontmost application on an EWMH desktop: the window manager's _NET_ACTIVE_WINDOW, its
// WM_CLASS class (the instance when the class is empty) as the identifier, and the command name
// of its process (_NET_WM_PID, trusted only when WM_CLIENT_MACHINE is this host). None without
// an active window (no window manager, or the desktop itself). GUI thread only.
class X11FrontmostApplication final : public FrontmostApplicationProvider {
 public:
  explicit X11FrontmostApplication(X11Connection& connection) : connection_(connection) {}

  std::optional<FrontmostApplication> frontmostApplication() override;

  // The identifier in a WM_CLASS value (instance NUL class NUL).
  static std::optional<std::string> identifier(const std::string& wmClass);

 private:
  std::optional<std::string> processName(xcb_window_t window);

  X11Connection& connection_;
};

}  // namespace trovane
