#pragma once

#include "platform/KeyboardLayout.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// A keyboard layout compiled by xkbcommon from the system's XKB data, read once when it is
// made. Works without a display: a layout is named as in the XKB rules ("us", "de", "fr"),
// or handed over as a keymap in the XKB text format (as an X server gives it out).
class XkbKeyboardLayout final : public KeyboardLayout {
 public:
  // No value when the XKB data has no such layout or variant.
  static std::unique_ptr<XkbKeyboardLayout> named(std::string_view layout, std::string_view variant = {});
  // `group` picks one of the keymap's layouts (0 is the first); no value when the text is not
  // a keymap.
  static std::unique_ptr<XkbKeyboardLayout> fromKeymapText(std::string_view keymap, std::uint32_t group = 0);

  std::optional<std::string> printedText(std::uint32_t virtualKeyCode) const override;

  // The spacing character shown for a dead keysym ("´" for dead_acute); no value for other
  // keysyms and for dead keys that have no spacing form.
  static std::optional<std::string> deadKeySpacingText(std::uint32_t keysym);

 private:
  explicit XkbKeyboardLayout(std::map<std::uint32_t, std::string> texts) : texts_(std::move(texts)) {}
  std::map<std::uint32_t, std::string> texts_;

  friend struct XkbKeyboardLayoutBuilder;
};

}  // namespace trovane
