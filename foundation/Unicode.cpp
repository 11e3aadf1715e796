/*
 * Handles UTF-8 text by code point and by grapheme cluster, using ICU for decoding, character
 * properties, case mapping and cluster boundaries. The cluster functions share one walk,
 * forEachCluster, which borrows the thread's break iterator and reports byte offsets. Trimming,
 * prefixes and suffixes answer views into the caller's text, which must outlive them, while case
 * mapping and repair build new strings. Lengths and offsets pass through 32-bit integers on their
 * way to ICU.
 */
#include "foundation/Unicode.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>
#include <stdexcept>

namespace trovane {

namespace {

// A character break iterator per thread: creating one is costly, and they are not thread-safe.
icu::BreakIterator& characterBreaks() {
  // The initialiser runs on a thread's first call. If it throws, the variable stays uninitialised
  // and the next call tries again.
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !made) throw std::runtime_error("ICU character break iterator unavailable");
    return made;
  }();
  return *iterator;
}

// Calls `visit(start, end)` for every grapheme cluster, in order, until it returns false.
template <typename Visit>
void forEachCluster(std::string_view text, Visit visit) {
  if (text.empty()) return;
  UErrorCode status = U_ZERO_ERROR;
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU could not open UTF-8 text");
  // The iterator is shared by the whole thread, so `visit` must not start another cluster walk:
  // that would set a different text on it halfway through this one.
  icu::BreakIterator& breaks = characterBreaks();
  breaks.setText(utext, status);
  if (U_FAILURE(status)) {
    utext_close(utext);
    throw std::runtime_error("ICU could not iterate text");
  }
  // Because the text was opened as UTF-8, the boundaries are byte offsets and can be used directly
  // with substr.
  int32_t start = breaks.first();
  for (int32_t end = breaks.next(); end != icu::BreakIterator::DONE; start = end, end = breaks.next()) {
    if (!visit(static_cast<std::size_t>(start), static_cast<std::size_t>(end))) break;
  }
  // Detach the iterator from the text before the text goes away.
  breaks.setText(icu::UnicodeString());
  utext_close(utext);
}

// Goes through UTF-16, the form ICU maps case in. The root locale keeps the result independent of
// the user's language, such as the Turkish dotted i. The length can change: "ß" in upper case is
// "SS".
std::string caseMapped(std::string_view text, bool upper) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (upper) {
    unicode.toUpper(icu::Locale::getRoot());
  } else {
    unicode.toLower(icu::Locale::getRoot());
  }
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

template <typename Predicate>
std::string_view trimming(std::string_view text, Predicate shouldTrim) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    // decodeAt moves `next` past the character, but `begin` follows only once the character is
    // known to be trimmed.
    if (!shouldTrim(Unicode::decodeAt(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  // Stopping at `begin` makes text that is trimmed entirely come out as an empty view.
  while (end > begin) {
    // Steps back from the last byte over continuation bytes to the start of the character. For
    // U+3000, stored as E3 80 80, it moves from the second 80 to E3, which is then decoded as a
    // whole.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t probe = start;
    if (!shouldTrim(Unicode::decodeAt(text, probe))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace

bool Unicode::isValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    // U8_NEXT itself advances `i`, also over ill-formed bytes, for which it sets `c` negative;
    // that is why the loop has no step of its own.
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::string Unicode::repairedUtf8(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  // A replacement character takes three bytes and may stand for a single bad one, so the result
  // can be longer than the input.
  out.reserve(text.size() + 16);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      appendUtf8(out, 0xFFFD);
    } else {
      // Valid characters are copied as their original bytes. "a", a stray FF and "b" become "a",
      // EF BF BD and "b".
      out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  return out;
}

std::vector<std::string_view> Unicode::graphemeClusters(std::string_view text) {
  std::vector<std::string_view> clusters;
  forEachCluster(text, [&](std::size_t start, std::size_t end) {
    clusters.push_back(text.substr(start, end - start));
    return true;
  });
  return clusters;
}

std::size_t Unicode::graphemeCount(std::string_view text) {
  std::size_t count = 0;
  forEachCluster(text, [&](std::size_t, std::size_t) {
    ++count;
    return true;
  });
  return count;
}

std::string_view Unicode::graphemePrefix(std::string_view text, std::size_t count) {
  // Zero needs its own answer: `seen` is already 1 at the first comparison, so the walk would
  // never stop and the whole text would be returned.
  if (count == 0) return text.substr(0, 0);
  std::size_t seen = 0;
  // Stays at the full length when the text has fewer clusters than asked for.
  std::size_t cut = text.size();
  forEachCluster(text, [&](std::size_t, std::size_t end) {
    if (++seen == count) {
      cut = end;
      return false;
    }
    return true;
  });
  return text.substr(0, cut);
}

std::string_view Unicode::graphemeSuffix(std::string_view text, std::size_t count) {
  // Clusters are found from the front, so all of them are listed before counting back from the
  // end.
  const auto clusters = graphemeClusters(text);
  if (count >= clusters.size()) return text;
  const std::size_t start = static_cast<std::size_t>(clusters[clusters.size() - count].data() - text.data());
  return text.substr(start);
}

std::string Unicode::uppercased(std::string_view text) { return caseMapped(text, true); }

std::string Unicode::lowercased(std::string_view text) { return caseMapped(text, false); }

bool Unicode::isWhitespace(char32_t codePoint) {
  // A tab is a control character to Unicode, not a space separator, so it is named separately. The
  // no-break space U+00A0 is a separator and counts.
  return codePoint == U'\t' || u_charType(static_cast<UChar32>(codePoint)) == U_SPACE_SEPARATOR;
}

bool Unicode::isNewline(char32_t codePoint) {
  // The range covers line feed, vertical tab, form feed and carriage return. U+2028 and U+2029
  // have categories of their own, so isWhitespace does not accept them.
  return (codePoint >= 0x0A && codePoint <= 0x0D) || codePoint == 0x85 || codePoint == 0x2028 || codePoint == 0x2029;
}

std::string_view Unicode::trimmingWhitespaceAndNewlines(std::string_view text) {
  return trimming(text, [](char32_t c) { return isWhitespaceOrNewline(c); });
}

std::string_view Unicode::trimmingWhitespace(std::string_view text) {
  return trimming(text, [](char32_t c) { return isWhitespace(c); });
}

// `offset` must be inside the text and is moved past what was read. Ill-formed bytes give U+FFFD
// and still move it, so a loop over the text makes progress.
char32_t Unicode::decodeAt(std::string_view text, std::size_t& offset) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  auto index = static_cast<int32_t>(offset);
  UChar32 c;
  U8_NEXT(bytes, index, static_cast<int32_t>(text.size()), c);
  offset = static_cast<std::size_t>(index);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

// Picks the shortest form for the code point, which is not checked for validity. U+00E9 takes two
// bytes: 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
void Unicode::appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

}  // namespace trovane
