/*
 * Checks white space collapsing, line splitting and trailing trimming on text that mixes ASCII
 * with other Unicode spaces and line breaks.
 */
#include "foundation/UnicodeText.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(UnicodeTextTest, CollapsesWhiteSpaceUpToALimitOfCharacters) {
  // The limit counts characters of the result, not of the input. "abc def" cut at 4 keeps its
  // space because more text follows, whereas white space that ends the input leaves nothing.
  // Decomposed syllables count as one each: 3 + a space + the emoji make 5.
  const struct {
    std::string text;
    std::size_t maxCharacters;
    std::string collapsed;
  } cases[] = {
      {"  a \t\n b  ", 10, "a b"},
      {"a\r\n\u2029\u3000b", 10, "a b"},
      {"   \n\t ", 10, ""},
      {"abc def", 4, "abc "},
      {"abc def", 0, ""},
      // Across the batches in which characters are looked at.
      {repeated("é ", 300), 500, repeated("é ", 250)},
      {repeated(" ", 1000) + "x" + repeated(" ", 1000) + "y", 5, "x y"},
      {repeated("\u1112\u1161\u11AB", 3) + " 👍🏽", 5, repeated("\u1112\u1161\u11AB", 3) + " 👍🏽"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnicodeText::collapsingWhitespace(c.text, c.maxCharacters), c.collapsed) << c.text;
}

TEST(UnicodeTextTest, SplitsLinesAtEveryLineBreakCharacter) {
  using Lines = std::vector<std::string_view>;
  // Each break character ends a line by itself, so \r\n gives an empty line between c and d.
  EXPECT_EQ(UnicodeText::splittingLines("a\nb\rc\r\nd\u2028e\u2029f"), (Lines{"a", "b", "c", "", "d", "e", "f"}));
  // A break at the end opens one more, empty line, and empty text is still one line.
  EXPECT_EQ(UnicodeText::splittingLines("a\n"), (Lines{"a", ""}));
  EXPECT_EQ(UnicodeText::splittingLines(""), (Lines{""}));
  EXPECT_EQ(UnicodeText::splittingLines("tab\tand\u00A0space"), (Lines{"tab\tand\u00A0space"}));
}

TEST(UnicodeTextTest, TrimsTrailingWhiteSpaceAndLineBreaksOnly) {
  EXPECT_EQ(UnicodeText::trimmingTrailingWhitespaceAndNewlines("  a b \n\u3000\r\n"), "  a b");
  EXPECT_EQ(UnicodeText::trimmingTrailingWhitespaceAndNewlines(" \n "), "");
  EXPECT_EQ(UnicodeText::trimmingTrailingWhitespaceAndNewlines("한"), "한");
}

}  // namespace
}  // namespace trovane
