/*
 * Collapses white space, splits lines and trims the end of UTF-8 text, leaving character rules to
 * the Unicode helper. Collapsing builds a new string; the other two return views, so the caller
 * must keep the text alive while using them.
 */
#include "foundation/UnicodeText.h"

#include "foundation/Unicode.h"

namespace trovane {

namespace {

// Characters are looked at in batches so that a long text is never split whole.
constexpr std::size_t charactersPerBatch = 256;

// Judges a cluster by its first code point, so "\r\n", which is one cluster, counts as white
// space. The cluster must not be empty.
bool startsWithWhitespace(std::string_view character) {
  std::size_t offset = 0;
  return Unicode::isWhitespaceOrNewline(Unicode::decodeAt(character, offset));
}

bool isLineBreak(char32_t codePoint) {
  return codePoint == U'\n' || codePoint == U'\r' || codePoint == 0x2028 || codePoint == 0x2029;
}

}  // namespace

std::string UnicodeText::collapsingWhitespace(std::string_view text, std::size_t maxCharacters) {
  std::string out;
  std::size_t count = 0;
  bool pendingSpace = false;
  std::string_view rest = text;
  while (!rest.empty() && count < maxCharacters) {
    const std::string_view batch = Unicode::graphemePrefix(rest, charactersPerBatch);
    for (const std::string_view character : Unicode::graphemeClusters(batch)) {
      if (count == maxCharacters) break;
      if (startsWithWhitespace(character)) {
        // Only noted here and written before the next visible character, so leading and trailing
        // blanks leave nothing behind.
        pendingSpace = !out.empty();
        continue;
      }
      if (pendingSpace) {
        out.push_back(' ');
        pendingSpace = false;
        // The joining space counts too: "a  b" with a limit of 2 gives "a " and stops before "b".
        if (++count == maxCharacters) break;
      }
      out.append(character);
      ++count;
    }
    rest.remove_prefix(batch.size());
  }
  return out;
}

std::vector<std::string_view> UnicodeText::splittingLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t lineStart = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t start = offset;
    if (isLineBreak(Unicode::decodeAt(text, offset))) {
      lines.push_back(text.substr(lineStart, start - lineStart));
      lineStart = offset;
    }
  }
  // Added even when empty: "a\n" gives "a" and "", and an empty text gives one empty line.
  lines.push_back(text.substr(lineStart));
  return lines;
}

std::string_view UnicodeText::trimmingTrailingWhitespaceAndNewlines(std::string_view text) {
  const std::string_view both = Unicode::trimmingWhitespaceAndNewlines(text);
  // What the two-sided trim kept ends where the trailing trim ends; an all-blank text is empty.
  if (both.empty()) return text.substr(0, 0);
  // In "  ab " the kept "ab" starts at 2, so 2 + 2 = 4 bytes stay: "  ab".
  return text.substr(0, static_cast<std::size_t>(both.data() - text.data()) + both.size());
}

}  // namespace trovane
