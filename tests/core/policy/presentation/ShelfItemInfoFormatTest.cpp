/*
 * Pins down how an item's date and size are written for a locale. A locale name is first picked
 * from the interface language and the user's locale string, and the date and size checks then pass
 * such names in directly, so the results don't depend on the machine's settings. Dates also take
 * an explicit time zone, while sizes depend on the interface language as well, which is why that
 * test overrides it.
 */
#include "core/policy/presentation/ShelfItemInfoFormat.h"

#include "core/model/AppLocalization.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

TEST(ShelfItemInfoFormatTest, TheUsersLocaleWinsWhenItSpeaksTheInterfaceLanguage) {
  const struct {
    const char* name;
    // The encoding and modifier are dropped, so "en_AU.UTF-8@x" gives "en_AU". If the language
    // part differs from the interface language, the interface's default applies:
    // "de_DE.UTF-8@euro" under English gives "en_US".
    AppLanguage language;
    const char* userLocale;
    const char* expected;
  } cases[] = {
      {"Korean under a Korean region", AppLanguage::korean, "ko_KR.UTF-8", "ko_KR"},
      {"Korean under a British region", AppLanguage::korean, "en_GB.UTF-8", "ko_KR"},
      {"English under a British region", AppLanguage::english, "en_GB.UTF-8", "en_GB"},
      {"English under an Australian region with a modifier", AppLanguage::english, "en_AU.UTF-8@x", "en_AU"},
      {"English under a German region", AppLanguage::english, "de_DE.UTF-8@euro", "en_US"},
      {"English under the C locale", AppLanguage::english, "C.UTF-8", "en_US"},
      {"Korean under POSIX", AppLanguage::korean, "POSIX", "ko_KR"},
      {"nothing set", AppLanguage::english, "", "en_US"},
      {"a language without a region", AppLanguage::korean, "ko", "ko"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShelfItemInfoFormat::localeName(c.language, c.userLocale), c.expected) << c.name;
}

TEST(ShelfItemInfoFormatTest, DatesAreTheLocalesMediumDateAndShortTime) {
  const Date evening = Date::fromUnixSeconds(1797450120.0);  // 2026-12-16 19:42 UTC
  const struct {
    const char* locale;
    // The en_US text has U+202F, a narrow no-break space, before PM, so an ordinary space there
    // would not compare equal.
    const char* expected;
  } cases[] = {
      {"en_US", "Dec 16, 2026, 7:42\u202fPM"},
      {"ko_KR", "2026. 12. 16. 오후 7:42"},
      {"en_GB", "16 Dec 2026, 19:42"},
      {"de_DE", "16.12.2026, 19:42"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShelfItemInfoFormat::date(evening, c.locale, "UTC"), c.expected) << c.locale;
  // Seoul is nine hours ahead of UTC, so 19:42 becomes 04:42 and the day moves on to the 17th.
  EXPECT_EQ(ShelfItemInfoFormat::date(evening, "en_GB", "Asia/Seoul"), "17 Dec 2026, 04:42");
}

TEST(ShelfItemInfoFormatTest, SizesCountInThousandsWithTheLocalesDigitsAndTheInterfacesWordForBytes) {
  const AppLocalization::OverrideLanguage english(AppLanguage::english);
  const struct {
    std::uint64_t bytes;
    const char* locale;
    // The unit steps at powers of 1000, not 1024. One decimal is kept below ten and none above:
    // 1'234'567 is "1.2 MB" but 123'456'789 is "123 MB".
    const char* expected;
  } cases[] = {
      {0, "en_US", "0 bytes"},          {1, "en_US", "1 byte"},         {999, "en_US", "999 bytes"},
      {1000, "en_US", "1 KB"},          {12'345, "en_US", "12 KB"},     {1'234'567, "en_US", "1.2 MB"},
      {2'500'000'000, "en_US", "2.5 GB"}, {1'234'567, "de_DE", "1,2 MB"}, {123'456'789, "en_US", "123 MB"},
      {1'234'567'890'123, "en_GB", "1.2 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShelfItemInfoFormat::size(c.bytes, c.locale), c.expected) << c.bytes << " " << c.locale;
  // Made while the English override is still alive, so the newer override has to win for the
  // Korean word below.
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  EXPECT_EQ(ShelfItemInfoFormat::size(999, "ko_KR"), "999바이트");
  EXPECT_EQ(ShelfItemInfoFormat::size(1'234'567, "ko_KR"), "1.2 MB");
}

}  // namespace
}  // namespace trovane
