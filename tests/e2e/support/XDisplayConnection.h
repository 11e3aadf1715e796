#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <string>
#include <vector>

namespace trovane::e2e {

// A connection of the scenario's own to its X server, for looking and for input.
class XDisplayConnection {
 public:
  // Throws std::runtime_error when the display cannot be reached.
  explicit XDisplayConnection(const std::string& display);
  ~XDisplayConnection();
  XDisplayConnection(const XDisplayConnection&) = delete;
  XDisplayConnection& operator=(const XDisplayConnection&) = delete;

  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t root() const { return root_; }
  // The screen's size in pixels.
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  xcb_atom_t atom(const std::string& name) const;
  // A property's bytes; no value when the window has none (or is gone).
  std::optional<std::string> property(xcb_window_t window, xcb_atom_t property) const;
  std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t window, xcb_atom_t property) const;
  // Waits until the server has handled every request sent so far.
  void sync() const;
  // Whether another client holds the keyboard (an open menu grabs it): our own grab is refused.
  bool keyboardIsGrabbedElsewhere() const;
  // Whether this client can grab the pointer now (and lets go at once): false while another
  // client holds it, as a drag source whose drag never ended does.
  bool pointerCanBeGrabbed() const;
  // Whether some client owns the selection of that name (XdndSelection: a drag has begun).
  bool selectionIsOwned(const std::string& selection) const;
  // Whether keys typed now go to `window`: it, or a window inside it, has the input focus.
  bool hasKeyboardFocus(xcb_window_t window) const;

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
};

}  // namespace trovane::e2e
