#include "app/preferences/SummonShortcutChoice.h"

#include "foundation/Unicode.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace trovane {

namespace {

// The character keys and Space as they sit on the keyboard, row by row from the top left (the
// key left of 1, the number row, Q to the backslash, A to the quote, the key left of Z, Z to the
// slash, Space).
constexpr std::array<std::uint32_t, 49> keyboardOrder{50, 18, 19, 20, 21, 23, 22, 26, 28, 25, 29, 27, 24,
                                                      12, 13, 14, 15, 17, 16, 32, 34, 31, 35, 33, 30, 42,
                                                      0,  1,  2,  3,  5,  4,  38, 40, 37, 41, 39, 10, 6,
                                                      7,  8,  9,  11, 45, 46, 43, 47, 44, 49};

std::size_t positionOnKeyboard(std::uint32_t code) {
  const auto& available = ShelfSummonHotKey::availableKeyCodes;
  // Function keys come first in the available codes, from F1 to F12.
  if (const auto found = std::find(available.begin(), available.begin() + 12, code); found != available.begin() + 12) {
    return std::size_t(found - available.begin());
  }
  return 12 + std::size_t(std::find(keyboardOrder.begin(), keyboardOrder.end(), code) - keyboardOrder.begin());
}

// Where a key goes in the list: letters (one character with a lower-case form) by title, digits
// by title, function keys from F1 to F12, then the rest as they sit on the keyboard.
std::tuple<int, std::string, std::size_t> readingPlace(std::uint32_t code, const std::string& title) {
  const bool function = ShelfSummonHotKey{code, {}}.isFunctionKey();
  const bool letter = !function && Unicode::graphemeCount(title) == 1 && Unicode::lowercased(title) != title;
  if (letter) return {0, title, positionOnKeyboard(code)};
  if (!function && title.size() == 1 && title[0] >= '0' && title[0] <= '9') return {1, title, positionOnKeyboard(code)};
  return {function ? 2 : 3, std::string(), positionOnKeyboard(code)};
}

}  // namespace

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
  std::vector<std::tuple<std::tuple<int, std::string, std::size_t>, std::uint32_t, std::string>> keys;
  for (const std::uint32_t code : ShelfSummonHotKey::availableKeyCodes) {
    const auto title = fetched.find(code);
    if (title == fetched.end() || Unicode::trimmingWhitespaceAndNewlines(title->second).empty()) continue;
    keys.emplace_back(readingPlace(code, title->second), code, title->second);
  }
  std::sort(keys.begin(), keys.end());
  for (auto& [place, code, title] : keys) {
    if (code == selectedKeyCode_) selectedIndex_ = keyCodes_.size();
    keyCodes_.push_back(code);
    titles_.push_back(std::move(title));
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
