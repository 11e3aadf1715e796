/*
 * Checks text handling that works on whole user-perceived characters, on full case mapping and on
 * the Unicode white space set, not on bytes or ASCII. Inputs are UTF-8, partly spelled as byte
 * escapes where the exact code points matter.
 */
#include "foundation/Unicode.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

TEST(UnicodeTest, CountsUserPerceivedCharacters) {
  const struct {
    const char* text;
    std::size_t clusters;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"한국어", 3},
      {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", 1},  // 한 written as decomposed jamo
      {"e\xCC\x81", 1},                             // e + combining acute
      {"👍🏽", 1},                                      // emoji with skin tone
      {"👨‍👩‍👧", 1},                                  // family joined by ZWJ
      {"🇰🇷🇯🇵", 2},                                  // two flags
      {"\r\n", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Unicode::graphemeCount(c.text), c.clusters) << c.text;
}

TEST(UnicodeTest, PrefixAndSuffixCutOnClusterBoundaries) {
  // The family is five code points in 18 bytes but counts as one, so two characters here are 19
  // bytes. A count beyond the text gives all of it.
  EXPECT_EQ(Unicode::graphemePrefix("a👨‍👩‍👧b", 2), "a👨‍👩‍👧");
  EXPECT_EQ(Unicode::graphemeSuffix("a👨‍👩‍👧b", 2), "👨‍👩‍👧b");
  EXPECT_EQ(Unicode::graphemePrefix("ab", 5), "ab");
  EXPECT_EQ(Unicode::graphemeSuffix("ab", 5), "ab");
  EXPECT_EQ(Unicode::graphemePrefix("ab", 0), "");
}

TEST(UnicodeTest, FullCaseMapping) {
  // Mapping may change the length: ß becomes two letters.
  EXPECT_EQ(Unicode::uppercased("straße"), "STRASSE");
  EXPECT_EQ(Unicode::uppercased("é한a"), "É한A");
  EXPECT_EQ(Unicode::lowercased("KO-KR"), "ko-kr");
  EXPECT_EQ(Unicode::lowercased("İ"), "i\xCC\x87");  // locale-independent
}

TEST(UnicodeTest, RepairsIllFormedUtf8) {
  EXPECT_TRUE(Unicode::isValidUtf8("한국어 ok"));
  // The literal is split after \xFF because a following b would be read as part of the hex escape.
  // A lone lead byte such as C3 becomes one U+FFFD (EF BF BD), while a zero byte is valid and
  // stays.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"ok", "ok"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC3", "\xEF\xBF\xBD"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    const auto repaired = Unicode::repairedUtf8(c.in);
    EXPECT_TRUE(Unicode::isValidUtf8(repaired));
    EXPECT_EQ(repaired, c.out);
  }
  // An encoded surrogate is not UTF-8 either.
  const auto surrogate = Unicode::repairedUtf8("x\xED\xA0\x80y");
  // How many replacement characters stand for the three bytes is left open; only the neighbours
  // and at least one U+FFFD are required.
  EXPECT_TRUE(Unicode::isValidUtf8(surrogate));
  EXPECT_EQ(surrogate.front(), 'x');
  EXPECT_EQ(surrogate.back(), 'y');
  EXPECT_NE(surrogate.find("\xEF\xBF\xBD"), std::string::npos);
}

TEST(UnicodeTest, TrimsWhitespaceAndNewlines) {
  EXPECT_EQ(Unicode::trimmingWhitespaceAndNewlines(" \t\r\n\xE3\x80\x80 안녕 하세요\xC2\xA0\n"), "안녕 하세요");
  // A newline stops this variant, so the spaces behind it stay as well.
  EXPECT_EQ(Unicode::trimmingWhitespace("\n a \n"), "\n a \n");
  EXPECT_EQ(Unicode::trimmingWhitespace(" \t a\t "), "a");
  EXPECT_EQ(Unicode::trimmingWhitespaceAndNewlines(" \n "), "");
  EXPECT_TRUE(Unicode::isNewline(0x2028));
  EXPECT_FALSE(Unicode::isWhitespace(U'a'));
}

}  // namespace
}  // namespace trovane
