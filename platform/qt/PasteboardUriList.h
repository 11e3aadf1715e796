#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// The URI lists by which X11 programs exchange files and links: "text/uri-list" (RFC 2483) and
// GNOME's "x-special/gnome-copied-files". URIs are normalized as they come in, so one file reads
// as one URL whichever program named it.
struct PasteboardUriList {
  // The URIs of a "text/uri-list", in order: lines end with CRLF or LF, "#" starts a comment.
  // A line that is an absolute path is taken as that file.
  static std::vector<std::string> parse(std::string_view list);
  // The file URIs of a GNOME copied-files list (its first line says "copy" or "cut").
  static std::vector<std::string> parseGnomeCopiedFiles(std::string_view list);
  // Hands the URIs `parse` or `parseGnomeCopiedFiles` finds to `visit` in order, until it answers
  // true; answers whether it did. Reading stops there.
  static bool findUri(std::string_view list, const std::function<bool(const std::string&)>& visit);
  static bool findGnomeCopiedFile(std::string_view list, const std::function<bool(const std::string&)>& visit);
  // Hands every URI `parse` or `parseGnomeCopiedFiles` finds to `visit`, in order, without making a
  // string of its own for a line already in normal form; a view lasts only for its visit.
  static void forEachUri(std::string_view list, const std::function<void(std::string_view)>& visit);
  static void forEachGnomeCopiedFile(std::string_view list, const std::function<void(std::string_view)>& visit);
  // A local file URI becomes "file://" + the percent-encoded path ("file:/p", "file://localhost/p"
  // and raw blanks included); other URIs stay as they are, but for blanks and control bytes,
  // which are percent-encoded.
  static std::string normalized(std::string_view uri);
  static bool isFileUri(std::string_view uri);

  // One URI per line, each ended by CRLF.
  static std::string format(const std::vector<std::string>& uris);
  // "copy", then one file URI per line.
  static std::string formatGnomeCopiedFiles(const std::vector<std::string>& fileUris);
};

}  // namespace trovane
