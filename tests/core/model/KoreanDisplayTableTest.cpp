// The Korean texts of keys written in another desktop's words, and a scan of every text the
// program renders, in both languages, for that desktop's place names.
#include "core/model/AppLocalization.h"
#include "core/model/KoreanDisplayTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

namespace trovane {
namespace {

namespace fs = std::filesystem;

AppLocalization::EnglishTable sourceTable() {
  const auto path = fs::path(TROVANE_SOURCE_DIR) / "core/resources/Trovane_TrovaneCore.bundle/English.json";
  auto table = AppLocalization::loadTable(path.string());
  if (!table) ADD_FAILURE() << path << " is not a flat JSON object of strings";
  return table.value_or(AppLocalization::EnglishTable{});
}

std::set<std::string> placeholders(std::string_view text) {
  static const std::regex group(R"(\{([0-9]+)\})");
  std::set<std::string> found;
  const std::string copy(text);
  for (std::sregex_iterator it(copy.begin(), copy.end(), group), end; it != end; ++it) found.insert((*it)[1].str());
  return found;
}

std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Place names, permission names and key symbols of the desktop the source texts were first
// written for, in both languages.
constexpr const char* foreignPlaceNames[] = {"macos",           "spotlight", "finder",        "system settings",
                                             "menu bar",        "시스템 설정",    "메뉴 막대",         "지구본",
                                             "input monitoring", "입력 모니터링",  "privacy & security", "개인정보 보호 및 보안",
                                             "screen recording", "화면 녹화",     "⌘",             "⌥",
                                             "⌃",               "⇧"};

// That desktop's own programs, named in Latin letters inside a Korean text where a Korean
// reader expects the thing itself ("메일", not its mail program).
constexpr const char* foreignProgramNamesInKorean[] = {"Mail"};

// The labels drawn inside the guide's picture of that desktop's settings window, which shows
// only where shaking cannot work at all (outside an X11 session): they name what the picture shows.
const std::set<std::string> pictureLabels{"입력 모니터링", "개인정보 보호 및 보안", "화면 녹화"};

// Whether the text is Korean: Hangul syllables (U+AC00 to U+D7A3) lie in the UTF-8 lead bytes
// 0xEA to 0xED, which no Latin or symbol text of the program uses.
bool hasHangul(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0xEA && byte <= 0xED;
  });
}

std::vector<std::string> foreignPlaceNamesIn(const std::string& text) {
  std::vector<std::string> found;
  const std::string lower = lowercased(text);
  for (const char* name : foreignPlaceNames) {
    if (lower.find(name) != std::string::npos) found.emplace_back(name);
  }
  for (const char* name : foreignProgramNamesInKorean) {
    if (hasHangul(text) && text.find(name) != std::string::npos) found.emplace_back(name);
  }
  return found;
}

std::vector<std::string> sampleArguments() { return {"F6", "2", "3", "4", "5", "6", "7", "8", "9", "10"}; }

TEST(KoreanDisplayTableTest, EveryRewordedKeyIsAKeyOfTheProgramAndKeepsItsInsertedValues) {
  const auto english = sourceTable();
  ASSERT_FALSE(english.empty());
  ASSERT_NE(KoreanDisplayTable::begin(), KoreanDisplayTable::end());
  std::string_view previous;
  for (auto entry = KoreanDisplayTable::begin(); entry != KoreanDisplayTable::end(); ++entry) {
    // The English table holds every key the program renders (checked by its own coverage test).
    EXPECT_TRUE(english.count(std::string(entry->key))) << "not a key of the program: " << entry->key;
    EXPECT_NE(entry->text, entry->key) << "a reworded text that says the same: " << entry->key;
    EXPECT_FALSE(entry->text.empty()) << entry->key;
    EXPECT_EQ(placeholders(entry->text), placeholders(entry->key)) << entry->key;
    EXPECT_LT(previous, entry->key) << "the table must stay sorted by key, without repeats";
    previous = entry->key;
    EXPECT_EQ(KoreanDisplayTable::text(entry->key), entry->text);
  }
}

TEST(KoreanDisplayTableTest, KoreanRendersTheRewordedTextWithItsValuesAndEnglishIsUntouched) {
  const std::string key = "로그인 시 실행 설정을 변경하지 못했습니다. 시스템 설정의 로그인 항목을 확인하십시오. (오류 {0})";
  const auto korean = AppLocalization::render(LocalizedText::format(key, 13), AppLanguage::korean);
  EXPECT_EQ(korean, "로그인 시 실행 설정을 변경하지 못했습니다. 데스크톱 설정의 자동 시작 항목을 확인하십시오. (오류 13)");
  const auto english = AppLocalization::render(LocalizedText::format(key, 13), AppLanguage::english);
  EXPECT_EQ(english, "Could not change the launch-at-login setting. Check the autostart entries in your desktop's settings. "
                     "(error 13)");
  // A key that needs no rewording renders as it is written.
  EXPECT_EQ(AppLocalization::render(LocalizedText("선반 열기"), AppLanguage::korean), "선반 열기");
  EXPECT_FALSE(KoreanDisplayTable::text("선반 열기"));
}

TEST(KoreanDisplayTableTest, NoRenderedTextInEitherLanguageNamesAnotherDesktopsPlaces) {
  const auto english = sourceTable();
  ASSERT_FALSE(english.empty());
  ASSERT_FALSE(AppLocalization::english().empty()) << "English.json was not found next to the test program";
  for (const auto& [key, unused] : english) {
    if (pictureLabels.count(key)) continue;
    const LocalizedText text(key, sampleArguments());
    for (const auto language : {AppLanguage::korean, AppLanguage::english}) {
      const auto rendered = AppLocalization::render(text, language);
      for (const auto& name : foreignPlaceNamesIn(rendered)) {
        ADD_FAILURE() << (language == AppLanguage::korean ? "Korean" : "English") << " text of \"" << key << "\" says \""
                      << name << "\": " << rendered;
      }
    }
  }
}

TEST(KoreanDisplayTableTest, TheScanFindsEachPlaceNameInAnyCase) {
  EXPECT_EQ(foreignPlaceNamesIn("Open System Settings from the Menu Bar"),
            (std::vector<std::string>{"system settings", "menu bar"}));
  EXPECT_EQ(foreignPlaceNamesIn("MACOS의 Spotlight, Finder"), (std::vector<std::string>{"macos", "spotlight", "finder"}));
  EXPECT_EQ(foreignPlaceNamesIn("메뉴 막대의 시스템 설정"), (std::vector<std::string>{"시스템 설정", "메뉴 막대"}));
  EXPECT_EQ(foreignPlaceNamesIn("Input Monitoring: allowed"), (std::vector<std::string>{"input monitoring"}));
  EXPECT_EQ(foreignPlaceNamesIn("⌃⌥⇧⌘G"), (std::vector<std::string>{"⌘", "⌥", "⌃", "⇧"}));
  EXPECT_TRUE(foreignPlaceNamesIn("The basket icon in the panel's tray").empty());
  EXPECT_TRUE(foreignPlaceNamesIn("Ctrl+Alt+Shift+Super+G").empty());
  EXPECT_EQ(foreignPlaceNamesIn("Nothing asks for Screen Recording"), (std::vector<std::string>{"screen recording"}));
  EXPECT_EQ(foreignPlaceNamesIn("Mail 초안을 열지 못했습니다"), (std::vector<std::string>{"Mail"}));
  EXPECT_TRUE(foreignPlaceNamesIn("Could not open a mail draft. Compose Mail…").empty());
}

}  // namespace
}  // namespace trovane
