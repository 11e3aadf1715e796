#pragma once

#include "platform/PointerButtons.h"
#include "platform/WindowListSource.h"

#include <xcb/xcb.h>

#include <optional>
#include <string>
#include <string_view>

namespace trovane {

class X11Connection;

// The window list of an EWMH window manager (_NET_CLIENT_LIST_STACKING, bottom to top, reversed),
// or the root window's children where no window manager keeps one. Only viewable windows of the
// normal type count; the frame includes _NET_FRAME_EXTENTS. The owner is the window's class; the
// file managers' classes report "Finder", and windows of this process (by _NET_WM_PID) "Trovane".
class X11WindowListSource final : public WindowListSource {
 public:
  // The connection must outlive the source; `ownProcess` is this program's process id.
  X11WindowListSource(X11Connection& connection, long ownProcess);
  std::vector<ListedWindow> windowsFrontToBack() const override;

  // The owner name for a WM_CLASS value (instance NUL class NUL).
  static std::string ownerName(std::string_view wmClass);

 private:
  std::optional<ListedWindow> describe(xcb_window_t window) const;

  X11Connection& connection_;
  long ownProcess_;
};

// The left button's state from the server's pointer query.
class X11PointerButtons final : public PointerButtons {
 public:
  explicit X11PointerButtons(X11Connection& connection) : connection_(connection) {}
  bool isLeftButtonDown() const override;

 private:
  X11Connection& connection_;
};

}  // namespace trovane
