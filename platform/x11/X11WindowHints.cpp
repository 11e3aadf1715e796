/*
 * Sets window manager hints with plain xcb calls and keeps no state between them. The window's
 * life decides which path applies: before mapping, the properties are written directly for the
 * window manager to read; afterwards it maintains them, so changes are requested by messages to
 * the root. Both paths share one atom lookup and pick its results by position. The setters flush
 * but do not check for errors, while the compositor query waits for its answer.
 */
#include "platform/x11/X11WindowHints.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace trovane {

namespace {

// Every name asked for at once and the answers read after: one wait on the server, not one per
// name (right after a map the window manager may hold the server for a while).
template <std::size_t count>
std::array<xcb_atom_t, count> atoms(xcb_connection_t* connection, const std::array<const char*, count>& names) {
  std::array<xcb_intern_atom_cookie_t, count> cookies{};
  for (std::size_t i = 0; i < count; ++i) {
    cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
  }
  std::array<xcb_atom_t, count> found{};
  for (std::size_t i = 0; i < count; ++i) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
    // A failed request becomes XCB_ATOM_NONE, so one missing answer does not disturb the positions
    // of the others.
    found[i] = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
  }
  return found;
}

xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
  return atoms<1>(connection, {name.c_str()})[0];
}

// _NET_WM_STATE, _NET_WM_DESKTOP, then the three states a window on every desktop has.
std::array<xcb_atom_t, 5> allDesktopsAtoms(xcb_connection_t* connection) {
  // Both callers use these by index, so reordering the names would set or request the wrong
  // property.
  return atoms<5>(connection, {"_NET_WM_STATE", "_NET_WM_DESKTOP", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                               "_NET_WM_STATE_SKIP_PAGER"});
}

void sendToRoot(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                const std::uint32_t (&data)[5]) {
  xcb_client_message_event_t message;
  // Clears the fields not set below, so no stray stack bytes go out in the 32-byte event.
  std::memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = type;
  for (int i = 0; i < 5; ++i) message.data.data32[i] = data[i];
  // Window managers select these two masks on the root window; the event reaches the clients that
  // selected either one.
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
}

}  // namespace

void X11WindowHints::setOnAllDesktopsBeforeMapping(xcb_connection_t* connection, xcb_window_t window) {
  const auto names = allDesktopsAtoms(connection);
  const xcb_atom_t netWmState = names[0];
  std::vector<xcb_atom_t> states;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr);
  if (reply != nullptr) {
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
      const auto* existing = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
      // The length is in bytes and an atom takes four: a value of 12 bytes holds three states.
      states.assign(existing, existing + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
  }
  // The write below replaces the whole list, so the states already there are kept and only missing
  // ones are added. A window with SKIP_PAGER set ends with that entry first, then STICKY and
  // SKIP_TASKBAR, without a duplicate.
  for (const xcb_atom_t state : {names[2], names[3], names[4]}) {
    if (state != XCB_ATOM_NONE && std::find(states.begin(), states.end(), state) == states.end()) states.push_back(state);
  }
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(states.size()), states.data());
  const std::uint32_t desktop = allDesktops;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, names[1], XCB_ATOM_CARDINAL, 32, 1, &desktop);
  xcb_flush(connection);
}

void X11WindowHints::requestOnAllDesktops(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window) {
  constexpr std::uint32_t add = 1;
  constexpr std::uint32_t sourceApplication = 1;
  const auto names = allDesktopsAtoms(connection);
  // Two states per message, as the protocol allows.
  sendToRoot(connection, root, window, names[0], {add, names[2], names[3], sourceApplication, 0});
  // The third state goes alone; the 0 in the second slot says there is no other property to
  // change.
  sendToRoot(connection, root, window, names[0], {add, names[4], 0, sourceApplication, 0});
  // This message has its own layout: the desktop comes first and the source second, with no add
  // action.
  sendToRoot(connection, root, window, names[1], {allDesktops, sourceApplication, 0, 0, 0});
  xcb_flush(connection);
}

bool X11WindowHints::compositorRunning(xcb_connection_t* connection, int screenNumber) {
  const xcb_atom_t selection = atom(connection, "_NET_WM_CM_S" + std::to_string(screenNumber));
  // The lookup creates a name that does not exist yet, so none here means the request failed, not
  // that no compositor runs.
  if (selection == XCB_ATOM_NONE) return false;
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
  if (reply == nullptr) return false;
  const bool owned = reply->owner != XCB_WINDOW_NONE;
  std::free(reply);
  return owned;
}

void X11WindowHints::setWindowClass(xcb_connection_t* connection, xcb_window_t window, const std::string& instance,
                                    const std::string& className) {
  // Both names end in a NUL and the size counts both: "a" and "Bc" make the five bytes a, NUL, B,
  // c, NUL.
  std::string value = instance;
  value.push_back('\0');
  value += className;
  value.push_back('\0');
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(value.size()), value.data());
  xcb_flush(connection);
}

}  // namespace trovane
