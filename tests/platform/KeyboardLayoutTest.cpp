/*
 * Runs the shared keyboard layout contract against the xkb layout and the fake, then checks what
 * only the xkb side has. Key codes are the macOS ones throughout; a table maps them to evdev codes
 * and back. A layout made from a name or a keymap text gives the text a key prints, and
 * KeyboardLayoutKeyNames turns those texts into the upper-cased titles compared here. Making a
 * layout can fail with a null pointer, so tests assert the pointer before using it.
 */
#include "core/policy/hotkey/KeyboardLayoutKeyNames.h"
#include "core/policy/hotkey/ShelfSummonHotKey.h"
#include "platform/fake/FakeKeyboardLayout.h"
#include "platform/xkb/EvdevKeyCodes.h"
#include "platform/xkb/XkbKeyboardLayout.h"
#include "tests/platform/KeyboardLayoutContract.h"

#include <gtest/gtest.h>

#include <set>

namespace trovane {
namespace {

struct XkbKeyboardLayoutFactory {
  static std::unique_ptr<KeyboardLayout> makeUS() { return XkbKeyboardLayout::named("us"); }
};

// The fake is given the very sample the contract compares against, so for it the suite mainly
// shows that texts come back unchanged and that codes outside the sample give nullopt. The xkb
// layout has to arrive at the same texts from its own "us" layout.
struct FakeKeyboardLayoutFactory {
  static std::unique_ptr<KeyboardLayout> makeUS() {
    return std::make_unique<FakeKeyboardLayout>(contract::keyboardLayoutContractSample());
  }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Xkb, KeyboardLayoutContract, XkbKeyboardLayoutFactory);
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, KeyboardLayoutContract, FakeKeyboardLayoutFactory);

namespace {

TEST(EvdevKeyCodesTest, CoversExactlyTheHotKeyKeysOneToOne) {
  const auto& available = ShelfSummonHotKey::availableKeyCodes;
  std::set<std::uint32_t> evdevCodes;
  for (const auto code : available) {
    const auto evdev = EvdevKeyCodes::evdevCode(code);
    ASSERT_TRUE(evdev) << code;
    evdevCodes.insert(*evdev);
    // The way back must give the same code, so a row that is right in one direction only fails
    // here.
    EXPECT_EQ(EvdevKeyCodes::virtualKeyCode(*evdev), code);
  }
  // Two keys sharing an evdev code would collapse into one set entry and make the set smaller than
  // the key list. The table size then rules out rows for keys that are not available as hot keys.
  EXPECT_EQ(evdevCodes.size(), available.size());
  EXPECT_EQ(EvdevKeyCodes::table.size(), available.size());
  // Spot checks against the Linux input codes: A, Z, F1, F11, F12, Space.
  const std::pair<std::uint32_t, std::uint32_t> known[] = {{0, 30}, {6, 44}, {122, 59}, {103, 87}, {111, 88}, {49, 57}};
  for (const auto& [code, evdev] : known) EXPECT_EQ(EvdevKeyCodes::evdevCode(code), evdev) << code;
  // Code 36 is not a hot key key, so it has no evdev code.
  EXPECT_EQ(EvdevKeyCodes::evdevCode(36), std::nullopt);
}

// Titles of the character keys in real layouts: letters, digits, punctuation, dead keys, ß.
TEST(XkbKeyboardLayoutTest, TitlesKeysInNamedLayouts) {
  // Each map is a sample, not the whole layout. Titles are upper-cased texts, which can change
  // their length: key 27 prints ß on "de" and is titled "SS".
  const struct {
    const char* layout;
    std::map<std::uint32_t, std::string> titles;
  } cases[] = {
      {"us", {{0, "A"}, {6, "Z"}, {16, "Y"}, {18, "1"}, {29, "0"}, {27, "-"}, {24, "="}, {33, "["}, {41, ";"},
              {39, "'"}, {42, "\\"}, {43, ","}, {44, "/"}, {50, "`"}, {10, "<"}}},
      {"de", {{0, "A"}, {6, "Y"}, {16, "Z"}, {18, "1"}, {27, "SS"}, {24, "´"}, {50, "^"}, {41, "Ö"}, {39, "Ä"},
              {33, "Ü"}, {30, "+"}, {42, "#"}, {44, "-"}, {10, "<"}}},
      {"fr", {{0, "Q"}, {12, "A"}, {13, "Z"}, {6, "W"}, {41, "M"}, {46, ","}, {18, "&"}, {19, "É"}, {33, "^"},
              {30, "$"}, {39, "Ù"}, {50, "²"}, {42, "*"}}},
  };
  for (const auto& c : cases) {
    const auto layout = XkbKeyboardLayout::named(c.layout);
    ASSERT_TRUE(layout) << c.layout;
    const KeyTitles titles = KeyboardLayoutKeyNames::names(layout.get());
    // A missing key shows up as "(none)" in the failure, where at() alone would throw and end the
    // test.
    for (const auto& [code, title] : c.titles) EXPECT_EQ(titles.count(code) ? titles.at(code) : "(none)", title) << c.layout << " " << code;
    // Beyond the sampled keys, each key that can have a title must have got one in these layouts.
    EXPECT_EQ(titles.size(), KeyboardLayoutKeyNames::keyCodes.size()) << c.layout;
  }
}

TEST(XkbKeyboardLayoutTest, DeadKeysShowTheirSpacingCharacter) {
  const struct {
    const char* layout;
    const char* variant;
    std::uint32_t code;
    const char* text;
  } cases[] = {
      {"de", "", 24, "´"},          // dead_acute
      {"de", "", 50, "^"},          // dead_circumflex
      {"fr", "", 33, "^"},          // dead_circumflex
      {"us", "intl", 39, "´"},      // dead_acute
      {"us", "intl", 50, "`"},      // dead_grave
  };
  for (const auto& c : cases) {
    const auto layout = XkbKeyboardLayout::named(c.layout, c.variant);
    ASSERT_TRUE(layout) << c.layout << "(" << c.variant << ")";
    EXPECT_EQ(layout->printedText(c.code), c.text) << c.layout << "(" << c.variant << ") " << c.code;
  }
  // This function takes an XKB keysym, not a key code, and answers nullopt for a keysym that is
  // not a dead key, such as the plain letter a.
  EXPECT_EQ(XkbKeyboardLayout::deadKeySpacingText(0xfe57), "¨");  // dead_diaeresis
  EXPECT_EQ(XkbKeyboardLayout::deadKeySpacingText(0x61), std::nullopt);  // a
}

// Persian and Afghan layouts put a zero-width joiner on the key left of 1: the layout reports it,
// but no title is made of an invisible character.
TEST(XkbKeyboardLayoutTest, KeysPrintingInvisibleCharactersGetNoTitle) {
  for (const char* name : {"ir", "af"}) {
    const auto layout = XkbKeyboardLayout::named(name);
    ASSERT_TRUE(layout) << name;
    EXPECT_EQ(layout->printedText(50), "\u200D") << name;
    const KeyTitles titles = KeyboardLayoutKeyNames::names(layout.get());
    EXPECT_EQ(titles.count(50), 0u) << name;
    // Exactly one title is missing, so dropping the invisible one costs no other key its title.
    EXPECT_EQ(titles.size(), KeyboardLayoutKeyNames::keyCodes.size() - 1) << name;
  }
}

TEST(XkbKeyboardLayoutTest, UnknownNamesGiveNoLayout) {
  EXPECT_EQ(XkbKeyboardLayout::named("no-such-layout"), nullptr);
  EXPECT_EQ(XkbKeyboardLayout::named("de", "no-such-variant"), nullptr);
  EXPECT_EQ(XkbKeyboardLayout::named(""), nullptr);
  EXPECT_EQ(XkbKeyboardLayout::fromKeymapText("not a keymap"), nullptr);
}

// The form in which a display hands out its keymap, with two layouts.
TEST(XkbKeyboardLayoutTest, ReadsAKeymapTextInTheChosenGroup) {
  // In the symbols line ":2" puts "ru" in the second group, counted from 1, while the group
  // argument below counts from 0. So 0 picks "us" and 1 picks "ru", and key 0 is titled "A" in one
  // and "Ф" in the other.
  const std::string keymap = R"xkb(xkb_keymap {
  xkb_keycodes { include "evdev+aliases(qwerty)" };
  xkb_types { include "complete" };
  xkb_compat { include "complete" };
  xkb_symbols { include "pc+us+ru:2+inet(evdev)" };
};)xkb";
  const auto first = XkbKeyboardLayout::fromKeymapText(keymap, 0);
  const auto second = XkbKeyboardLayout::fromKeymapText(keymap, 1);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(KeyboardLayoutKeyNames::names(first.get()).at(0), "A");
  EXPECT_EQ(KeyboardLayoutKeyNames::names(second.get()).at(0), "Ф");
}

}  // namespace
}  // namespace trovane
