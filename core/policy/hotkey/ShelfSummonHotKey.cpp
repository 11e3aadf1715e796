/*
 * Validates, stores, reads back and titles the key combination that summons the shelf. Stored text
 * in the long form is split into numbers and handed to `make`, so it obeys the same rules as a new
 * combination; the short function-key form goes through `functionKey` and its fixed table. Text
 * that cannot be read becomes `none`. Character-key titles depend on the keyboard layout, while
 * function keys and Space have fixed names.
 */
#include "core/policy/hotkey/ShelfSummonHotKey.h"

#include "core/model/LocalizedText.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <type_traits>

namespace trovane {

namespace {

// F1 to F12, in this order.
constexpr std::array<std::uint32_t, 12> functionCodes{122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};
constexpr std::uint32_t spaceKeyCode = 49;

// The 12 function codes, 48 character codes and Space fill the 61 slots exactly. A larger size
// would leave zeros at the end, and 0 is itself a character key's code, so the size must follow
// the tables.
constexpr std::array<std::uint32_t, 61> makeAvailableKeyCodes() {
  std::array<std::uint32_t, 61> codes{};
  std::size_t next = 0;
  for (const auto code : functionCodes) codes[next++] = code;
  for (const auto code : KeyboardLayoutKeyNames::keyCodes) codes[next++] = code;
  codes[next] = spaceKeyCode;
  return codes;
}

// 1 to 12 for a function-key code.
std::optional<int> functionNumber(std::uint32_t keyCode) {
  // The position in the table gives the number: 97 sits at index 5, so it is F6.
  const auto found = std::find(functionCodes.begin(), functionCodes.end(), keyCode);
  if (found == functionCodes.end()) return std::nullopt;
  return static_cast<int>(found - functionCodes.begin()) + 1;
}

// A whole text read as a decimal number of type T: one optional sign, then digits only. A
// number out of T's range, or a minus on anything but zero for an unsigned T, reads as none.
template <typename T>
std::optional<T> decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // from_chars stops at the first non-digit without an error, so "12x" is caught by the end check.
  // A second sign fails as well, because an unsigned target accepts none.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (negative) {
    if constexpr (std::is_unsigned_v<T>) {
      if (magnitude != 0) return std::nullopt;
      return T{0};
    } else {
      // The negative side reaches one further: with a 32-bit int, 2147483648 passes here but is
      // refused below when there is no minus.
      if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + 1) return std::nullopt;
      // Taking one off before negating avoids overflow at the lowest value: 5 becomes 4, then -4,
      // then -5. For zero the subtraction wraps, the cast gives -1, and the result is 1 - 1 = 0.
      return static_cast<T>(-static_cast<std::int64_t>(magnitude - 1) - 1);
    }
  }
  if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
  return static_cast<T>(magnitude);
}

}  // namespace

const std::array<std::uint32_t, 61> ShelfSummonHotKey::availableKeyCodes = makeAvailableKeyCodes();

ShelfSummonHotKey ShelfSummonHotKey::functionKey(int number) {
  if (number < 1 || number > 12) return none;
  return ShelfSummonHotKey{functionCodes[static_cast<std::size_t>(number - 1)], Modifiers{}};
}

std::optional<ShelfSummonHotKey> ShelfSummonHotKey::make(std::uint32_t keyCode, Modifiers modifiers) {
  if (std::find(availableKeyCodes.begin(), availableKeyCodes.end(), keyCode) == availableKeyCodes.end()) {
    return std::nullopt;
  }
  // Comparing by size catches every stray bit only while `all` is an unbroken run of low bits.
  if (modifiers.rawValue > Modifiers::all.rawValue) return std::nullopt;
  const bool isFunction = functionNumber(keyCode).has_value();
  // Function keys may stand alone. Other keys need more than Shift, since a plain or shifted key
  // is what ordinary typing produces.
  if (!isFunction && !modifiers.intersects(Modifiers::control | Modifiers::option | Modifiers::command)) {
    return std::nullopt;
  }
  return ShelfSummonHotKey{keyCode, modifiers};
}

bool ShelfSummonHotKey::isFunctionKey() const { return carbonKeyCode && functionNumber(*carbonKeyCode); }

std::string ShelfSummonHotKey::storedValue() const {
  if (!carbonKeyCode) return "none";
  // The short form has no room for modifiers: code 97 alone is stored as "f6", but with modifier
  // bits 1 it becomes "v1:97:1".
  if (const auto number = functionNumber(*carbonKeyCode); number && modifiers.rawValue == 0) {
    return "f" + std::to_string(*number);
  }
  return "v1:" + std::to_string(*carbonKeyCode) + ":" + std::to_string(modifiers.rawValue);
}

ShelfSummonHotKey ShelfSummonHotKey::fromStoredValue(std::optional<std::string_view> storedValue) {
  if (!storedValue) return none;
  const std::string_view text = *storedValue;
  // A number outside the range, as in "f13", falls through to the split below and ends as `none`
  // because it gives a single piece.
  if (text.size() > 1 && text.front() == 'f') {
    if (const auto number = decimal<int>(text.substr(1)); number && *number >= 1 && *number <= 12) {
      return functionKey(*number);
    }
  }
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0; start <= text.size();) {
    // Without a further colon, find returns npos and min turns it into the text's length, so the
    // next start lies past the end and stops the loop. Empty pieces are dropped: "v1::97:0" reads
    // like "v1:97:0".
    const std::size_t colon = std::min(text.find(':', start), text.size());
    if (colon > start) pieces.push_back(text.substr(start, colon - start));
    start = colon + 1;
  }
  if (pieces.size() != 3 || pieces[0] != "v1") return none;
  const auto keyCode = decimal<std::uint32_t>(pieces[1]);
  const auto modifierBits = decimal<std::uint32_t>(pieces[2]);
  if (!keyCode || !modifierBits) return none;
  // Readable numbers can still break the rules: "v1:0:0" names a character key without modifiers,
  // so `make` refuses it and the answer is `none`.
  return make(*keyCode, Modifiers{*modifierBits}).value_or(none);
}

ShelfSummonHotKey ShelfSummonHotKey::migrated(std::optional<std::string_view> storedValue,
                                              std::optional<bool> legacyEnabled, bool /*hasPreviousLaunchEvidence*/) {
  // A stored value wins over the legacy flag even when it reads as `none`. Without one, a missing
  // flag counts as enabled and gives F6.
  if (storedValue) return fromStoredValue(storedValue);
  return legacyEnabled.value_or(true) ? functionKey(6) : none;
}

const std::vector<ShelfSummonHotKey>& ShelfSummonHotKey::menuOrder() {
  static const std::vector<ShelfSummonHotKey> order{none,           functionKey(5),  functionKey(6),  functionKey(1),
                                                    functionKey(2), functionKey(3),  functionKey(4),  functionKey(7),
                                                    functionKey(8), functionKey(9),  functionKey(10), functionKey(11),
                                                    functionKey(12)};
  return order;
}

std::vector<ShelfSummonHotKey> ShelfSummonHotKey::menuOrder(const ShelfSummonHotKey& including) {
  std::vector<ShelfSummonHotKey> order = menuOrder();
  // A combination outside the standard list goes last, and one already listed is not repeated.
  if (std::find(order.begin(), order.end(), including) == order.end()) order.push_back(including);
  return order;
}

KeyTitles ShelfSummonHotKey::keyTitles() {
  KeyTitles titles = KeyboardLayoutKeyNames::current();
  for (std::size_t i = 0; i < functionCodes.size(); ++i) titles[functionCodes[i]] = "F" + std::to_string(i + 1);
  titles[spaceKeyCode] = "Space";
  return titles;
}

std::optional<std::string> ShelfSummonHotKey::keyTitle(std::uint32_t keyCode, const KeyTitles& titles) {
  if (const auto number = functionNumber(keyCode)) return "F" + std::to_string(*number);
  if (keyCode == spaceKeyCode) return std::string("Space");
  // This check precedes the lookup, so a code outside the list gets no title even if `titles` has
  // an entry for it.
  if (std::find(availableKeyCodes.begin(), availableKeyCodes.end(), keyCode) == availableKeyCodes.end()) {
    return std::nullopt;
  }
  const auto found = titles.find(keyCode);
  if (found != titles.end() && !Unicode::trimmingWhitespaceAndNewlines(found->second).empty()) return found->second;
  // Reached when the layout has no title for the key or a blank one, so an available key still
  // shows something.
  return L(LocalizedText("사용자 지정 키"));
}

std::string ShelfSummonHotKey::displayTitle(const KeyTitles& titles) const {
  const auto title = carbonKeyCode ? keyTitle(*carbonKeyCode, titles) : std::nullopt;
  if (!title) return L(LocalizedText("없음"));
  std::string text;
  // The order of modifierNames decides the order of the prefixes, whatever order the keys were
  // pressed in.
  for (const auto& [modifier, name] : modifierNames) {
    if (modifiers.contains(modifier)) text.append(name).append("+");
  }
  return text + *title;
}

std::string ShelfSummonHotKey::menuTitle(const KeyTitles& titles) const {
  if (*this == none) return L(LocalizedText("선반 소환 단축키"));
  return L(LocalizedText::format("{0}로 선반 열기", displayTitle(titles)));
}

std::optional<std::string> ShelfSummonHotKey::registrationFailureMessage() const {
  if (*this == none) return std::nullopt;
  return L(LocalizedText::format("{0} 단축키를 등록하지 못했습니다 — 메뉴의 '선반 열기'로 여십시오.", displayTitle()));
}

}  // namespace trovane

// Mixes shifted copies of the key code into the modifier hash, so swapping the two numbers usually
// changes the result. Collisions remain possible, and equality settles them.
std::size_t std::hash<trovane::ShelfSummonHotKey>::operator()(const trovane::ShelfSummonHotKey& hotKey) const noexcept {
  const std::size_t code = hotKey.carbonKeyCode ? std::hash<std::uint32_t>()(*hotKey.carbonKeyCode) : 0x9e3779b9u;
  return code ^ (std::hash<std::uint32_t>()(hotKey.modifiers.rawValue) + 0x9e3779b97f4a7c15ull + (code << 6) + (code >> 2));
}
