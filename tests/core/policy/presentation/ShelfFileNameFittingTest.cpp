#include "core/policy/presentation/ShelfFileNameFitting.h"
#include "foundation/Unicode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace trovane {
namespace {

// One point per user-perceived character.
double characterWidth(std::string_view text) { return static_cast<double>(Unicode::graphemeCount(text)); }

// Two points for a Hangul syllable, one for anything else, as a fixed-pitch terminal draws them.
double columnWidth(std::string_view text) {
  double width = 0;
  for (const auto cluster : Unicode::graphemeClusters(text)) {
    std::size_t offset = 0;
    const char32_t first = Unicode::decodeAt(cluster, offset);
    width += (first >= 0xAC00 && first <= 0xD7A3) ? 2 : 1;
  }
  return width;
}

struct FitCase {
  const char* name;
  double width;
  const char* fitted;
};

void expectFitted(const std::vector<FitCase>& cases, const ShelfFileNameFitting::Measure& measure) {
  for (const auto& c : cases) {
    EXPECT_EQ(ShelfFileNameFitting::fit(c.name, c.width, measure), c.fitted) << c.name << " in " << c.width;
  }
}

TEST(ShelfFileNameFittingTest, ShortensTheStemInItsMiddleAndKeepsTheExtension) {
  expectFitted({
      // Names that fit, exactly or with room, come back unchanged.
      {"report.pdf", 10, "report.pdf"},
      {"report.pdf", 100, "report.pdf"},
      {"사진.png", 6, "사진.png"},
      {"", 0, ""},
      // Largest k with 1 + k + 4 <= 12 is 7: four leading and three trailing stem characters.
      {"annual-report-2024.pdf", 12, "annu…024.pdf"},
      {"annual-report-2024.pdf", 13, "annu…2024.pdf"},
      // Only the part after the last dot is the extension.
      {"archive.tar.gz", 10, "arc…tar.gz"},
      // A space after the last dot means there is no extension.
      {"meeting 3.15 pm", 10, "meeti…5 pm"},
      {"file.tar gz", 6, "fil…gz"},
      // Eleven characters after the dot are no extension; ten are.
      {"notes.abcdefghijk", 10, "notes…hijk"},
      {"notes.abcdefghij", 14, "n…s.abcdefghij"},
      // A dot that is the first character or the last one starts no extension.
      {".hiddenconfig", 8, ".hid…fig"},
      {"longfilename.", 8, "long…me."},
      // No extension at all.
      {"README", 4, "RE…E"},
      // Too narrow even for the ellipsis and the extension.
      {"annual-report-2024.pdf", 3, "….pdf"},
      {"annual-report-2024.pdf", 0, "….pdf"},
      {"annual-report-2024.pdf", -5, "….pdf"},
      {"README", 0, "…"},
      // A stem of one character is never kept.
      {"a.pdf", 4, "….pdf"},
      {"ab", 1, "…"},
      // Korean, precomposed and as conjoining jamo (one character per syllable either way).
      {"회의록_최종_수정본.hwp", 10, "회의록…정본.hwp"},
      {"\u1112\u1161\u11AB\u1100\u1173\u11AF\u1111\u1161\u11AF.txt", 6, "\u1112\u1161\u11AB….txt"},
      // Flags, family and rainbow-flag sequences are single characters and never split.
      {"abcdef👨‍👩‍👧🏳️‍🌈.png", 9, "ab…👨‍👩‍👧🏳️‍🌈.png"},
      {"🇰🇷🇯🇵🇺🇸xyz.jpeg", 9, "🇰🇷🇯🇵…z.jpeg"},
      // Combining marks stay with their letters.
      {"Cafe\u0301 re\u0301sume\u0301.txt", 10, "Caf…me\u0301.txt"},
      {"Cafe\u0301 re\u0301sume\u0301.txt", 12, "Cafe\u0301…ume\u0301.txt"},
      // A dot carrying a combining mark is not a dot.
      {"name.\u0301tx", 4, "na…x"},
  }, characterWidth);
}

TEST(ShelfFileNameFittingTest, FitsByTheCallersMeasureNotByCharacterCount) {
  expectFitted({
      // The extension and the ellipsis take 5 points and each syllable 2: 5 + 2·3 = 11 fits in 12,
      // 5 + 2·6 = 17 in 17, and the whole name takes 18.
      {"가나다라마바사.txt", 12, "가나…사.txt"},
      {"가나다라마바사.txt", 13, "가나…바사.txt"},
      {"가나다라마바사.txt", 16, "가나다…바사.txt"},
      {"가나다라마바사.txt", 17, "가나다…마바사.txt"},
      {"가나다라마바사.txt", 18, "가나다라마바사.txt"},
      {"가나다라마바사.txt", 4, "….txt"},
  }, columnWidth);
}

TEST(ShelfFileNameFittingTest, MeasuresALongNameOnlyAHandfulOfTimes) {
  const std::size_t stemLength = 100'000;
  const std::string name = std::string(stemLength, 'a') + "b.log";
  int calls = 0;
  const auto counting = [&](std::string_view text) {
    ++calls;
    return characterWidth(text);
  };
  const std::string fitted = ShelfFileNameFitting::fit(name, 30, counting);
  EXPECT_EQ(fitted, std::string(13, 'a') + "…" + std::string(11, 'a') + "b.log");
  // The whole name, the ellipsis alone, then one measurement per halving.
  EXPECT_LE(calls, 2 + static_cast<int>(std::ceil(std::log2(static_cast<double>(stemLength + 1)))));
}

TEST(ShelfFileNameFittingTest, TheEllipsisIsOneCharacter) {
  EXPECT_EQ(ShelfFileNameFitting::ellipsis, "\xE2\x80\xA6");
  EXPECT_EQ(Unicode::graphemeCount(ShelfFileNameFitting::ellipsis), 1u);
}

}  // namespace
}  // namespace trovane
