#include "platform/qt/PasteboardUriList.h"

#include "foundation/Url.h"

#include <algorithm>
#include <array>

namespace trovane {

namespace {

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

// Visits the lines in order until a visit answers true; answers whether one did.
template <typename Visit>
bool anyLine(std::string_view list, Visit visit) {
  while (!list.empty()) {
    const std::size_t newline = list.find('\n');
    if (visit(trimmed(list.substr(0, newline)))) return true;
    if (newline == std::string_view::npos) break;
    list.remove_prefix(newline + 1);
  }
  return false;
}

// A local file URI already in the form `normalized` gives it, found without parsing it: "file:///"
// and then only bytes a path keeps as they are (no escape, query or fragment). A file manager's
// list is all such lines, and a copied list may hold a million of them.
bool isNormalLocalFileUri(std::string_view uri) {
  constexpr std::string_view prefix = "file:///";
  if (!uri.starts_with(prefix)) return false;
  // Looked up in a table: this runs for every byte of the list.
  static const auto pathCharacters = [] {
    std::array<bool, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) table[byte] = Url::isPathCharacter(static_cast<unsigned char>(byte));
    return table;
  }();
  return std::all_of(uri.begin() + prefix.size(), uri.end(),
                     [](char c) { return pathCharacters[static_cast<unsigned char>(c)]; });
}

// A line that is a URI or an absolute path; nothing for comments, blank lines and other text. A
// line already in normal form is answered as it is; any other is made in `made`.
std::optional<std::string_view> uriOfLine(std::string_view line, std::string& made) {
  if (line.empty() || line.front() == '#') return std::nullopt;
  if (isNormalLocalFileUri(line)) return line;
  if (line.front() == '/') {
    auto url = Url::fileUrl(line);
    if (!url) return std::nullopt;
    made = url->absoluteString();
    return made;
  }
  made = PasteboardUriList::normalized(line);
  if (!Url::parse(made)) return std::nullopt;
  return made;
}

// Visits the URIs of the list's lines (only file URIs with `filesOnly`) until a visit answers true.
template <typename Visit>
bool anyUri(std::string_view list, bool filesOnly, Visit visit) {
  std::string made;
  return anyLine(list, [&](std::string_view line) {
    const auto uri = uriOfLine(line, made);
    return uri && (!filesOnly || PasteboardUriList::isFileUri(*uri)) && visit(*uri);
  });
}

std::vector<std::string> collectUris(std::string_view list, bool filesOnly) {
  std::vector<std::string> uris;
  anyUri(list, filesOnly, [&](std::string_view uri) {
    uris.emplace_back(uri);
    return false;
  });
  return uris;
}

}  // namespace

std::vector<std::string> PasteboardUriList::parse(std::string_view list) { return collectUris(list, false); }

std::vector<std::string> PasteboardUriList::parseGnomeCopiedFiles(std::string_view list) {
  return collectUris(list, true);
}

bool PasteboardUriList::findUri(std::string_view list, const std::function<bool(const std::string&)>& visit) {
  return anyUri(list, false, [&](std::string_view uri) { return visit(std::string(uri)); });
}

bool PasteboardUriList::findGnomeCopiedFile(std::string_view list, const std::function<bool(const std::string&)>& visit) {
  return anyUri(list, true, [&](std::string_view uri) { return visit(std::string(uri)); });
}

void PasteboardUriList::forEachUri(std::string_view list, const std::function<void(std::string_view)>& visit) {
  anyUri(list, false, [&](std::string_view uri) {
    visit(uri);
    return false;
  });
}

void PasteboardUriList::forEachGnomeCopiedFile(std::string_view list, const std::function<void(std::string_view)>& visit) {
  anyUri(list, true, [&](std::string_view uri) {
    visit(uri);
    return false;
  });
}

std::string PasteboardUriList::normalized(std::string_view uri) {
  if (isNormalLocalFileUri(uri)) return std::string(uri);
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(uri.size() + 2);
  for (const char c : uri) {
    const auto byte = static_cast<unsigned char>(c);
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
  if (!url || !url->isLocalFileUrl() || text.find_first_of("?#") != std::string::npos) return text;
  if (auto canonical = Url::fileUrl(url->path(), url->hasDirectoryPath())) return canonical->absoluteString();
  return text;
}

bool PasteboardUriList::isFileUri(std::string_view uri) { return startsWithIgnoringCase(uri, "file:"); }

std::string PasteboardUriList::format(const std::vector<std::string>& uris) {
  std::string list;
  for (const auto& uri : uris) list.append(uri).append("\r\n");
  return list;
}

std::string PasteboardUriList::formatGnomeCopiedFiles(const std::vector<std::string>& fileUris) {
  std::string list = "copy";
  for (const auto& uri : fileUris) list.append("\n").append(uri);
  return list;
}

}  // namespace trovane
