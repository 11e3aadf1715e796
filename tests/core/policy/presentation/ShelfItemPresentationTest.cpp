/*
 * Checks the text and choices shown for a shelf item: context menu verbs, accessibility action
 * names, info rows and the note about the state of its source. The presentations are built from
 * plain values such as a file count or a few strings, and their titles follow the current
 * interface language. Tests of translated text therefore hold an AppLocalization::OverrideLanguage
 * in scope while they ask for it. Expected lists are compared whole, so order matters as much as
 * content.
 */
#include "core/model/AppLocalization.h"
#include "core/policy/presentation/ShelfAccessibilityActionPresentation.h"
#include "core/policy/presentation/ShelfItemContextMenuPresentation.h"
#include "core/policy/presentation/ShelfItemInfoPresentation.h"
#include "core/policy/presentation/ShelfSourceStatePresentation.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

using Verb = ShelfItemContextMenuPresentation::Verb;
using Row = ShelfItemInfoPresentation::Row;

// The number of file URLs alone decides the menu: one or more gives the full list in this order,
// none leaves just the removal verb.
TEST(ShelfItemContextMenuPresentationTest, OffersEveryVerbOnlyForItemsThatCarryFiles) {
  const std::vector<Verb> all{Verb::open, Verb::quickLook, Verb::revealInFinder, Verb::tag, Verb::getInfo, Verb::removeFromShelf};
  const struct {
    int count;
    // The count as the presentation stores it. Negative input is clamped, so -2 is kept as 0 and
    // gives the same menu as an empty item.
    int kept;
    std::vector<Verb> verbs;
  } cases[] = {
      {3, 3, all},
      {1, 1, all},
      {0, 0, {Verb::removeFromShelf}},
      {-2, 0, {Verb::removeFromShelf}},
  };
  for (const auto& c : cases) {
    const ShelfItemContextMenuPresentation presentation(c.count);
    EXPECT_EQ(presentation.fileURLCount, c.kept) << c.count;
    EXPECT_EQ(presentation.verbs(), c.verbs) << c.count;
  }
}

TEST(ShelfItemContextMenuPresentationTest, TitlesEveryVerbInBothLanguages) {
  const struct {
    Verb verb;
    const char* korean;
    const char* english;
  } cases[] = {
      {Verb::open, "열기", "Open"},
      {Verb::quickLook, "미리보기", "Preview"},
      {Verb::revealInFinder, "폴더에서 보기", "Show in Folder"},
      {Verb::tag, "태그", "Tags"},
      {Verb::getInfo, "정보 가져오기", "Get Info"},
      {Verb::removeFromShelf, "선반에서 제거", "Remove from Shelf"},
  };
  // Ties the table to allVerbs: a verb added there without a row here fails at once instead of
  // going untested. The assertion compares sizes only, so a duplicate row could still hide a gap.
  ASSERT_EQ(std::size(cases), ShelfItemContextMenuPresentation::allVerbs.size());
  for (const auto& c : cases) {
    {
      // The inner braces end the Korean override before the English one is made, so the two never
      // overlap.
      const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
      EXPECT_EQ(ShelfItemContextMenuPresentation::title(c.verb), c.korean);
    }
    const AppLocalization::OverrideLanguage english(AppLanguage::english);
    EXPECT_EQ(ShelfItemContextMenuPresentation::title(c.verb), c.english);
  }
}

// Follows the same rule as the context menu, reduced to two actions: revealing needs at least one
// file URL, removing is offered even with none.
TEST(ShelfAccessibilityActionPresentationTest, NamesRevealOnlyForFilesAndRemoveAlways) {
  const struct {
    int count;
    AppLanguage language;
    std::vector<std::string> names;
  } cases[] = {
      {2, AppLanguage::korean, {"폴더에서 보기", "선반에서 제거"}},
      {1, AppLanguage::english, {"Show in Folder", "Remove from Shelf"}},
      {0, AppLanguage::korean, {"선반에서 제거"}},
      {-1, AppLanguage::english, {"Remove from Shelf"}},
  };
  for (const auto& c : cases) {
    // Must outlive the customActionNames() call below, since the names are expected in the
    // language of this case.
    const AppLocalization::OverrideLanguage language(c.language);
    const ShelfAccessibilityActionPresentation presentation(c.count);
    EXPECT_EQ(presentation.fileURLCount, std::max(c.count, 0));
    EXPECT_EQ(presentation.customActionNames(), c.names) << c.count;
  }
}

TEST(ShelfItemInfoPresentationTest, ListsTheNameAndThenOnlyPresentNonEmptyValues) {
  const ShelfItemInfoPresentation full{"report.pdf", "PDF document", "12 KB", "1 May 2024", "2 May 2024", "/home/me"};
  // Covers both ways for a value to be missing: the creation date and location are nullopt, the
  // modification date is present but empty. Neither kind may produce a row, so just the name and
  // size remain.
  const ShelfItemInfoPresentation sparse{"", "", "3 bytes", std::nullopt, std::string(), std::nullopt};
  const struct {
    // The same two values are reused for both languages, which shows that row titles are looked up
    // when rows() runs and not when the presentation is built. The values themselves stay as
    // given, such as "12 KB" under Korean.
    ShelfItemInfoPresentation presentation;
    AppLanguage language;
    std::vector<Row> rows;
  } cases[] = {
      {full,
       AppLanguage::korean,
       {{"이름", "report.pdf"},
        {"종류", "PDF document"},
        {"크기", "12 KB"},
        {"생성일", "1 May 2024"},
        {"수정일", "2 May 2024"},
        {"위치", "/home/me"}}},
      {full,
       AppLanguage::english,
       {{"Name", "report.pdf"},
        {"Kind", "PDF document"},
        {"Size", "12 KB"},
        {"Created", "1 May 2024"},
        {"Modified", "2 May 2024"},
        {"Where", "/home/me"}}},
      // An empty name still has its row; an empty kind does not.
      {sparse, AppLanguage::korean, {{"이름", ""}, {"크기", "3 bytes"}}},
      {sparse, AppLanguage::english, {{"Name", ""}, {"Size", "3 bytes"}}},
  };
  for (const auto& c : cases) {
    const AppLocalization::OverrideLanguage language(c.language);
    EXPECT_EQ(c.presentation.rows(), c.rows);
  }
}

TEST(ShelfSourceStatePresentationTest, MarksEveryStateButVerifiedInBothLanguages) {
  const struct {
    ShelfSourceState state;
    AppLanguage language;
    // No suffix means no mark: for the verified state the label is the bare name, without a
    // separator. For the other states the label is the name, the separator and this same suffix.
    std::optional<std::string> suffix;
    std::string label;
  } cases[] = {
      {ShelfSourceState::verified, AppLanguage::korean, std::nullopt, "Report"},
      {ShelfSourceState::verified, AppLanguage::english, std::nullopt, "Report"},
      {ShelfSourceState::missing, AppLanguage::korean, "원본을 찾을 수 없습니다", "Report — 원본을 찾을 수 없습니다"},
      {ShelfSourceState::missing, AppLanguage::english, "Original not found", "Report — Original not found"},
      {ShelfSourceState::replaced, AppLanguage::korean, "원본이 바뀌었을 수 있습니다", "Report — 원본이 바뀌었을 수 있습니다"},
      {ShelfSourceState::replaced, AppLanguage::english, "The original may have changed", "Report — The original may have changed"},
      {ShelfSourceState::unverifiable, AppLanguage::korean, "원본을 확인하지 못했습니다", "Report — 원본을 확인하지 못했습니다"},
      {ShelfSourceState::unverifiable, AppLanguage::english, "Could not check the original", "Report — Could not check the original"},
  };
  for (const auto& c : cases) {
    const AppLocalization::OverrideLanguage language(c.language);
    EXPECT_EQ(ShelfSourceStatePresentation::metadataSuffix(c.state), c.suffix);
    EXPECT_EQ(ShelfSourceStatePresentation::accessibilityLabel("Report", c.state), c.label);
  }
  // The separator is a space, an em dash (U+2014) and a space.
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  // An empty name does not drop the separator, so the label begins with a space. The bytes are
  // spelled out so that a look-alike dash or a different space in the source can't slip through.
  EXPECT_EQ(ShelfSourceStatePresentation::accessibilityLabel("", ShelfSourceState::missing),
            "\x20\xE2\x80\x94\x20원본을 찾을 수 없습니다");
}

}  // namespace
}  // namespace trovane
