/*
 * Checks the shelf's summon hot key from its making to its display. A key is a key code with
 * modifier bits; it is validated, written as short text, read back, migrated from an older on/off
 * setting, listed in a menu and given a title. Titles of character keys come from the current
 * keyboard layout, while function keys and Space have fixed ones. Two settings reach beyond a
 * single call, the language override and the layout source, so tests that need them hold a scoped
 * object for as long as the results are read.
 */
#include "core/model/AppLocalization.h"
#include "core/policy/hotkey/KeyboardLayoutKeyNames.h"
#include "core/policy/hotkey/ShelfSummonHotKey.h"
#include "platform/fake/FakeKeyboardLayout.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace trovane {
namespace {

using Modifiers = ShelfSummonHotKey::Modifiers;

// The stored forms below show the bits: control and option together make 3, shift is 4 and command
// is 8. Values from 0 to 15 therefore cover every combination, and 16 is the first unknown bit.
constexpr Modifiers noModifiers{};
constexpr Modifiers control = Modifiers::control;
constexpr Modifiers option = Modifiers::option;
constexpr Modifiers shift = Modifiers::shift;
constexpr Modifiers command = Modifiers::command;

// Builds a key without the checks of `make`, so tests can also hold combinations that `make`
// refuses, such as code 36 with command.
ShelfSummonHotKey key(std::uint32_t code, Modifiers modifiers) { return ShelfSummonHotKey{code, modifiers}; }

// Installs a current keyboard layout for the length of a test.
class CurrentLayout {
 public:
  // The lambda keeps its own shared pointer, so the layout lives as long as the source is
  // installed. A null layout still installs a source, one that answers with no layout.
  explicit CurrentLayout(std::shared_ptr<const KeyboardLayout> layout) {
    KeyboardLayoutKeyNames::setCurrentLayoutSource([layout] { return layout; });
  }
  // Clears the source instead of restoring an earlier one, so two of these must not be nested: the
  // end of the inner one would leave the outer without its layout.
  ~CurrentLayout() { KeyboardLayoutKeyNames::setCurrentLayoutSource(nullptr); }
  // A copy would clear the source when it is destroyed, while the original still counts on it.
  CurrentLayout(const CurrentLayout&) = delete;
  CurrentLayout& operator=(const CurrentLayout&) = delete;
};

// Numbers outside 1 to 12 give `none`. The codes do not follow the numbers: F5 and F6 are 96 and
// 97, but F1 is 122 and F12 is 111.
TEST(ShelfSummonHotKeyTest, FunctionKeysByNumber) {
  const struct {
    int number;
    ShelfSummonHotKey expected;
  } cases[] = {
      {0, ShelfSummonHotKey::none},  {13, ShelfSummonHotKey::none},  {-6, ShelfSummonHotKey::none},
      {1, key(122, noModifiers)},    {5, key(96, noModifiers)},      {6, key(97, noModifiers)},
      {12, key(111, noModifiers)},
  };
  for (const auto& c : cases) EXPECT_EQ(ShelfSummonHotKey::functionKey(c.number), c.expected) << c.number;
  EXPECT_TRUE(ShelfSummonHotKey::functionKey(6).isFunctionKey());
  EXPECT_FALSE(ShelfSummonHotKey::none.isFunctionKey());
  EXPECT_FALSE(key(49, command).isFunctionKey());
}

TEST(ShelfSummonHotKeyTest, AvailableKeysAreFunctionKeysThenCharacterKeysThenSpace) {
  const auto& codes = ShelfSummonHotKey::availableKeyCodes;
  // The first twelve codes stand for F1 to F12 in that order.
  EXPECT_EQ(std::vector<std::uint32_t>(codes.begin(), codes.begin() + 12),
            (std::vector<std::uint32_t>{122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111}));
  EXPECT_EQ(codes.back(), 49u);
  // 61 distinct codes: 12 function keys, Space and 48 character keys. Collecting them in a set
  // makes a duplicate show up as a smaller number.
  EXPECT_EQ(std::unordered_set<std::uint32_t>(codes.begin(), codes.end()).size(), 61u);
  for (const std::uint32_t left : {36u, 48u}) EXPECT_EQ(std::count(codes.begin(), codes.end(), left), 0) << left;
}

// A character key or Space needs control, option or command; shift alone is not enough, but may be
// added. A function key needs no modifier at all. An unknown modifier bit or a code outside the
// available keys is refused whatever else is held.
TEST(ShelfSummonHotKeyTest, AllowsOnlyAvailableKeysWithEnoughModifiers) {
  const struct {
    std::uint32_t code;
    Modifiers modifiers;
    bool allowed;
  } cases[] = {
      {0, shift, false},           {0, control, true},          {0, noModifiers, false},
      {0, shift | command, true},  {97, noModifiers, true},     {97, shift, true},
      {36, command, false},        {48, command, false},        {49, option, true},
      {49, shift, false},          {0, Modifiers{16}, false},   {97, Modifiers{16}, false},
      {50, Modifiers::all, true},  {10, option, true},          {200, command, false},
  };
  for (const auto& c : cases) {
    const auto made = ShelfSummonHotKey::make(c.code, c.modifiers);
    EXPECT_EQ(made.has_value(), c.allowed) << c.code << " " << c.modifiers.rawValue;
    if (made) {
      EXPECT_EQ(*made, key(c.code, c.modifiers));
    }
  }
}

// A bare function key is stored under its short name. Other keys become "v1", the code and the
// modifier bits in decimal, so control with option on code 0 gives "v1:0:3".
TEST(ShelfSummonHotKeyTest, StoredForms) {
  const struct {
    ShelfSummonHotKey hotKey;
    const char* stored;
  } cases[] = {
      {ShelfSummonHotKey::none, "none"},
      {ShelfSummonHotKey::functionKey(6), "f6"},
      {ShelfSummonHotKey::functionKey(12), "f12"},
      {key(97, shift), "v1:97:4"},
      {key(97, command), "v1:97:8"},
      {key(49, command), "v1:49:8"},
      {key(0, control | option), "v1:0:3"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.hotKey.storedValue(), c.stored);
}

// Tries each available code with all 16 modifier combinations and skips those that `make` refuses.
// `none` has no key code and cannot come from `make`, so it is checked separately at the end.
TEST(ShelfSummonHotKeyTest, EveryAllowedKeyReadsBackAsItself) {
  for (const std::uint32_t code : ShelfSummonHotKey::availableKeyCodes) {
    for (std::uint32_t bits = 0; bits <= 15; ++bits) {
      if (const auto hotKey = ShelfSummonHotKey::make(code, Modifiers{bits})) {
        EXPECT_EQ(ShelfSummonHotKey::fromStoredValue(hotKey->storedValue()), *hotKey) << hotKey->storedValue();
      }
    }
  }
  EXPECT_EQ(ShelfSummonHotKey::fromStoredValue(ShelfSummonHotKey::none.storedValue()), ShelfSummonHotKey::none);
}

// Text that cannot be read gives `none` instead of an error. After "f" comes a number from 1 to
// 12, where a plus sign or a leading zero is accepted. The "v1" form is split at colons with empty
// parts dropped, so "v1::49:8" still has its three parts, while "v1:49:8:1" has one too many. The
// result must also be an allowed key: "v1:0:4" is well formed, but shift alone is not enough. Both
// oversized numbers would wrap to valid values, 49 and 8, if they were cut to 32 bits.
TEST(ShelfSummonHotKeyTest, ReadsStoredText) {
  const struct {
    std::optional<std::string_view> stored;
    ShelfSummonHotKey expected;
  } cases[] = {
      {"f12", ShelfSummonHotKey::functionKey(12)},
      {"f1", ShelfSummonHotKey::functionKey(1)},
      {"f06", ShelfSummonHotKey::functionKey(6)},
      {"f+6", ShelfSummonHotKey::functionKey(6)},
      {"F6", ShelfSummonHotKey::none},
      {"f6 ", ShelfSummonHotKey::none},
      {"f13", ShelfSummonHotKey::none},
      {"f0", ShelfSummonHotKey::none},
      {"f-6", ShelfSummonHotKey::none},
      {"f", ShelfSummonHotKey::none},
      {"fa", ShelfSummonHotKey::none},
      {"f99999999999999999999", ShelfSummonHotKey::none},
      {"v1:49:8", key(49, command)},
      {"v1::49:8", key(49, command)},
      {":v1:49:8:", key(49, command)},
      {"v1:+49:8", key(49, command)},
      {"v1:97:0", ShelfSummonHotKey::functionKey(6)},
      {"v2:49:8", ShelfSummonHotKey::none},
      {"v1:0:4", ShelfSummonHotKey::none},
      {"v1:49:16", ShelfSummonHotKey::none},
      {"v1:36:8", ShelfSummonHotKey::none},
      {"v1:49:8:1", ShelfSummonHotKey::none},
      {"v1:49", ShelfSummonHotKey::none},
      {"v1: 49:8", ShelfSummonHotKey::none},
      {"v1:-49:8", ShelfSummonHotKey::none},
      {"v1:4294967345:8", ShelfSummonHotKey::none},  // 2^32 + 49: beyond 32 bits
      {"v1:49:4294967304", ShelfSummonHotKey::none},
      {"none", ShelfSummonHotKey::none},
      {"", ShelfSummonHotKey::none},
      {std::nullopt, ShelfSummonHotKey::none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShelfSummonHotKey::fromStoredValue(c.stored), c.expected) << c.stored.value_or("(no value)");
  }
}

// A stored value settles the matter, even when it is unreadable: "garbage" gives `none`, not F6.
// The old switch counts only when nothing is stored, and then F6 is the answer unless the switch
// was explicitly off.
TEST(ShelfSummonHotKeyTest, MigratesFromTheLegacySwitch) {
  const auto f6 = ShelfSummonHotKey::functionKey(6);
  const struct {
    std::optional<std::string_view> stored;
    std::optional<bool> legacy;
    ShelfSummonHotKey expected;
  } cases[] = {
      {std::nullopt, std::nullopt, f6},
      {std::nullopt, true, f6},
      {std::nullopt, false, ShelfSummonHotKey::none},
      {"none", std::nullopt, ShelfSummonHotKey::none},
      {"none", true, ShelfSummonHotKey::none},
      {"f2", false, ShelfSummonHotKey::functionKey(2)},
      {"garbage", true, ShelfSummonHotKey::none},
  };
  for (const auto& c : cases) {
    // In these cases the third argument must make no difference, so each row runs with both
    // values.
    for (const bool evidence : {false, true}) {
      EXPECT_EQ(ShelfSummonHotKey::migrated(c.stored, c.legacy, evidence), c.expected)
          << c.stored.value_or("(no value)") << " " << evidence;
    }
  }
}

// The fixed menu has `none` first, then F5 and F6, then the other function keys by number, 13
// entries in all. A current key already among them leaves the list as it is; any other is appended
// as the fourteenth.
TEST(ShelfSummonHotKeyTest, MenuOrderAppendsOnlyACustomKey) {
  const auto& order = ShelfSummonHotKey::menuOrder();
  ASSERT_EQ(order.size(), 13u);
  EXPECT_EQ(order[0], ShelfSummonHotKey::none);
  std::vector<std::string> stored;
  for (const auto& hotKey : order) stored.push_back(hotKey.storedValue());
  EXPECT_EQ(stored, (std::vector<std::string>{"none", "f5", "f6", "f1", "f2", "f3", "f4", "f7", "f8", "f9", "f10",
                                              "f11", "f12"}));
  EXPECT_EQ(ShelfSummonHotKey::menuOrder(ShelfSummonHotKey::functionKey(7)), order);
  EXPECT_EQ(ShelfSummonHotKey::menuOrder(ShelfSummonHotKey::none), order);
  const auto withCustom = ShelfSummonHotKey::menuOrder(key(49, command));
  ASSERT_EQ(withCustom.size(), 14u);
  EXPECT_EQ(withCustom.back(), key(49, command));
}

// A layout title made only of whitespace, or missing, is replaced by the custom-key text, but " D
// " is kept with its spaces. The layout's entries for F1 and Space are ignored. Codes that are not
// available, 36 and 300, have no title at all.
TEST(ShelfSummonHotKeyTest, TitlesKeysFromTheLayoutWithFixedFunctionAndSpaceTitles) {
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  const KeyTitles titles{{0, "A"}, {1, "   "}, {2, " D "}, {3, "\n"}, {122, "layout F1"}, {49, "layout space"}};
  const struct {
    std::uint32_t code;
    std::optional<std::string> expected;
  } cases[] = {
      {0, "A"},         {1, "사용자 지정 키"}, {2, " D "},       {3, "사용자 지정 키"},  {4, "사용자 지정 키"},
      {122, "F1"},      {111, "F12"},          {49, "Space"},    {36, std::nullopt}, {300, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ShelfSummonHotKey::keyTitle(c.code, titles), c.expected) << c.code;
}

// Control, option and command appear as Ctrl, Alt and Super, and the order in which the flags were
// combined does not matter. A key without a code, or with an unavailable one, shows the text for
// no key even if modifiers are set.
TEST(ShelfSummonHotKeyTest, DisplayTitlesNameTheLinuxModifiersInFixedOrderJoinedWithPlus) {
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  const KeyTitles titles{{0, "A"}, {1, " "}};
  const struct {
    ShelfSummonHotKey hotKey;
    const char* expected;
  } cases[] = {
      {key(0, command | option | control), "Ctrl+Alt+Super+A"},
      {key(0, Modifiers::all), "Ctrl+Alt+Shift+Super+A"},
      {key(96, shift), "Shift+F5"},
      {key(49, option), "Alt+Space"},
      {key(96, {}), "F5"},
      {key(0, command | shift), "Shift+Super+A"},
      {key(1, command), "Super+사용자 지정 키"},
      {ShelfSummonHotKey::none, "없음"},
      {key(36, command), "없음"},
      {ShelfSummonHotKey{std::nullopt, command}, "없음"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.hotKey.displayTitle(titles), c.expected);
}

TEST(ShelfSummonHotKeyTest, MenuAndFailureTextsInBothLanguages) {
  const KeyTitles titles{{0, "A"}};
  {
    // The inner block ends this override before the English one below begins.
    const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
    EXPECT_EQ(ShelfSummonHotKey::none.menuTitle(titles), "선반 소환 단축키");
    EXPECT_EQ(key(0, control).menuTitle(titles), "Ctrl+A로 선반 열기");
    EXPECT_EQ(ShelfSummonHotKey::functionKey(6).registrationFailureMessage(),
              "F6 단축키를 등록하지 못했습니다 — 메뉴의 '선반 열기'로 여십시오.");
    // With no key there is nothing to register, hence no failure text.
    EXPECT_EQ(ShelfSummonHotKey::none.registrationFailureMessage(), std::nullopt);
  }
  const AppLocalization::OverrideLanguage english(AppLanguage::english);
  EXPECT_EQ(ShelfSummonHotKey::none.menuTitle(titles), "Shelf Summon Shortcut");
  EXPECT_EQ(key(0, control).menuTitle(titles), "Open Shelf with Ctrl+A");
  EXPECT_EQ(ShelfSummonHotKey::none.displayTitle(titles), "None");
  EXPECT_EQ(key(1, command).displayTitle(titles), "Super+Custom Key");
  // The key keeps its ASCII quotes, so the English table finds it.
  EXPECT_EQ(key(49, command).registrationFailureMessage(),
            "Couldn't register the Super+Space shortcut — open the shelf with 'Open Shelf' in the menu.");
}

// Goes through three layouts in turn, each installed in place of the last, to show that titles are
// looked up again and not kept from an earlier layout.
TEST(ShelfSummonHotKeyTest, KeyTitlesFollowTheCurrentLayout) {
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  {
    const CurrentLayout layout(std::make_shared<FakeKeyboardLayout>(
        std::map<std::uint32_t, std::string>{{0, "a"}, {12, "q"}, {122, "not a title"}}));
    const KeyTitles titles = ShelfSummonHotKey::keyTitles();
    EXPECT_EQ(titles.at(0), "A");
    EXPECT_EQ(titles.at(12), "Q");
    EXPECT_EQ(titles.at(122), "F1");
    EXPECT_EQ(titles.at(111), "F12");
    EXPECT_EQ(titles.at(49), "Space");
    // Two character keys from the layout, twelve function keys and Space. The layout's own text
    // for 122 adds no entry, since that code already has its fixed title.
    EXPECT_EQ(titles.size(), 2u + 12u + 1u);
    EXPECT_EQ(key(0, command).displayTitle(), "Super+A");
  }
  {
    // The same code 0 now prints "q", so its title has to change from "A" to "Q".
    const CurrentLayout layout(std::make_shared<FakeKeyboardLayout>(std::map<std::uint32_t, std::string>{{0, "q"}}));
    EXPECT_EQ(key(0, command).displayTitle(), "Super+Q");
    EXPECT_EQ(ShelfSummonHotKey::keyTitle(0), "Q");
  }
  // No layout can be had: fixed titles stay, other keys show the custom-key text.
  const CurrentLayout none(nullptr);
  // Only the twelve function keys and Space are left.
  EXPECT_EQ(ShelfSummonHotKey::keyTitles().size(), 13u);
  EXPECT_EQ(key(0, command).displayTitle(), "Super+사용자 지정 키");
  EXPECT_EQ(ShelfSummonHotKey::functionKey(5).displayTitle(), "F5");
}

// Upper-casing may lengthen a text: "ß" becomes "SS" and the "ﬁ" ligature becomes "FI". One
// control or invisible character drops the whole key, even beside a visible letter, as codes 3 and
// 8 show. Return, Space and function keys are left out whatever the layout prints for them.
TEST(KeyboardLayoutKeyNamesTest, UpperCasesPrintedTextAndLeavesOutUnprintableKeys) {
  const FakeKeyboardLayout layout({
      {0, "a"},
      {27, "ß"},
      {19, "é"},
      {33, "^"},
      {41, "ö"},
      {1, ""},
      {2, "\x1b"},
      {3, "x\u0085"},
      {4, "\x7f"},
      {5, "ﬁ"},
      {6, "\u200D"},  // zero-width joiner: invisible as a title
      {7, "\u00AD"},  // soft hyphen
      {8, "\u0628\u200C"},
      {36, "\r"},      // Return: not a character key of the hot key
      {49, " "},       // Space: titled elsewhere
      {122, "F1"},     // function keys: titled elsewhere
      {50, "\xff"},    // broken UTF-8 is repaired, not passed on
  });
  const KeyTitles expected{{0, "A"},  {27, "SS"}, {19, "É"}, {33, "^"},
                           {41, "Ö"}, {5, "FI"},  {50, "\uFFFD"}};
  EXPECT_EQ(KeyboardLayoutKeyNames::names(&layout), expected);
  EXPECT_TRUE(KeyboardLayoutKeyNames::names(nullptr).empty());
  EXPECT_TRUE(KeyboardLayoutKeyNames::names(&layout).count(36) == 0);
}

// The menu supplies 13 keys. The "f6" read from text equals the F6 already there and adds nothing,
// while F6 with command is a different key and makes 14.
TEST(ShelfSummonHotKeyTest, EqualKeysHashAlike) {
  std::unordered_set<ShelfSummonHotKey> keys;
  for (const auto& hotKey : ShelfSummonHotKey::menuOrder()) keys.insert(hotKey);
  keys.insert(ShelfSummonHotKey::fromStoredValue("f6"));
  keys.insert(key(97, command));
  EXPECT_EQ(keys.size(), 14u);
  // Looks the key up through a separately parsed copy, which is found only if equal keys also have
  // equal hashes.
  EXPECT_TRUE(keys.count(ShelfSummonHotKey::fromStoredValue("v1:97:8")));
}

}  // namespace
}  // namespace trovane
