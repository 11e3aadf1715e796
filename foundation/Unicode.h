#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// The one place where grapheme-cluster, case and whitespace rules are applied to UTF-8 text.
// Every function expects valid UTF-8; text from outside goes through repairedUtf8 first.
struct Unicode {
  static bool isValidUtf8(std::string_view text);
  // Each ill-formed sequence becomes U+FFFD; valid text comes back unchanged.
  static std::string repairedUtf8(std::string_view text);

  // User-perceived characters (extended grapheme clusters), as views into `text`.
  static std::vector<std::string_view> graphemeClusters(std::string_view text);
  static std::size_t graphemeCount(std::string_view text);
  // The first `count` grapheme clusters (all of them when there are fewer).
  static std::string_view graphemePrefix(std::string_view text, std::size_t count);
  // The last `count` grapheme clusters (all of them when there are fewer).
  static std::string_view graphemeSuffix(std::string_view text, std::size_t count);

  // Full, locale-independent case mapping ("ß" upper-cases to "SS").
  static std::string uppercased(std::string_view text);
  static std::string lowercased(std::string_view text);

  // White space: Unicode's space separators and the tab. Newlines: U+000A to U+000D, U+0085,
  // U+2028 and U+2029.
  static bool isWhitespace(char32_t codePoint);
  static bool isNewline(char32_t codePoint);
  static bool isWhitespaceOrNewline(char32_t codePoint) { return isWhitespace(codePoint) || isNewline(codePoint); }
  static std::string_view trimmingWhitespaceAndNewlines(std::string_view text);
  static std::string_view trimmingWhitespace(std::string_view text);

  // Decodes the code point that starts at `offset` and advances `offset` past it.
  static char32_t decodeAt(std::string_view text, std::size_t& offset);
  static void appendUtf8(std::string& out, char32_t codePoint);
};

}  // namespace trovane
