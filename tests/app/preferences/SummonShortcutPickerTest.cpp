/*
 * Exercises the model behind a summon shortcut picker, then the Qt widget that shows it. Each test
 * passes in a callback that reads a local title map by reference, so reassigning the map and
 * calling refreshKeyTitles plays a keyboard layout change. The model holds a key code and four
 * modifier boxes and yields either an accepted hot key or nothing. The widget tests check that the
 * combo box, check boxes and Apply button agree with that result.
 */
#include "app/preferences/SummonShortcutChoice.h"
#include "app/preferences/qt/SummonShortcutPicker.h"
#include "core/model/AppLocalization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace trovane {
namespace {

constexpr std::uint32_t keyA = 0;
constexpr std::uint32_t keyQ = 12;
constexpr std::uint32_t space = 49;

// A layout with A, Q and a key whose title is only blank, plus the titles every layout has.
KeyTitles layoutTitles(const std::string& a, const std::string& q) {
  // Code 1 gets two blanks as its title, which the model must leave out of its list.
  KeyTitles titles{{keyA, a}, {keyQ, q}, {1, "  "}, {space, "Space"}};
  for (int n = 1; n <= 12; ++n) {
    if (const auto code = ShelfSummonHotKey::functionKey(n).carbonKeyCode) titles[*code] = "F" + std::to_string(n);
  }
  return titles;
}

// Gives the list position of a code, or the size of the list when the code is absent, so a result
// equal to keyCodes().size() means the key is not offered. A caller that uses the result as a
// selection needs the key to be listed.
std::size_t indexOf(const SummonShortcutChoice& choice, std::uint32_t code) {
  const auto& codes = choice.keyCodes();
  return std::size_t(std::find(codes.begin(), codes.end(), code) - codes.begin());
}

TEST(SummonShortcutChoiceTest, PresetsAndAllowsOnlyWhatTheHotKeyRulesAllow) {
  KeyTitles titles = layoutTitles("A", "Q");
  SummonShortcutChoice none(ShelfSummonHotKey::none, [&] { return titles; });
  // No hot key: F6, nothing checked, and a function key needs no modifier.
  ASSERT_TRUE(none.selectedIndex());
  EXPECT_EQ(none.keyCodes()[*none.selectedIndex()], SummonShortcutChoice::defaultKeyCode);
  // Boxes are numbered 0 control, 1 option, 2 shift, 3 command, the same order in which the widget
  // shows Ctrl, Alt, Shift, Super.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(none.isModifierChecked(i));
  EXPECT_EQ(none.acceptedHotKey(), ShelfSummonHotKey::functionKey(6));
  // Blank titles leave the list.
  EXPECT_EQ(indexOf(none, 1), none.keyCodes().size());

  SummonShortcutChoice letter(ShelfSummonHotKey{keyA, ShelfSummonHotKey::Modifiers::command}, [&] { return titles; });
  EXPECT_EQ(letter.keyTitles()[*letter.selectedIndex()], "A");
  EXPECT_TRUE(letter.isModifierChecked(3));
  EXPECT_FALSE(letter.isModifierChecked(0));
  // From command+A the steps lead to bare A, refused, then shift+A, refused, then option+shift+A,
  // accepted.
  letter.setModifierChecked(3, false);
  EXPECT_FALSE(letter.acceptedHotKey());
  letter.setModifierChecked(2, true);  // Shift alone is not enough
  EXPECT_FALSE(letter.acceptedHotKey());
  letter.setModifierChecked(1, true);
  EXPECT_EQ(letter.acceptedHotKey(),
            (ShelfSummonHotKey{keyA, ShelfSummonHotKey::Modifiers::option | ShelfSummonHotKey::Modifiers::shift}));

  // Space follows the rule for letters, not the one for function keys: once boxes 1 and 2 are
  // cleared it has no modifier and is refused.
  letter.selectIndex(indexOf(letter, space));
  letter.setModifierChecked(1, false);
  letter.setModifierChecked(2, false);
  EXPECT_FALSE(letter.acceptedHotKey());
  letter.selectIndex(std::nullopt);
  EXPECT_FALSE(letter.acceptedHotKey());
}

TEST(SummonShortcutChoiceTest, ALayoutChangeKeepsTheChosenKeyWhileItHasATitle) {
  KeyTitles titles = layoutTitles("A", "Q");
  SummonShortcutChoice choice(ShelfSummonHotKey{keyQ, ShelfSummonHotKey::Modifiers::control}, [&] { return titles; });
  titles = layoutTitles("Q", "A");  // French: the key of A prints Q and the other way round
  choice.refreshKeyTitles();
  ASSERT_TRUE(choice.selectedIndex());
  // The selection is held by code, so code 12 stays chosen while its title turns from Q to A. Held
  // by title or by row, it would have jumped to the other key.
  EXPECT_EQ(choice.keyCodes()[*choice.selectedIndex()], keyQ);
  EXPECT_EQ(choice.keyTitles()[*choice.selectedIndex()], "A");

  titles.erase(keyQ);
  choice.refreshKeyTitles();
  EXPECT_FALSE(choice.selectedIndex());
  // Control is still checked, so the missing key alone makes the choice unacceptable.
  EXPECT_FALSE(choice.acceptedHotKey());
  // Back again: the key the user had chosen comes back chosen.
  titles = layoutTitles("A", "Q");
  choice.refreshKeyTitles();
  ASSERT_TRUE(choice.selectedIndex());
  EXPECT_EQ(choice.keyCodes()[*choice.selectedIndex()], keyQ);
}

TEST(SummonShortcutChoiceTest, KeysAreListedInReadingOrder) {
  // A US layout: every character key prints its own mark.
  KeyTitles us;
  // The order of these pairs does not matter. The expected list has letters first, then digits,
  // then function keys by number (F10 after F9, not after F1), then the other marks by their place
  // on the keyboard, with Space last.
  const std::pair<std::uint32_t, const char*> keys[] = {
      {0, "A"},  {11, "B"}, {8, "C"},  {2, "D"},  {14, "E"},  {3, "F"},  {5, "G"},  {4, "H"},  {34, "I"},
      {38, "J"}, {40, "K"}, {37, "L"}, {46, "M"}, {45, "N"},  {31, "O"}, {35, "P"}, {12, "Q"}, {15, "R"},
      {1, "S"},  {17, "T"}, {32, "U"}, {9, "V"},  {13, "W"},  {7, "X"},  {16, "Y"}, {6, "Z"},  {29, "0"},
      {18, "1"}, {19, "2"}, {20, "3"}, {21, "4"}, {23, "5"},  {22, "6"}, {26, "7"}, {28, "8"}, {25, "9"},
      {50, "`"}, {27, "-"}, {24, "="}, {33, "["}, {30, "]"},  {42, "\\"}, {41, ";"}, {39, "'"}, {10, "§"},
      {43, ","}, {47, "."}, {44, "/"}, {49, "Space"}};
  for (const auto& [code, title] : keys) us[code] = title;
  for (int n = 1; n <= 12; ++n) us[*ShelfSummonHotKey::functionKey(n).carbonKeyCode] = "F" + std::to_string(n);
  const SummonShortcutChoice choice(ShelfSummonHotKey::none, [&] { return us; });
  std::string listed;
  for (const auto& title : choice.keyTitles()) listed += title + " ";
  EXPECT_EQ(listed,
            "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z 0 1 2 3 4 5 6 7 8 9 F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 "
            "F11 F12 ` - = [ ] \\ ; ' § , . / Space ");

  // A French layout: letters still by their marks, whatever key prints them; accented letters
  // are letters; a dead key and shifted-off marks are among the rest, as they sit.
  KeyTitles french{{0, "Q"}, {12, "A"}, {13, "Z"}, {6, "W"}, {41, "M"}, {18, "&"}, {19, "É"}, {29, "À"},
                   {33, "^"}, {43, ";"}, {49, "Space"}, {122, "F1"}};
  const SummonShortcutChoice azerty(ShelfSummonHotKey::none, [&] { return french; });
  listed.clear();
  // A comes first although its code 12 is higher than the 0 of Q. É (19) and À (29) follow Z as
  // letters, À before É, instead of staying beside the & of code 18.
  for (const auto& title : azerty.keyTitles()) listed += title + " ";
  EXPECT_EQ(listed, "A M Q W Z À É F1 & ^ ; Space ");
  // The codes go along with their titles.
  EXPECT_EQ(azerty.keyCodes().front(), 12u);
  EXPECT_EQ(azerty.keyCodes().back(), 49u);
}

TEST(SummonShortcutPickerTest, ModifierBoxesAndHintUseLinuxKeyNames) {
  for (const auto language : {AppLanguage::korean, AppLanguage::english}) {
    // The language is overridden for as long as this object lives, so it must exist before the
    // picker builds its texts and last to the end of the loop pass.
    const AppLocalization::OverrideLanguage bound(language);
    KeyTitles titles = layoutTitles("A", "Q");
    SummonShortcutPicker picker(ShelfSummonHotKey::none, [&] { return titles; });
    std::vector<std::string> boxes;
    for (std::size_t i = 0; i < 4; ++i) boxes.push_back(picker.modifierButton(i)->text().toStdString());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Ctrl", "Alt", "Shift", "Super"}));
    std::string texts;
    // The search also reaches nested widgets, and joining the labels means the test need not know
    // which one carries the hint.
    for (const QLabel* label : picker.findChildren<QLabel*>()) texts += label->text().toStdString() + "\n";
    EXPECT_NE(texts.find(language == AppLanguage::korean ? "Ctrl, Alt, Super 중 하나" : "need Ctrl, Alt or Super"),
              std::string::npos)
        << texts;
    for (const char* symbol : {"⌘", "⌥", "⌃", "⇧", "Command", "Option"}) {
      EXPECT_EQ(texts.find(symbol), std::string::npos) << symbol << " in " << texts;
    }
  }
}

TEST(SummonShortcutPickerTest, ApplyFollowsTheChoiceAndTitlesFollowTheLayout) {
  KeyTitles titles = layoutTitles("A", "Q");
  SummonShortcutPicker picker(ShelfSummonHotKey{keyA, ShelfSummonHotKey::Modifiers::command}, [&] { return titles; });
  EXPECT_EQ(picker.keyPicker()->currentText(), "A");
  EXPECT_TRUE(picker.modifierButton(3)->isChecked());
  EXPECT_TRUE(picker.applyButton()->isEnabled());
  // In Qt, setChecked emits toggled but not clicked, so Apply has to follow the state of the box
  // and not mouse clicks.
  picker.modifierButton(3)->setChecked(false);
  EXPECT_FALSE(picker.applyButton()->isEnabled());
  picker.modifierButton(0)->setChecked(true);
  EXPECT_TRUE(picker.applyButton()->isEnabled());
  EXPECT_EQ(picker.choice().acceptedHotKey(), (ShelfSummonHotKey{keyA, ShelfSummonHotKey::Modifiers::control}));

  titles = layoutTitles("Q", "A");
  // Code 0 now prints Q. The combo box must show the new title while Apply stays enabled, since
  // neither code nor modifier has changed.
  picker.refreshKeyTitles();
  EXPECT_EQ(picker.keyPicker()->currentText(), "Q");
  EXPECT_TRUE(picker.applyButton()->isEnabled());

  // Combo box rows and positions in the choice run in the same order, so an index found in the
  // model also selects the row.
  picker.keyPicker()->setCurrentIndex(int(indexOf(picker.choice(), space)));
  // Control was the last box still checked, so Space is left bare and Apply goes off.
  picker.modifierButton(0)->setChecked(false);
  EXPECT_FALSE(picker.applyButton()->isEnabled());
}

}  // namespace
}  // namespace trovane
