/*
 * Follows a text from a Korean key with numbered placeholders to what is shown.
 * LocalizedText::format turns the inserted values into strings, and AppLocalization::render picks
 * the template for a language and fills in the values by index. The language comes from a thread's
 * override, else from the configured choice, and system defers to the preferred languages. Tests
 * that depend on the configured language use the fixture, because that setting and the language
 * source are shared by the whole program and must be put back after each test.
 */
#include "core/model/AppLocalization.h"
#include "core/model/LocalizedText.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakePreferredLanguages.h"

#include <gtest/gtest.h>

#include <thread>

namespace trovane {
namespace {

// Installs fixed preferred languages for the duration of a test.
class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override { AppLocalization::setPreferredLanguagesSource(&languages_); }
  void TearDown() override {
    // The source is a pointer to a member of this fixture, so it has to be withdrawn before the
    // fixture is destroyed. Resetting the configured language keeps one test's choice from
    // reaching the next.
    AppLocalization::setPreferredLanguagesSource(nullptr);
    AppLocalization::configure(AppLanguage::system);
  }
  FakePreferredLanguages languages_{{"ko-KR"}};
};

TEST(LocalizedTextFormatTest, InsertsEachValueAsText) {
  // The right side is built from ready-made strings, so the number must already be text when
  // format returns, before anything is rendered.
  EXPECT_EQ(LocalizedText::format("{0}개 중 {1}", 2, "x"), LocalizedText("{0}개 중 {1}", {"2", "x"}));
  EXPECT_EQ(LocalizedText::format("{0}{1}{2}{3}{4}", "a", -12, std::string("b"), std::string_view("c"), std::size_t{7}),
            LocalizedText("{0}{1}{2}{3}{4}", {"a", "-12", "b", "c", "7"}));
  EXPECT_EQ(LocalizedText::format("{0} {1}", true, false).arguments, (std::vector<std::string>{"true", "false"}));
}

// A char is an integer type, so converting it as a number would insert 65 for 'A' and 39 for the
// quote.
TEST(LocalizedTextFormatTest, ACharacterIsInsertedAsItself) {
  EXPECT_EQ(LocalizedText::format("{0}{1}", 'A', '\'').arguments, (std::vector<std::string>{"A", "'"}));
}

// The shortest text that reads back as the same value is expected. A stream's default six digits
// would cut the first case to 0.123457, while seventeen digits would show 0.1 as
// 0.10000000000000001. A float must be converted at its own precision, since 0.1f widened to
// double is about 0.100000001490116.
TEST(LocalizedTextFormatTest, FloatingPointValuesKeepEveryDigitAndNoMore) {
  const struct {
    const char* name;
    std::string text;
    const char* expected;
  } cases[] = {
      {"more digits than a stream shows", LocalizedText::argumentText(0.1234567891), "0.1234567891"},
      {"a half", LocalizedText::argumentText(1.5), "1.5"},
      {"a whole number", LocalizedText::argumentText(3.0), "3"},
      {"a tenth, not its binary expansion", LocalizedText::argumentText(0.1), "0.1"},
      {"negative", LocalizedText::argumentText(-2.25), "-2.25"},
      {"a float", LocalizedText::argumentText(0.1f), "0.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
  // Compared exactly, not within a tolerance: the text has to carry the whole double, whichever
  // notation is used for very large values.
  for (const double value : {0.1234567891, 1.0 / 3.0, 6.02214076e23, 1e300}) {
    EXPECT_EQ(std::stod(LocalizedText::format("{0}", value).arguments.at(0)), value);
  }
}

// A group is replaced only when its content parses as an integer that indexes an existing
// argument. So {01} reads as 1 and gives "b", and {+0} gives the first value, while {1} with one
// argument, a leading space or a number too big to hold leaves the group as it is. In "{{0}" the
// first brace is plain text and the inner group is still filled, giving "{a".
TEST(LocalizedTextRenderTest, BraceGroupsThatAreNotValidIndexesStayAsWritten) {
  const struct {
    const char* key;
    std::vector<std::string> arguments;
    const char* rendered;
  } cases[] = {
      {"선반이 가득 찼습니다 — {0}개는 담지 않았습니다.", {"3"}, "선반이 가득 찼습니다 — 3개는 담지 않았습니다."},
      {"{1}", {"a"}, "{1}"},
      {"{}", {"a"}, "{}"},
      {"{x}", {"a"}, "{x}"},
      {"{-1}", {"a"}, "{-1}"},
      {"{0", {"a"}, "{0"},
      {"{01}", {"a", "b"}, "b"},
      {"{+0}", {"a"}, "a"},
      {"{{0}", {"a"}, "{a"},
      {"a}b", {"a"}, "a}b"},
      {"{0}{0}", {"a"}, "aa"},
      {"{99999999999999999999999}", {"a"}, "{99999999999999999999999}"},
      {"{ 0}", {"a"}, "{ 0}"},
      {"", {}, ""},
      {"{1}{0}", {"x", "y"}, "yx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppLocalization::render(LocalizedText(c.key, c.arguments), AppLanguage::korean), c.rendered) << c.key;
  }
}

TEST(LocalizedTextRenderTest, EnglishUsesTheTableAndFallsBackToTheKorean) {
  // Stops here when the table is missing, because every English lookup would then fall back to
  // Korean and the next failure would mislead.
  ASSERT_FALSE(AppLocalization::english().empty()) << "English.json was not found next to the test program";
  EXPECT_EQ(AppLocalization::render(LocalizedText("시스템"), AppLanguage::english), "System");
  // The fallback text goes through the same substitution, so a key absent from the table still
  // shows its values.
  EXPECT_EQ(AppLocalization::render(LocalizedText("없는 키 {0}", {"a"}), AppLanguage::english), "없는 키 a");
  EXPECT_EQ(AppLocalization::render(LocalizedText("시스템"), AppLanguage::korean), "시스템");
}

TEST(LocalizedTextRenderTest, EnglishTemplatesMayReorderOrRepeatPlaceholders) {
  EXPECT_EQ(AppLocalization::substitute("{1} then {0}, {1} again", {"a", "b"}), "b then a, b again");
  EXPECT_EQ(AppLocalization::substitute("no placeholders", {"a"}), "no placeholders");
}

// Only the first entry counts, and its first non-empty piece between hyphens is compared with "ko"
// regardless of case. "-ko" therefore matches, but "ko_KR" does not, as an underscore separates
// nothing. No entry, or no piece at all, gives English.
TEST_F(LocalizationTest, SystemFollowsTheFirstPreferredLanguage) {
  const struct {
    std::vector<std::string> preferred;
    AppLanguage resolved;
  } cases[] = {
      {{"ko-KR", "en-US"}, AppLanguage::korean}, {{"en-US", "ko-KR"}, AppLanguage::english},
      {{"KO"}, AppLanguage::korean},             {{"ko_KR"}, AppLanguage::english},
      {{}, AppLanguage::english},                {{"-ko"}, AppLanguage::korean},
      {{"--"}, AppLanguage::english},            {{"kor"}, AppLanguage::english},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppLanguages::resolved(AppLanguage::system, c.preferred), c.resolved);
    // An explicit choice ignores the preferred list; only system consults it.
    EXPECT_EQ(AppLanguages::resolved(AppLanguage::korean, c.preferred), AppLanguage::korean);
    EXPECT_EQ(AppLanguages::resolved(AppLanguage::english, c.preferred), AppLanguage::english);
  }
}

TEST_F(LocalizationTest, ConfiguredLanguageAndOverride) {
  AppLocalization::configure(AppLanguage::system);
  EXPECT_EQ(AppLocalization::language(), AppLanguage::korean);
  languages_.setLanguages({"en-GB"});
  EXPECT_EQ(AppLocalization::language(), AppLanguage::english);  // read afresh each time
  EXPECT_EQ(L(LocalizedText("시스템")), "System");

  AppLocalization::configure(AppLanguage::korean);
  EXPECT_EQ(L(LocalizedText("시스템")), "시스템");
  {
    const AppLocalization::OverrideLanguage english(AppLanguage::english);
    EXPECT_EQ(L(LocalizedText("시스템")), "System");
    {
      // Overrides nest: leaving this scope brings back the English one around it, and leaving that
      // one brings back the configured Korean.
      const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
      EXPECT_EQ(AppLocalization::language(), AppLanguage::korean);
    }
    EXPECT_EQ(AppLocalization::language(), AppLanguage::english);
    // The override belongs to this thread only.
    AppLanguage seenElsewhere = AppLanguage::system;
    // Joining first makes the write to seenElsewhere visible before it is checked. The other
    // thread must see the configured Korean, not the English override in force here.
    std::thread([&] { seenElsewhere = AppLocalization::language(); }).join();
    EXPECT_EQ(seenElsewhere, AppLanguage::korean);
  }
  EXPECT_EQ(AppLocalization::language(), AppLanguage::korean);
}

// The names of the two languages stay in their own script so a reader can find theirs in either
// setting; only the name for system is translated.
TEST_F(LocalizationTest, DisplayNames) {
  AppLocalization::configure(AppLanguage::korean);
  EXPECT_EQ(AppLanguages::displayName(AppLanguage::system), "시스템");
  EXPECT_EQ(AppLanguages::displayName(AppLanguage::korean), "한국어");
  EXPECT_EQ(AppLanguages::displayName(AppLanguage::english), "English");
  AppLocalization::configure(AppLanguage::english);
  EXPECT_EQ(AppLanguages::displayName(AppLanguage::system), "System");
  EXPECT_EQ(AppLanguages::displayName(AppLanguage::korean), "한국어");
  EXPECT_EQ(AppLanguages::displayName(AppLanguage::english), "English");
}

TEST(AppLanguageTest, StoredValuesAreExact) {
  EXPECT_EQ(fromRawValue<AppLanguage>("system"), AppLanguage::system);
  EXPECT_EQ(fromRawValue<AppLanguage>("ko"), AppLanguage::korean);
  EXPECT_EQ(fromRawValue<AppLanguage>("en"), AppLanguage::english);
  for (const char* bad : {"KO", "", "english", "System", "en-US"}) EXPECT_FALSE(fromRawValue<AppLanguage>(bad)) << bad;
  const auto cases = allCases<AppLanguage>();
  // Pins the order of the cases as well as their number.
  EXPECT_EQ(std::vector<AppLanguage>(cases.begin(), cases.end()),
            (std::vector<AppLanguage>{AppLanguage::system, AppLanguage::korean, AppLanguage::english}));
  EXPECT_EQ(AppLanguages::preferenceKey, "appLanguage");
}

TEST(AppLanguageTest, InitialLanguageComesFromTheTestVariable) {
  const struct {
    std::optional<std::string> value;
    AppLanguage language;
  } cases[] = {{"en", AppLanguage::english}, {"ko", AppLanguage::korean}, {"system", AppLanguage::system},
               {"EN", AppLanguage::system},  {"", AppLanguage::system},   {std::nullopt, AppLanguage::system}};
  for (const auto& c : cases) {
    FakeEnvironment environment;
    // The nullopt row leaves the variable unset, which is a different input from the empty string,
    // though both end in system.
    if (c.value) environment.set("TROVANE_TEST_LANGUAGE", *c.value);
    EXPECT_EQ(AppLocalization::initialLanguage(environment), c.language);
  }
}

// One unsuitable value refuses the whole table instead of dropping that entry.
TEST(EnglishTableTest, LoadingRefusesAnythingButAFlatObjectOfStrings) {
  const auto dir = ::testing::TempDir();
  const struct {
    const char* content;
    bool loads;
  } cases[] = {{R"({"가": "A", "나 {0}": "B {0}"})", true}, {R"(["가"])", false}, {R"({"가": 1})", false},
               {R"({"가": {"x": "y"}})", false},            {"{", false},          {"", false}};
  int n = 0;
  for (const auto& c : cases) {
    // The counter gives each row its own file, so no row reads content left by another.
    const std::string path = dir + "/english-" + std::to_string(n++) + ".json";
    FILE* file = fopen(path.c_str(), "w");
    fputs(c.content, file);
    fclose(file);
    EXPECT_EQ(AppLocalization::loadTable(path).has_value(), c.loads) << c.content;
  }
  EXPECT_FALSE(AppLocalization::loadTable(dir + "/missing.json"));
}

}  // namespace
}  // namespace trovane
