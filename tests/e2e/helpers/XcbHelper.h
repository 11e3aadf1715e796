#pragma once

// What the helper programs that speak xcb share: saying a line on standard output that a scenario
// waits for, interning an atom, sending client messages and selection answers.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace trovane::e2e {

inline void sayLine(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

inline xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return value;
}

// Says how a receiver finished a drop when `event` is its XdndFinished (of type `finished`):
// "drop finished accepted=<0|1>", and "drop finished without its target" first when the message
// does not name the receiver's window, as no correct receiver sends it. True when it was one.
inline bool sayIfDropFinished(const xcb_generic_event_t* event, xcb_atom_t finished) {
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE || finished == XCB_ATOM_NONE) return false;
  const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
  if (client->type != finished) return false;
  if (client->data.data32[0] == XCB_WINDOW_NONE) sayLine("drop finished without its target");
  sayLine((client->data.data32[1] & 1u) != 0 ? "drop finished accepted=1" : "drop finished accepted=0");
  return true;
}

// Says which window answered a position when `event` is an XdndStatus (of type `status`):
// "status from <window, decimal> accept=<0|1>". True when it was one.
inline bool sayIfStatus(const xcb_generic_event_t* event, xcb_atom_t status) {
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE || status == XCB_ATOM_NONE) return false;
  const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
  if (client->type != status) return false;
  char line[64];
  std::snprintf(line, sizeof line, "status from %u accept=%u", unsigned(client->data.data32[0]),
                unsigned(client->data.data32[1] & 1u));
  sayLine(line);
  return true;
}

// Sends a format-32 client message of `type` to `to`.
inline void sendClientMessage(xcb_connection_t* c, xcb_window_t to, xcb_atom_t type, const std::uint32_t (&data)[5],
                              std::uint32_t mask = XCB_EVENT_MASK_NO_EVENT) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = to;
  message.type = type;
  std::memcpy(message.data.data32, data, sizeof data);
  xcb_send_event(c, 0, to, mask, reinterpret_cast<const char*>(&message));
  xcb_flush(c);
}

// Answers a selection request: the value is in `property` of the requestor, or none was given
// (`served` false).
inline void sendSelectionNotify(xcb_connection_t* c, const xcb_selection_request_event_t& request, xcb_atom_t property,
                                bool served) {
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = served ? property : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
  xcb_flush(c);
}

// Asks the window manager to place `window` where the program says, as scenarios compute
// positions from the geometry they gave.
inline void setPlacementHints(xcb_connection_t* c, xcb_window_t window, int x, int y, int width, int height) {
  std::uint32_t hints[18] = {};
  hints[0] = 1 | 2 | 4 | 8;  // user position and size, program position and size
  hints[1] = std::uint32_t(x);
  hints[2] = std::uint32_t(y);
  hints[3] = std::uint32_t(width);
  hints[4] = std::uint32_t(height);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

}  // namespace trovane::e2e
