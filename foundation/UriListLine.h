#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// The rules for one line of a "text/uri-list" (RFC 2483), shared by every reader of such lists:
// the toolkit's pasteboard and a dropped list read as it arrives.
struct UriListLine {
  // The URI a line gives: none for a comment ("#"), a blank line or text that is no URI. Blanks
  // and a CR at either end are dropped; a line that is an absolute path is taken as that file.
  // A line already in normal form is answered as it is; any other is made in `made`, which the
  // answer then views.
  static std::optional<std::string_view> uri(std::string_view line, std::string& made);
  // A local file URI becomes "file://" + the percent-encoded path ("file:/p", "file://localhost/p"
  // and raw blanks included); other URIs stay as they are, but for blanks and control bytes,
  // which are percent-encoded.
  static std::string normalized(std::string_view uri);
  static bool isFileUri(std::string_view uri);
  // A local file URI already in normal form: "file:///" and then only bytes a path keeps as they
  // are (no escape, query or fragment). Told without parsing: a file manager's list is all such
  // lines, and may hold a million of them.
  static bool isNormalLocalFileUri(std::string_view uri);
};

}  // namespace trovane
