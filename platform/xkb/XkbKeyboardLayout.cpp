/*
 * Turns a layout name or a keymap text into a map from virtual key codes to the text each key
 * gives with no modifier held. Both factories compile a keymap in a context that lives only for
 * the call and hand it to XkbKeyboardLayoutBuilder, which reads the keys once and releases it.
 * From then on printedText() only looks in the stored map, where keys without text have no entry.
 */
#include "platform/xkb/XkbKeyboardLayout.h"

#include "foundation/Unicode.h"
#include "platform/xkb/EvdevKeyCodes.h"

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdarg>
#include <utility>

namespace trovane {

namespace {

// Dead keysyms and the spacing characters that stand for their accents.
constexpr std::array<std::pair<xkb_keysym_t, char32_t>, 27> deadKeySpacingCharacters{{
    {XKB_KEY_dead_grave, U'`'},
    {XKB_KEY_dead_acute, U'\u00B4'},
    {XKB_KEY_dead_circumflex, U'^'},
    {XKB_KEY_dead_tilde, U'~'},
    {XKB_KEY_dead_macron, U'\u00AF'},
    {XKB_KEY_dead_breve, U'\u02D8'},
    {XKB_KEY_dead_abovedot, U'\u02D9'},
    {XKB_KEY_dead_diaeresis, U'\u00A8'},
    {XKB_KEY_dead_abovering, U'\u02DA'},
    {XKB_KEY_dead_doubleacute, U'\u02DD'},
    {XKB_KEY_dead_caron, U'\u02C7'},
    {XKB_KEY_dead_cedilla, U'\u00B8'},
    {XKB_KEY_dead_ogonek, U'\u02DB'},
    {XKB_KEY_dead_iota, U'\u037A'},
    {XKB_KEY_dead_voiced_sound, U'\u309B'},
    {XKB_KEY_dead_semivoiced_sound, U'\u309C'},
    {XKB_KEY_dead_abovecomma, U'\u1FBF'},
    {XKB_KEY_dead_abovereversedcomma, U'\u1FFE'},
    {XKB_KEY_dead_doublegrave, U'\u02F5'},
    {XKB_KEY_dead_belowring, U'\u02F3'},
    {XKB_KEY_dead_belowmacron, U'\u02CD'},
    {XKB_KEY_dead_belowcircumflex, U'\uA788'},
    {XKB_KEY_dead_belowtilde, U'\u02F7'},
    {XKB_KEY_dead_currency, U'\u00A4'},
    {XKB_KEY_dead_lowline, U'_'},
    {XKB_KEY_dead_aboveverticalline, U'\u02C8'},
    {XKB_KEY_dead_belowverticalline, U'\u02CC'},
}};

// An unknown layout name is answered with no layout; xkbcommon's own complaints stay quiet.
void quietLog(xkb_context*, xkb_log_level, const char*, va_list) {}

struct Context {
  // Environment variables must not fill in names left null, or the result would depend on the
  // user's session.
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
  Context() {
    if (context) xkb_context_set_log_fn(context, quietLog);
  }
  ~Context() { xkb_context_unref(context); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
};

}  // namespace

// Holds the loop both factories share and owns the keymap it is given: each way out releases it. A
// null keymap means that compiling failed.
struct XkbKeyboardLayoutBuilder {
  // Reads every key of the table in one layout group, no modifier held.
  static std::unique_ptr<XkbKeyboardLayout> fromKeymap(xkb_keymap* keymap, std::uint32_t group) {
    if (keymap == nullptr) return nullptr;
    xkb_state* state = xkb_state_new(keymap);
    if (state == nullptr) {
      xkb_keymap_unref(keymap);
      return nullptr;
    }
    // The last argument locks the group; the zeros leave all modifiers up.
    xkb_state_update_mask(state, 0, 0, 0, 0, 0, group);
    std::map<std::uint32_t, std::string> texts;
    for (const auto& [virtualCode, evdev] : EvdevKeyCodes::table) {
      const xkb_keysym_t* symbols = nullptr;
      // Virtual code 0 maps to evdev 30 and so to keycode 38, the key that prints a on a US
      // layout. The symbols belong to the keymap and are not freed here.
      const int count = xkb_state_key_get_syms(state, evdev + EvdevKeyCodes::xKeycodeOffset, &symbols);
      std::string text;
      for (int i = 0; i < count; ++i) {
        // Dead keys come first because xkb_keysym_to_utf8 has no text for them.
        if (const auto spacing = XkbKeyboardLayout::deadKeySpacingText(symbols[i])) {
          text += *spacing;
          continue;
        }
        char buffer[16] = {};
        const int written = xkb_keysym_to_utf8(symbols[i], buffer, sizeof buffer);
        // The count includes the closing zero byte: the letter a gives 2 and one byte is kept. No
        // text gives 0 and too small a buffer -1, and both are passed over.
        if (written > 1) text.append(buffer, static_cast<std::size_t>(written - 1));
      }
      if (!text.empty()) texts.emplace(virtualCode, std::move(text));
    }
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    return std::unique_ptr<XkbKeyboardLayout>(new XkbKeyboardLayout(std::move(texts)));
  }
};

std::unique_ptr<XkbKeyboardLayout> XkbKeyboardLayout::named(std::string_view layout, std::string_view variant) {
  // xkbcommon would put its default layout in place of an empty name.
  if (layout.empty()) return nullptr;
  const Context context;
  if (context.context == nullptr) return nullptr;
  // A string_view need not end in a zero byte, and names only borrows these pointers.
  const std::string layoutName(layout);
  const std::string variantName(variant);
  const xkb_rule_names names{nullptr, nullptr, layoutName.c_str(), variant.empty() ? nullptr : variantName.c_str(),
                             nullptr};
  return XkbKeyboardLayoutBuilder::fromKeymap(
      xkb_keymap_new_from_names(context.context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS), 0);
}

std::unique_ptr<XkbKeyboardLayout> XkbKeyboardLayout::fromKeymapText(std::string_view keymap, std::uint32_t group) {
  const Context context;
  if (context.context == nullptr) return nullptr;
  return XkbKeyboardLayoutBuilder::fromKeymap(
      xkb_keymap_new_from_buffer(context.context, keymap.data(), keymap.size(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                 XKB_KEYMAP_COMPILE_NO_FLAGS),
      group);
}

std::optional<std::string> XkbKeyboardLayout::printedText(std::uint32_t virtualKeyCode) const {
  const auto found = texts_.find(virtualKeyCode);
  if (found == texts_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> XkbKeyboardLayout::deadKeySpacingText(std::uint32_t keysym) {
  for (const auto& [dead, spacing] : deadKeySpacingCharacters) {
    if (dead != keysym) continue;
    std::string text;
    Unicode::appendUtf8(text, spacing);
    return text;
  }
  return std::nullopt;
}

}  // namespace trovane
