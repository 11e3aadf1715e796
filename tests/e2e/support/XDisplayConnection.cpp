/*
 * Wraps one xcb connection and turns its request and reply pairs into plain answers. The
 * constructor connects and stores the root and size of the screen the display name selects; the
 * other methods send requests on that connection. Most wait for their reply at once, so each costs
 * a round trip, and a failed reply becomes an empty or negative answer rather than an exception.
 * The grab questions really take the grab for a moment, then give it back and sync before they
 * answer.
 */
#include "tests/e2e/support/XDisplayConnection.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace trovane::e2e {

XDisplayConnection::XDisplayConnection(const std::string& display) {
  int screenNumber = 0;
  // xcb_connect returns an object even on failure, so the error has to be asked for and the object
  // still released. The destructor does not run when the constructor throws, hence the disconnect
  // by hand.
  connection_ = xcb_connect(display.c_str(), &screenNumber);
  if (xcb_connection_has_error(connection_)) {
    xcb_disconnect(connection_);
    throw std::runtime_error("cannot connect to X display " + display);
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // The screens come as a list without random access, so the iterator is stepped to the chosen
  // one; for screen 0 it stays where it is.
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  root_ = screens.data->root;
  screenWidth_ = screens.data->width_in_pixels;
  screenHeight_ = screens.data->height_in_pixels;
}

XDisplayConnection::~XDisplayConnection() { xcb_disconnect(connection_); }

// The 0 asks the server to create the atom if nobody has used the name yet, so XCB_ATOM_NONE here
// means that the request failed.
xcb_atom_t XDisplayConnection::atom(const std::string& name) const {
  const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data());
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection_, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::optional<std::string> XDisplayConnection::property(xcb_window_t window, xcb_atom_t property) const {
  // The length limit counts units of four bytes, so up to 4 MiB are read and anything beyond is
  // cut off. The property is left in place.
  const auto cookie = xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 20);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection_, cookie, nullptr), &std::free);
  // Type none means that the window lacks the property. One that exists but is empty gives an
  // empty string instead.
  if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
  const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
  // The length is in bytes already, whatever the format.
  return std::string(bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// Reads the bytes as 32-bit values without checking the property's type, so it serves window lists
// as well as numbers. A remainder is dropped: 10 bytes give two values.
std::optional<std::vector<std::uint32_t>> XDisplayConnection::cardinals(xcb_window_t window,
                                                                        xcb_atom_t property) const {
  const auto bytes = this->property(window, property);
  if (!bytes) return std::nullopt;
  std::vector<std::uint32_t> values(bytes->size() / 4);
  std::memcpy(values.data(), bytes->data(), values.size() * 4);
  return values;
}

void XDisplayConnection::sync() const {
  // The server handles one client's requests in order, so this reply, whose content is of no
  // interest, shows that the earlier ones are done.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool XDisplayConnection::keyboardIsGrabbedElsewhere() const {
  auto* reply = xcb_grab_keyboard_reply(
      connection_, xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
      nullptr);
  const bool grabbedElsewhere = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
  // A grab that succeeds must be undone at once, or this connection would keep the keyboard from
  // the program under test.
  if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
  std::free(reply);
  sync();
  return grabbedElsewhere;
}

bool XDisplayConnection::pointerCanBeGrabbed() const {
  auto* reply = xcb_grab_pointer_reply(
      connection_,
      xcb_grab_pointer(connection_, 0, root_, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                       XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
      nullptr);
  const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
  if (grabbed) xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
  std::free(reply);
  // Makes sure the release has reached the server before the caller goes on, for instance to start
  // a drag.
  sync();
  return grabbed;
}

bool XDisplayConnection::selectionIsOwned(const std::string& selection) const {
  auto* reply = xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom(selection)), nullptr);
  const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
  std::free(reply);
  return owned;
}

// Climbs from the focused window through its parents until it meets `window`. A focus of none or
// pointer root names no window, so the answer is then false; a failed tree query ends the climb
// the same way.
bool XDisplayConnection::hasKeyboardFocus(xcb_window_t window) const {
  auto* focus = xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
  xcb_window_t at = focus ? focus->focus : xcb_window_t(XCB_WINDOW_NONE);
  std::free(focus);
  // Up from the focused window to the root.
  while (at != XCB_WINDOW_NONE && at != XCB_INPUT_FOCUS_POINTER_ROOT && at != root_) {
    if (at == window) return true;
    auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, at), nullptr);
    at = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
  }
  return false;
}

}  // namespace trovane::e2e
