#include "platform/x11/X11KeyboardLayoutSource.h"

#include "platform/xkb/XkbKeyboardLayout.h"

// xcb's XKB header names a field "explicit", which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include <cstdlib>

namespace trovane {

std::unique_ptr<X11KeyboardLayoutSource> X11KeyboardLayoutSource::make(X11Connection& connection) {
  std::uint8_t firstEvent = 0;
  const int ok = xkb_x11_setup_xkb_extension(connection.raw(), XKB_X11_MIN_MAJOR_XKB_VERSION,
                                             XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                             nullptr, nullptr, &firstEvent, nullptr);
  const std::int32_t device = ok ? xkb_x11_get_core_keyboard_device_id(connection.raw()) : -1;
  // Replies read outside the connection's own calls may have queued events: let it drain them.
  connection.sync();
  if (!ok || device < 0) return nullptr;
  return std::unique_ptr<X11KeyboardLayoutSource>(new X11KeyboardLayoutSource(connection, firstEvent, device));
}

X11KeyboardLayoutSource::X11KeyboardLayoutSource(X11Connection& connection, std::uint8_t firstEvent, std::int32_t device)
    : connection_(&connection), firstEvent_(firstEvent), device_(device) {
  const std::uint16_t events =
      XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  const std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
  xcb_xkb_select_events(connection.raw(), static_cast<xcb_xkb_device_spec_t>(device), events, 0, events, mapParts,
                        mapParts, nullptr);
  handler_ = connection.addEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
  reload();
}

X11KeyboardLayoutSource::~X11KeyboardLayoutSource() { connection_->removeEventHandler(handler_); }

void X11KeyboardLayoutSource::reload() {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (context == nullptr) return;
  // A keymap the server cannot send (it went away meanwhile) is answered with no layout; the
  // library writes its complaints to standard error itself otherwise.
  xkb_context_set_log_fn(context, [](xkb_context*, xkb_log_level, const char*, va_list) {});
  xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context, connection_->raw(), device_, XKB_KEYMAP_COMPILE_NO_FLAGS);
  std::shared_ptr<const KeyboardLayout> layout;
  if (keymap != nullptr) {
    if (xkb_state* state = xkb_x11_state_new_from_device(keymap, connection_->raw(), device_)) {
      group_ = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
      xkb_state_unref(state);
    }
    if (char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1)) {
      layout = XkbKeyboardLayout::fromKeymapText(text, group_);
      std::free(text);
    }
    xkb_keymap_unref(keymap);
  }
  xkb_context_unref(context);
  connection_->sync();
  current_ = std::move(layout);
}

void X11KeyboardLayoutSource::handle(const xcb_generic_event_t& event) {
  if (firstEvent_ == 0 || (event.response_type & 0x7f) != firstEvent_) return;
  // Every XKB event has the same code; its kind is in the second byte.
  const std::uint8_t kind = reinterpret_cast<const std::uint8_t*>(&event)[1];
  if (kind == XCB_XKB_STATE_NOTIFY) {
    const auto& state = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
    // Modifier changes arrive at every key press; only a switch of the group changes the titles.
    if (!(state.changed & XCB_XKB_STATE_PART_GROUP_STATE) || std::uint32_t(state.group) == group_) return;
  } else if (kind != XCB_XKB_NEW_KEYBOARD_NOTIFY && kind != XCB_XKB_MAP_NOTIFY) {
    return;
  }
  reload();
  if (onChanged) onChanged();
}

}  // namespace trovane
