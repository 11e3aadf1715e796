#pragma once

#include "core/policy/hotkey/ShelfSummonHotKey.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trovane {

// What the summon shortcut picker shows and what it would answer, without the dialog: the keys
// of the current keyboard layout with their titles, the chosen key and the four modifiers.
class SummonShortcutChoice {
 public:
  // The check boxes, titled with the modifiers' names as the menu writes them, in every language.
  static constexpr const auto& modifierOptions = ShelfSummonHotKey::modifierNames;
  // F6, chosen when the preset is no hot key.
  static constexpr std::uint32_t defaultKeyCode = 97;

  using KeyTitleSource = std::function<KeyTitles()>;

  // Preset with `current`; `keyTitles` is asked at every refresh.
  SummonShortcutChoice(const ShelfSummonHotKey& current, KeyTitleSource keyTitles);

  // Rebuilds the key list from fresh titles, keeping the chosen key when it still has a title
  // (no key is chosen when it lost its title).
  void refreshKeyTitles();

  // The keys with a title, in reading order: letters and digits by title, F1 to F12, then the
  // other keys as they sit on the keyboard, Space last.
  const std::vector<std::uint32_t>& keyCodes() const { return keyCodes_; }
  // The titles as the layout gives them, in the order of `keyCodes`.
  const std::vector<std::string>& keyTitles() const { return titles_; }
  std::optional<std::size_t> selectedIndex() const { return selectedIndex_; }
  void selectIndex(std::optional<std::size_t> index);
  bool isModifierChecked(std::size_t option) const { return checked_.at(option); }
  void setModifierChecked(std::size_t option, bool checked) { checked_.at(option) = checked; }

  // The key with the checked modifiers when the combination is allowed; no value when no key is
  // chosen or the rules refuse it (a character key needs Control, Option or Command).
  std::optional<ShelfSummonHotKey> acceptedHotKey() const;

 private:
  KeyTitleSource keyTitleSource_;
  std::vector<std::uint32_t> keyCodes_;
  std::vector<std::string> titles_;
  std::optional<std::size_t> selectedIndex_;
  std::uint32_t selectedKeyCode_;
  std::array<bool, 4> checked_{};
};

}  // namespace trovane
