/*
 * Translates between the server's modifier bits and the program's modifier keys. Reading joins two
 * server tables, one from modifiers to keycodes and one from keycodes to keysyms, to find the bits
 * that vary between keyboards. The result is a snapshot: after a mapping change it must be read
 * again, or event states are decoded and grabs are built with stale bits.
 */
#include "platform/x11/X11ModifierMasks.h"

#include "platform/x11/X11Connection.h"

#include <vector>

namespace trovane {
namespace {

constexpr std::uint32_t keysymNumLock = 0xff7f;
constexpr std::uint32_t keysymScrollLock = 0xff14;
constexpr std::uint32_t keysymAltL = 0xffe9;
constexpr std::uint32_t keysymAltR = 0xffea;
constexpr std::uint32_t keysymMetaL = 0xffe7;
constexpr std::uint32_t keysymMetaR = 0xffe8;
constexpr std::uint32_t keysymSuperL = 0xffeb;
constexpr std::uint32_t keysymSuperR = 0xffec;

}  // namespace

X11ModifierMasks X11ModifierMasks::read(X11Connection& connection) {
  X11ModifierMasks masks;
  xcb_connection_t* c = connection.raw();
  const auto modifierMap = connection.reply(xcb_get_modifier_mapping_reply, xcb_get_modifier_mapping(c));
  const xcb_setup_t* setup = xcb_get_setup(c);
  // Both ends are included: keycodes 8 to 255 make 248, which fits the request's one-byte count.
  const auto count = std::uint8_t(setup->max_keycode - setup->min_keycode + 1);
  const auto keyboardMap =
      connection.reply(xcb_get_keyboard_mapping_reply, xcb_get_keyboard_mapping(c, setup->min_keycode, count));
  if (!modifierMap || !keyboardMap) return masks;

  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(keyboardMap.reply.get());
  const int keysymCount = xcb_get_keyboard_mapping_keysyms_length(keyboardMap.reply.get());
  const int perKeycode = keyboardMap->keysyms_per_keycode;
  // The keysyms form one flat array with `perKeycode` entries for each keycode. With a minimum of
  // 8 and 7 entries, keycode 64 starts at 56 * 7 = 392. A match at any shift level or group
  // counts.
  auto keycodeHolds = [&](xcb_keycode_t keycode, std::uint32_t wanted) {
    if (keycode < setup->min_keycode || perKeycode == 0) return false;
    const int first = (keycode - setup->min_keycode) * perKeycode;
    for (int i = 0; i < perKeycode && first + i < keysymCount; ++i) {
      if (keysyms[first + i] == wanted) return true;
    }
    return false;
  };

  const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(modifierMap.reply.get());
  const int perModifier = modifierMap->keycodes_per_modifier;
  // The usual masks are cleared only once both tables have arrived. From here on 0 means that no
  // modifier holds the key, which `registerHotKey` relies on to refuse Alt or Super.
  masks.alt = masks.super = masks.numLock = 0;
  // Rows 3 to 7 are Mod1 to Mod5; the first row holding a key wins.
  for (int row = 3; row < 8; ++row) {
    // The row number is the bit number: row 3 gives 0x8 (Mod1), row 6 gives 0x40 (Mod4).
    const auto bit = std::uint16_t(1u << row);
    for (int i = 0; i < perModifier; ++i) {
      const xcb_keycode_t keycode = keycodes[row * perModifier + i];
      // Rows have equal length, and unused places in them hold 0.
      if (keycode == 0) continue;
      // Meta counts as Alt, so a keyboard with only Meta keys on a modifier still has an Alt bit.
      if (masks.alt == 0 && (keycodeHolds(keycode, keysymAltL) || keycodeHolds(keycode, keysymAltR) ||
                             keycodeHolds(keycode, keysymMetaL) || keycodeHolds(keycode, keysymMetaR))) {
        masks.alt = bit;
      }
      if (masks.super == 0 && (keycodeHolds(keycode, keysymSuperL) || keycodeHolds(keycode, keysymSuperR))) {
        masks.super = bit;
      }
      if (masks.numLock == 0 && keycodeHolds(keycode, keysymNumLock)) masks.numLock = bit;
      if (masks.scrollLock == 0 && keycodeHolds(keycode, keysymScrollLock)) masks.scrollLock = bit;
    }
  }
  return masks;
}

// Lock and pointer button bits in the state are ignored.
ModifierKeys X11ModifierMasks::keys(std::uint16_t state) const {
  ModifierKeys keys;
  if (state & shift) keys = keys | ModifierKeys::shift;
  if (state & control) keys = keys | ModifierKeys::control;
  if (alt != 0 && (state & alt)) keys = keys | ModifierKeys::alt;
  if (super != 0 && (state & super)) keys = keys | ModifierKeys::super;
  return keys;
}

// A key whose mask is 0 adds nothing to the result, so a caller that must not lose it has to test
// for that first. Control and Alt on Mod1 give 0x4 | 0x8 = 0xc.
std::uint16_t X11ModifierMasks::mask(ModifierKeys keys) const {
  std::uint16_t result = 0;
  if (keys.contains(ModifierKeys::shift)) result |= shift;
  if (keys.contains(ModifierKeys::control)) result |= control;
  if (keys.contains(ModifierKeys::alt)) result |= alt;
  if (keys.contains(ModifierKeys::super)) result |= super;
  return result;
}

}  // namespace trovane
