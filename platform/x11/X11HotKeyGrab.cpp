/*
 * Holds one global hot key by grabbing its key on the root window, and turns the key events that
 * follow into single calls of the handler. Registering replaces the earlier key, and the new one
 * is recorded only once all its grabs have succeeded. The event handler stays attached from
 * construction to destruction and ignores events while no grab is recorded. The recorded grab also
 * keeps the exact masks needed to release it.
 */
#include "platform/x11/X11HotKeyGrab.h"

// xkb.h names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>

namespace trovane {

X11HotKeyGrab::X11HotKeyGrab(X11Connection& connection) : connection_(connection) {
  handlerId_ = connection_.addEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
}

X11HotKeyGrab::~X11HotKeyGrab() {
  unregisterHotKey();
  connection_.removeEventHandler(handlerId_);
}

// Builds every union of the locks by doubling the list for each one: Lock 0x2 and Num Lock 0x10
// give 0, 0x2, 0x10, 0x12. An exact grab for 0 alone would miss the key while Caps Lock is on.
std::vector<std::uint16_t> X11HotKeyGrab::lockCombinations(const X11ModifierMasks& masks) {
  std::vector<std::uint16_t> locks{0};
  for (const std::uint16_t lock : {masks.lock, masks.numLock, masks.scrollLock}) {
    if (lock == 0) continue;
    // The count is fixed before the loop because the list grows inside it. Duplicates arise when
    // two locks share a modifier bit.
    const std::size_t count = locks.size();
    for (std::size_t i = 0; i < count; ++i) {
      const auto combined = std::uint16_t(locks[i] | lock);
      if (std::find(locks.begin(), locks.end(), combined) == locks.end()) locks.push_back(combined);
    }
  }
  return locks;
}

std::optional<HotKeyRegistrationFailure> X11HotKeyGrab::registerHotKey(std::uint32_t evdevCode, ModifierKeys modifiers,
                                                                       Handler onPressed) {
  unregisterHotKey();
  if (!connection_.isConnected()) return HotKeyRegistrationFailure::unavailable;
  const xcb_setup_t* setup = xcb_get_setup(connection_.raw());
  // X keycodes are evdev codes plus 8, so Space, 57, becomes 65. The range is checked in 32 bits,
  // before the narrowing to a one-byte keycode could turn 300 into 44.
  const std::uint32_t keycode = evdevCode + 8;
  if (keycode < setup->min_keycode || keycode > setup->max_keycode) return HotKeyRegistrationFailure::unavailable;
  const X11ModifierMasks masks = X11ModifierMasks::read(connection_);
  // A modifier that no key of this keyboard gives cannot be held: the grab would ask for less.
  if ((modifiers.contains(ModifierKeys::alt) && masks.alt == 0) ||
      (modifiers.contains(ModifierKeys::super) && masks.super == 0)) {
    return HotKeyRegistrationFailure::unavailable;
  }
  const std::uint16_t base = masks.mask(modifiers);
  const std::vector<std::uint16_t> locks = lockCombinations(masks);

  // All grabs are requested before the first result is awaited, which saves a round trip for each
  // combination.
  std::vector<xcb_void_cookie_t> cookies;
  cookies.reserve(locks.size());
  for (const std::uint16_t lock : locks) {
    cookies.push_back(xcb_grab_key_checked(connection_.raw(), 1, connection_.root(), std::uint16_t(base | lock),
                                           xcb_keycode_t(keycode), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  }
  std::optional<HotKeyRegistrationFailure> failure;
  for (const auto cookie : cookies) {
    if (const auto error = connection_.check(cookie)) {
      // A conflict outranks other errors, whatever their order, so the loop goes on after the
      // first failure.
      if (!failure || error->code == XCB_ACCESS) {
        failure = error->code == XCB_ACCESS ? HotKeyRegistrationFailure::conflict : HotKeyRegistrationFailure::unavailable;
      }
    }
  }
  if (failure) {
    // Releases the combinations that did succeed; an ungrab of one we never held changes nothing
    // of another client's grab.
    ungrab(xcb_keycode_t(keycode), base, locks);
    return failure;
  }
  makeAutoRepeatDetectable();
  grab_ = Grab{xcb_keycode_t(keycode), base, locks, std::uint16_t(masks.lock | masks.numLock | masks.scrollLock)};
  handler_ = std::move(onPressed);
  keyDown_ = false;
  return std::nullopt;
}

void X11HotKeyGrab::unregisterHotKey() {
  if (grab_) {
    ungrab(grab_->keycode, grab_->modifiers, grab_->lockMasks);
    grab_.reset();
  }
  handler_ = nullptr;
  keyDown_ = false;
}

void X11HotKeyGrab::ungrab(xcb_keycode_t keycode, std::uint16_t modifiers, const std::vector<std::uint16_t>& lockMasks) {
  // The server drops a client's grabs when its connection closes, so nothing is left to release
  // then.
  if (!connection_.isConnected()) return;
  for (const std::uint16_t lock : lockMasks) {
    xcb_ungrab_key(connection_.raw(), keycode, connection_.root(), std::uint16_t(modifiers | lock));
  }
  connection_.sync();
}

// By default a held key repeats as release and press pairs, and each release would clear
// `keyDown_` and let the handler run again. With this flag only the presses repeat. The setting
// belongs to the client, so it is made once; after a failure the next registration tries again.
void X11HotKeyGrab::makeAutoRepeatDetectable() {
  if (autoRepeatDetectable_) return;
  xcb_connection_t* c = connection_.raw();
  const auto use = connection_.reply(xcb_xkb_use_extension_reply, xcb_xkb_use_extension(c, 1, 0));
  if (!use || !use->supported) return;
  const auto flags = connection_.reply(
      xcb_xkb_per_client_flags_reply,
      xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                               XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0));
  autoRepeatDetectable_ = flags && (flags->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT) != 0;
}

void X11HotKeyGrab::handle(const xcb_generic_event_t& event) {
  if (!grab_) return;
  const std::uint8_t code = event.response_type & 0x7f;
  if (code != XCB_KEY_PRESS && code != XCB_KEY_RELEASE) return;
  const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
  if (key.detail != grab_->keycode) return;
  // Releases are taken before the modifier check, because the user may let go of the modifiers
  // first and `keyDown_` would otherwise stay set.
  if (code == XCB_KEY_RELEASE) {
    keyDown_ = false;
    return;
  }
  // The grab is exact: only our modifiers with some locks reach here; the check keeps it so.
  if ((key.state & 0xff & ~grab_->ignoredMask) != grab_->modifiers) return;
  if (keyDown_) return;  // an auto-repeat of the key already down
  // Set before the call: a handler that unregisters or registers a key resets this flag, and a
  // later write would undo that.
  keyDown_ = true;
  if (handler_) {
    const Handler handler = handler_;  // the handler may unregister the key
    handler();
  }
}

}  // namespace trovane
