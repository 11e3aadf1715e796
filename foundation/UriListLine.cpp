/*
 * Turns one line of a URI list into a URI in a settled form. After its outer blanks are gone, a
 * line already in normal form is returned as it stands, an absolute path becomes a file URL, and
 * other text is normalized and must then parse. Both uri and normalized try the cheap byte test
 * first, so plain file URIs skip the parsing.
 */
#include "foundation/UriListLine.h"

#include "foundation/Url.h"

#include <algorithm>
#include <array>

namespace trovane {

namespace {

// The prefix must be given in lower case, since only the text is folded.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != prefix[i]) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

bool UriListLine::isNormalLocalFileUri(std::string_view uri) {
  constexpr std::string_view prefix = "file:///";
  if (!uri.starts_with(prefix)) return false;
  // Looked up in a table: this runs for every byte of the list.
  static const auto pathCharacters = [] {
    std::array<bool, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) table[byte] = Url::isPathCharacter(static_cast<unsigned char>(byte));
    return table;
  }();
  // '%' is no path character, so a URI with an escape fails here and takes the slower way.
  return std::all_of(uri.begin() + prefix.size(), uri.end(),
                     [](char c) { return pathCharacters[static_cast<unsigned char>(c)]; });
}

std::optional<std::string_view> UriListLine::uri(std::string_view line, std::string& made) {
  line = trimmed(line);
  if (line.empty() || line.front() == '#') return std::nullopt;
  if (isNormalLocalFileUri(line)) return line;
  if (line.front() == '/') {
    auto url = Url::fileUrl(line);
    if (!url) return std::nullopt;
    made = url->absoluteString();
    // The answer views `made`, so it holds only until that string changes.
    return made;
  }
  made = normalized(line);
  if (!Url::parse(made)) return std::nullopt;
  return made;
}

std::string UriListLine::normalized(std::string_view uri) {
  if (isNormalLocalFileUri(uri)) return std::string(uri);
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(uri.size() + 2);
  for (const char c : uri) {
    const auto byte = static_cast<unsigned char>(c);
    // Url::parse refuses these bytes raw, so they are encoded before it runs; a space, 0x20,
    // becomes "%20".
    if (byte <= 0x20 || byte == 0x7F) {
      text.push_back('%');
      text.push_back(digits[byte >> 4]);
      text.push_back(digits[byte & 0xF]);
    } else {
      text.push_back(c);
    }
  }
  // "file:/path" has no authority; the URL of a local file has an empty one.
  if (startsWithIgnoringCase(text, "file:/") && !startsWithIgnoringCase(text, "file://")) text.insert(5, "//");
  const auto url = Url::parse(text);
  // Rebuilding from the path alone would lose a query or fragment, so such a URI keeps its text.
  if (!url || !url->isLocalFileUrl() || text.find_first_of("?#") != std::string::npos) return text;
  if (auto canonical = Url::fileUrl(url->path(), url->hasDirectoryPath())) return canonical->absoluteString();
  return text;
}

bool UriListLine::isFileUri(std::string_view uri) { return startsWithIgnoringCase(uri, "file:"); }

}  // namespace trovane
