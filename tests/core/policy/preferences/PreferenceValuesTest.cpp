/*
 * Checks how three preferences (theme, appearance and default transfer operation) travel between
 * stored text and enum values. Reading takes optional text, matches it exactly and falls back to a
 * default for missing or unknown text, so a bad setting never surfaces as an error in these cases.
 * Writing must produce text that reads back as the same value. A separate migration step rewrites
 * one old transfer value, and menu texts depend on the language override in force when they are
 * read.
 */
#include "core/model/AppLocalization.h"
#include "core/policy/preferences/PreferenceValues.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

// Matching is case-sensitive and does not trim: "WarmShelf" and "warmShelf" with a trailing space
// both end up as nativeTeal.
TEST(PreferenceValuesTest, ThemeFromStoredText) {
  const struct {
    std::optional<std::string_view> stored;
    ShelfTheme expected;
  } cases[] = {
      {"warmShelf", ShelfTheme::warmShelf},       {"systemGlass", ShelfTheme::systemGlass},
      {"indigoStudio", ShelfTheme::indigoStudio}, {"WarmShelf", ShelfTheme::nativeTeal},
      {"", ShelfTheme::nativeTeal},               {std::nullopt, ShelfTheme::nativeTeal},
      {"warmShelf ", ShelfTheme::nativeTeal},
  };
  // The dash stands in for a missing value in the failure message, as an empty optional has no
  // text to print.
  for (const auto& c : cases) EXPECT_EQ(ShelfThemes::preference(c.stored), c.expected) << c.stored.value_or("-");
  EXPECT_EQ(ShelfThemes::fallback, ShelfTheme::nativeTeal);
}

TEST(PreferenceValuesTest, AppearanceFromStoredText) {
  const struct {
    std::optional<std::string_view> stored;
    AppearancePreference expected;
  } cases[] = {
      {"dark", AppearancePreference::dark},     {"light", AppearancePreference::light},
      {"Dark", AppearancePreference::system},   {std::nullopt, AppearancePreference::system},
      {"night", AppearancePreference::system},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppearancePreferences::preference(c.stored), c.expected) << c.stored.value_or("-");
  }
  EXPECT_EQ(AppearancePreferences::fallback, AppearancePreference::system);
}

TEST(PreferenceValuesTest, EveryStoredValueReadsBackAsItsCase) {
  std::vector<std::string> themes;
  for (const auto theme : ShelfThemes::allCases) {
    themes.push_back(ShelfThemes::storedValue(theme));
    EXPECT_EQ(ShelfThemes::preference(ShelfThemes::storedValue(theme)), theme);
  }
  // The round trip alone would still pass if writer and reader changed their spelling together.
  // The literal list fixes the spelling, and with it the settings users have already saved, as
  // well as the order of allCases.
  EXPECT_EQ(themes, (std::vector<std::string>{"systemGlass", "warmShelf", "nativeTeal", "indigoStudio"}));
  std::vector<std::string> appearances;
  for (const auto appearance : AppearancePreferences::allCases) {
    appearances.push_back(AppearancePreferences::storedValue(appearance));
    EXPECT_EQ(AppearancePreferences::preference(AppearancePreferences::storedValue(appearance)), appearance);
  }
  EXPECT_EQ(appearances, (std::vector<std::string>{"system", "light", "dark"}));
  // Here only the round trip is checked.
  for (const auto operation : allTransferOperations) {
    EXPECT_EQ(DefaultTransferOperationPreference::operation(DefaultTransferOperationPreference::storedValue(operation)),
              operation);
  }
}

// An unknown operation such as "link" becomes auto_, as does "Copy" with a capital. The enumerator
// has an underscore because auto is a C++ keyword; the stored text has none.
TEST(PreferenceValuesTest, TransferOperationFromStoredText) {
  const struct {
    std::optional<std::string_view> stored;
    TransferOperation expected;
  } cases[] = {
      {"auto", TransferOperation::auto_}, {"copy", TransferOperation::copy},   {"move", TransferOperation::move},
      {"Copy", TransferOperation::auto_}, {"link", TransferOperation::auto_},  {std::nullopt, TransferOperation::auto_},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultTransferOperationPreference::operation(c.stored), c.expected) << c.stored.value_or("-");
  }
  EXPECT_EQ(DefaultTransferOperationPreference::storedValue(TransferOperation::auto_), "auto");
  EXPECT_EQ(DefaultTransferOperationPreference::fallback, TransferOperation::auto_);
}

// The result is the replacement text, and nullopt means the stored value stays as it is. Reading
// "move" still gives move, as the test above shows, so the rewrite is a step of its own. The
// function sees just the text: applied again later, it would also turn a newly chosen move into
// auto.
TEST(PreferenceValuesTest, OnlyALegacyMoveIsRewritten) {
  const struct {
    std::optional<std::string_view> stored;
    std::optional<std::string> rewrite;
  } cases[] = {
      {"move", "auto"}, {"copy", std::nullopt}, {"auto", std::nullopt}, {std::nullopt, std::nullopt}, {"Move", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultTransferOperationPreference::migratedLegacyStoredValue(c.stored), c.rewrite)
        << c.stored.value_or("-");
  }
}

TEST(PreferenceValuesTest, MenuTextsInBothLanguages) {
  // The override is a named object so that it lives on through the reads below; an unnamed
  // temporary would be gone at the end of its statement.
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  EXPECT_EQ(ShelfThemes::menuTitle(), "테마");
  EXPECT_EQ(ShelfThemes::menuDetail(ShelfTheme::warmShelf), "웜 선반");
  EXPECT_EQ(AppearancePreferences::menuTitle(), "화면 모드");
  EXPECT_EQ(AppearancePreferences::menuDetail(AppearancePreference::dark), "다크");
  // The Korean override is still alive here, so this also relies on the newest override winning.
  const AppLocalization::OverrideLanguage english(AppLanguage::english);
  std::vector<std::string> themes;
  for (const auto theme : ShelfThemes::allCases) themes.push_back(ShelfThemes::menuDetail(theme));
  EXPECT_EQ(themes, (std::vector<std::string>{"System Glass", "Warm Shelf", "Native Teal", "Indigo Studio"}));
  std::vector<std::string> appearances;
  for (const auto appearance : AppearancePreferences::allCases) {
    appearances.push_back(AppearancePreferences::menuDetail(appearance));
  }
  EXPECT_EQ(appearances, (std::vector<std::string>{"System", "Light", "Dark"}));
  EXPECT_EQ(AppearancePreferences::menuTitle(), "Appearance");
}

}  // namespace
}  // namespace trovane
