#include "app/preferences/SummonShortcutChoice.h"
#include "app/preferences/qt/SummonShortcutPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace trovane {
namespace {

constexpr std::uint32_t keyA = 0;
constexpr std::uint32_t keyQ = 12;
constexpr std::uint32_t space = 49;

// A layout with A, Q and a key whose title is only blank, plus the titles every layout has.
KeyTitles layoutTitles(const std::string& a, const std::string& q) {
  KeyTitles titles{{keyA, a}, {keyQ, q}, {1, "  "}, {space, "Space"}};
  for (int n = 1; n <= 12; ++n) {
    if (const auto code = ShelfSummonHotKey::functionKey(n).carbonKeyCode) titles[*code] = "F" + std::to_string(n);
  }
  return titles;
}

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
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(none.isModifierChecked(i));
  EXPECT_EQ(none.acceptedHotKey(), ShelfSummonHotKey::functionKey(6));
  // Blank titles leave the list.
  EXPECT_EQ(indexOf(none, 1), none.keyCodes().size());

  SummonShortcutChoice letter(ShelfSummonHotKey{keyA, ShelfSummonHotKey::Modifiers::command}, [&] { return titles; });
  EXPECT_EQ(letter.keyTitles()[*letter.selectedIndex()], "A");
  EXPECT_TRUE(letter.isModifierChecked(3));
  EXPECT_FALSE(letter.isModifierChecked(0));
  letter.setModifierChecked(3, false);
  EXPECT_FALSE(letter.acceptedHotKey());
  letter.setModifierChecked(2, true);  // Shift alone is not enough
  EXPECT_FALSE(letter.acceptedHotKey());
  letter.setModifierChecked(1, true);
  EXPECT_EQ(letter.acceptedHotKey(),
            (ShelfSummonHotKey{keyA, ShelfSummonHotKey::Modifiers::option | ShelfSummonHotKey::Modifiers::shift}));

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
  EXPECT_EQ(choice.keyCodes()[*choice.selectedIndex()], keyQ);
  EXPECT_EQ(choice.keyTitles()[*choice.selectedIndex()], "A");

  titles.erase(keyQ);
  choice.refreshKeyTitles();
  EXPECT_FALSE(choice.selectedIndex());
  EXPECT_FALSE(choice.acceptedHotKey());
  // Back again: the key the user had chosen comes back chosen.
  titles = layoutTitles("A", "Q");
  choice.refreshKeyTitles();
  ASSERT_TRUE(choice.selectedIndex());
  EXPECT_EQ(choice.keyCodes()[*choice.selectedIndex()], keyQ);
}

TEST(SummonShortcutPickerTest, ApplyFollowsTheChoiceAndTitlesFollowTheLayout) {
  KeyTitles titles = layoutTitles("A", "Q");
  SummonShortcutPicker picker(ShelfSummonHotKey{keyA, ShelfSummonHotKey::Modifiers::command}, [&] { return titles; });
  EXPECT_EQ(picker.keyPicker()->currentText(), "A");
  EXPECT_TRUE(picker.modifierButton(3)->isChecked());
  EXPECT_TRUE(picker.applyButton()->isEnabled());
  picker.modifierButton(3)->setChecked(false);
  EXPECT_FALSE(picker.applyButton()->isEnabled());
  picker.modifierButton(0)->setChecked(true);
  EXPECT_TRUE(picker.applyButton()->isEnabled());
  EXPECT_EQ(picker.choice().acceptedHotKey(), (ShelfSummonHotKey{keyA, ShelfSummonHotKey::Modifiers::control}));

  titles = layoutTitles("Q", "A");
  picker.refreshKeyTitles();
  EXPECT_EQ(picker.keyPicker()->currentText(), "Q");
  EXPECT_TRUE(picker.applyButton()->isEnabled());

  picker.keyPicker()->setCurrentIndex(int(indexOf(picker.choice(), space)));
  picker.modifierButton(0)->setChecked(false);
  EXPECT_FALSE(picker.applyButton()->isEnabled());
}

}  // namespace
}  // namespace trovane
