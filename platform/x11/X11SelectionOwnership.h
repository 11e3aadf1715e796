#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string_view>

namespace trovane {

// Asks the server who owns a selection now, on the toolkit's own connection (so every request the
// toolkit made before is handled first), and whether that owner is a window of the toolkit's
// connection. The toolkit asks for ownership without checking the answer; the server ignores a
// request stamped with a time it has not reached, and then the program only believes it owns
// the clipboard or the drag's data.
class X11SelectionOwnership {
 public:
  explicit X11SelectionOwnership(xcb_connection_t* toolkitConnection);

  // Whether the owner of `selection` ("CLIPBOARD", "XdndSelection") is one of our windows; false
  // when the server cannot be asked.
  bool ownsSelection(std::string_view selection) const;

  // The atom for `name` on `connection`; XCB_ATOM_NONE when the server failed.
  static xcb_atom_t internedAtom(xcb_connection_t* connection, std::string_view name);

  // Whether `window` was made by the connection with this resource base and mask.
  static bool isOwnWindow(xcb_window_t window, std::uint32_t resourceBase, std::uint32_t resourceMask) {
    return window != XCB_WINDOW_NONE && (window & ~resourceMask) == resourceBase;
  }

 private:
  xcb_connection_t* connection_;
};

}  // namespace trovane
