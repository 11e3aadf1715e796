#include "platform/x11/X11WindowHints.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace trovane {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t found = reply->atom;
  std::free(reply);
  return found;
}

std::vector<xcb_atom_t> stateAtoms(xcb_connection_t* connection) {
  return {atom(connection, "_NET_WM_STATE_STICKY"), atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
          atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
}

void sendToRoot(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                const std::uint32_t (&data)[5]) {
  xcb_client_message_event_t message;
  std::memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = type;
  for (int i = 0; i < 5; ++i) message.data.data32[i] = data[i];
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
}

}  // namespace

void X11WindowHints::setOnAllDesktopsBeforeMapping(xcb_connection_t* connection, xcb_window_t window) {
  const xcb_atom_t netWmState = atom(connection, "_NET_WM_STATE");
  std::vector<xcb_atom_t> states;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr);
  if (reply != nullptr) {
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
      const auto* existing = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
      states.assign(existing, existing + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
  }
  for (const xcb_atom_t state : stateAtoms(connection)) {
    if (state != XCB_ATOM_NONE && std::find(states.begin(), states.end(), state) == states.end()) states.push_back(state);
  }
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(states.size()), states.data());
  const std::uint32_t desktop = allDesktops;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                      32, 1, &desktop);
  xcb_flush(connection);
}

void X11WindowHints::requestOnAllDesktops(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window) {
  constexpr std::uint32_t add = 1;
  constexpr std::uint32_t sourceApplication = 1;
  const auto states = stateAtoms(connection);
  const xcb_atom_t netWmState = atom(connection, "_NET_WM_STATE");
  // Two states per message, as the protocol allows.
  sendToRoot(connection, root, window, netWmState, {add, states[0], states[1], sourceApplication, 0});
  sendToRoot(connection, root, window, netWmState, {add, states[2], 0, sourceApplication, 0});
  sendToRoot(connection, root, window, atom(connection, "_NET_WM_DESKTOP"), {allDesktops, sourceApplication, 0, 0, 0});
  xcb_flush(connection);
}

bool X11WindowHints::compositorRunning(xcb_connection_t* connection, int screenNumber) {
  const xcb_atom_t selection = atom(connection, "_NET_WM_CM_S" + std::to_string(screenNumber));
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
  std::string value = instance;
  value.push_back('\0');
  value += className;
  value.push_back('\0');
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(value.size()), value.data());
  xcb_flush(connection);
}

}  // namespace trovane
