#include "app/preferences/SummonShortcutChoice.h"

#include "foundation/Unicode.h"

namespace trovane {

SummonShortcutChoice::SummonShortcutChoice(const ShelfSummonHotKey& current, KeyTitleSource keyTitles)
    : keyTitleSource_(std::move(keyTitles)), selectedKeyCode_(current.carbonKeyCode.value_or(defaultKeyCode)) {
  for (std::size_t option = 0; option < modifierOptions.size(); ++option) {
    checked_[option] = current.modifiers.contains(modifierOptions[option].modifier);
  }
  refreshKeyTitles();
}

void SummonShortcutChoice::refreshKeyTitles() {
  if (selectedIndex_) selectedKeyCode_ = keyCodes_[*selectedIndex_];
  const KeyTitles fetched = keyTitleSource_ ? keyTitleSource_() : KeyTitles{};
  keyCodes_.clear();
  titles_.clear();
  selectedIndex_.reset();
  for (const std::uint32_t code : ShelfSummonHotKey::availableKeyCodes) {
    const auto title = fetched.find(code);
    if (title == fetched.end() || Unicode::trimmingWhitespaceAndNewlines(title->second).empty()) continue;
    if (code == selectedKeyCode_) selectedIndex_ = keyCodes_.size();
    keyCodes_.push_back(code);
    titles_.push_back(title->second);
  }
}

void SummonShortcutChoice::selectIndex(std::optional<std::size_t> index) {
  if (index && *index >= keyCodes_.size()) index.reset();
  selectedIndex_ = index;
  if (index) selectedKeyCode_ = keyCodes_[*index];
}

std::optional<ShelfSummonHotKey> SummonShortcutChoice::acceptedHotKey() const {
  if (!selectedIndex_) return std::nullopt;
  ShelfSummonHotKey::Modifiers modifiers;
  for (std::size_t option = 0; option < modifierOptions.size(); ++option) {
    if (checked_[option]) modifiers = modifiers | modifierOptions[option].modifier;
  }
  return ShelfSummonHotKey::make(keyCodes_[*selectedIndex_], modifiers);
}

}  // namespace trovane
