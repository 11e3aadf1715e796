#pragma once

#include "core/policy/hotkey/KeyboardLayoutKeyNames.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// The one global key combination that toggles the shelf: a virtual key code and the modifier
// keys held with it. Stored as text under the preference "shelfSummonHotKey".
struct ShelfSummonHotKey {
  // The hot key's own modifier bits (not the drag monitor's, not the window system's).
  struct Modifiers {
    std::uint32_t rawValue = 0;

    static const Modifiers control;  // 1
    static const Modifiers option;   // 2
    static const Modifiers shift;    // 4
    static const Modifiers command;  // 8
    static const Modifiers all;      // 15

    constexpr bool contains(Modifiers other) const { return (rawValue & other.rawValue) == other.rawValue; }
    constexpr bool intersects(Modifiers other) const { return (rawValue & other.rawValue) != 0; }
    constexpr Modifiers operator|(Modifiers other) const { return Modifiers{rawValue | other.rawValue}; }
    bool operator==(const Modifiers&) const = default;
  };

  // No value: no hot key.
  std::optional<std::uint32_t> carbonKeyCode;
  Modifiers modifiers;

  // No key code, no modifiers. A hot key is no hot key exactly when it equals this.
  static const ShelfSummonHotKey none;

  // Every key a hot key may use: F1 to F12, the character keys, then Space (49). 61 codes.
  static const std::array<std::uint32_t, 61> availableKeyCodes;

  // F<n> without modifiers for n from 1 to 12; `none` for any other n.
  static ShelfSummonHotKey functionKey(int number);
  // A hot key of exactly these values, when allowed: the key is one of `availableKeyCodes`,
  // the modifier bits are at most 15, and a key other than a function key is held with
  // Control, Option or Command (Shift alone, or nothing, is refused).
  static std::optional<ShelfSummonHotKey> make(std::uint32_t keyCode, Modifiers modifiers);

  bool isFunctionKey() const;

  // "none", "f1" to "f12" for a bare function key, else "v1:<key code>:<modifier bits>".
  std::string storedValue() const;
  // Reads the stored form; anything unreadable or refused gives `none`.
  static ShelfSummonHotKey fromStoredValue(std::optional<std::string_view> storedValue);
  // The hot key in effect when only older settings exist: a stored value wins; without one a
  // legacy switch that is off gives `none`, otherwise F6. The evidence plays no part.
  static ShelfSummonHotKey migrated(std::optional<std::string_view> storedValue, std::optional<bool> legacyEnabled,
                                    bool hasPreviousLaunchEvidence);

  // The fixed choices of the hot-key menus: none, F5, F6, F1 to F4, F7 to F12.
  static const std::vector<ShelfSummonHotKey>& menuOrder();
  // `menuOrder`, with `hotKey` appended when it is not among the fixed choices.
  static std::vector<ShelfSummonHotKey> menuOrder(const ShelfSummonHotKey& including);

  // The titles of the current keyboard layout, with "F1" to "F12" and "Space" set; read
  // afresh on every call. Main thread only.
  static KeyTitles keyTitles();
  // "F<n>" for a function key, "Space" for 49, the layout's title for another available key
  // (exactly as given, unless it is blank: then the custom-key text); no value for a key code
  // outside `availableKeyCodes`.
  static std::optional<std::string> keyTitle(std::uint32_t keyCode, const KeyTitles& titles);
  static std::optional<std::string> keyTitle(std::uint32_t keyCode) { return keyTitle(keyCode, keyTitles()); }

  // The names Linux desktops give the modifier keys, in the order their shortcut editors write
  // them: Control, Option and Command are the keys marked Ctrl, Alt and Super there. The same in
  // every language.
  struct ModifierName {
    Modifiers modifier;
    std::string_view name;
  };
  static constexpr std::array<ModifierName, 4> modifierNames{
      {{Modifiers{1}, "Ctrl"}, {Modifiers{2}, "Alt"}, {Modifiers{4}, "Shift"}, {Modifiers{8}, "Super"}}};

  // The modifiers' names followed by the key title, joined with "+" ("Ctrl+Alt+Shift+Super+G",
  // "F6"); "없음" rendered when there is no key or it has no title. Display only: the stored
  // value keeps the modifier bits.
  std::string displayTitle(const KeyTitles& titles) const;
  std::string displayTitle() const { return displayTitle(keyTitles()); }
  std::string menuTitle(const KeyTitles& titles) const;
  std::string menuTitle() const { return menuTitle(keyTitles()); }
  // The text shown when the hot key cannot be registered; no value for `none`.
  std::optional<std::string> registrationFailureMessage() const;

  bool operator==(const ShelfSummonHotKey&) const = default;
};

inline constexpr ShelfSummonHotKey::Modifiers ShelfSummonHotKey::Modifiers::control{1};
inline constexpr ShelfSummonHotKey::Modifiers ShelfSummonHotKey::Modifiers::option{2};
inline constexpr ShelfSummonHotKey::Modifiers ShelfSummonHotKey::Modifiers::shift{4};
inline constexpr ShelfSummonHotKey::Modifiers ShelfSummonHotKey::Modifiers::command{8};
inline constexpr ShelfSummonHotKey::Modifiers ShelfSummonHotKey::Modifiers::all{15};
inline constexpr ShelfSummonHotKey ShelfSummonHotKey::none{};

}  // namespace trovane

template <>
struct std::hash<trovane::ShelfSummonHotKey> {
  std::size_t operator()(const trovane::ShelfSummonHotKey& hotKey) const noexcept;
};
