/*
 * Reads and writes URI lists. Reading is layered: anyLine cuts the text into lines, anyUri turns
 * lines into URIs through UriListLine and filters them, and the public readers are thin visitors
 * on top. A visitor that answers true ends the walk, which is why those that want every URI answer
 * false.
 */
#include "platform/qt/PasteboardUriList.h"

#include "foundation/UriListLine.h"

namespace trovane {

namespace {

// Visits the lines in order until a visit answers true; answers whether one did.
template <typename Visit>
bool anyLine(std::string_view list, Visit visit) {
  while (!list.empty()) {
    const std::size_t newline = list.find('\n');
    // For "a\r\nb" the visits get "a\r" and then "b": the carriage return is left for the visitor.
    // A last line without a newline is still visited, and a closing newline adds no empty line
    // after it.
    if (visit(list.substr(0, newline))) return true;
    if (newline == std::string_view::npos) break;
    list.remove_prefix(newline + 1);
  }
  return false;
}

// Visits the URIs of the list's lines (only file URIs with `filesOnly`) until a visit answers true.
template <typename Visit>
bool anyUri(std::string_view list, bool filesOnly, Visit visit) {
  // One buffer serves the whole walk. A URI handed to a visitor may lie in it and be overwritten
  // by the next line, so collectUris copies each one.
  std::string made;
  return anyLine(list, [&](std::string_view line) {
    const auto uri = UriListLine::uri(line, made);
    // The file test also drops the leading "copy" or "cut" of a GNOME list, so the first line
    // needs no special step.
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

std::string PasteboardUriList::normalized(std::string_view uri) { return UriListLine::normalized(uri); }

bool PasteboardUriList::isFileUri(std::string_view uri) { return UriListLine::isFileUri(uri); }

std::string PasteboardUriList::format(const std::vector<std::string>& uris) {
  std::string list;
  // URIs a and b give "a\r\nb\r\n"; no URIs give an empty text.
  for (const auto& uri : uris) list.append(uri).append("\r\n");
  return list;
}

std::string PasteboardUriList::formatGnomeCopiedFiles(const std::vector<std::string>& fileUris) {
  // The separator goes before each URI, so a and b give "copy\na\nb" with no newline at the end.
  std::string list = "copy";
  for (const auto& uri : fileUris) list.append("\n").append(uri);
  return list;
}

}  // namespace trovane
