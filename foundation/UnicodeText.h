#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// Text shaping for titles and previews, built on the Unicode helper's character and white-space
// rules. Every function expects valid UTF-8.
struct UnicodeText {
  // The text split at every white-space character (line breaks included), empty pieces dropped and
  // the pieces joined with single spaces; only the first `maxCharacters` user-perceived characters
  // of that are made, so a huge text costs no more than its leading white space and the result.
  static std::string collapsingWhitespace(std::string_view text, std::size_t maxCharacters);
  // Lines separated by every line feed, carriage return, line separator and paragraph separator
  // (so "\r\n" leaves an empty line between them). Views into `text`.
  static std::vector<std::string_view> splittingLines(std::string_view text);
  static std::string_view trimmingTrailingWhitespaceAndNewlines(std::string_view text);
};

}  // namespace trovane
