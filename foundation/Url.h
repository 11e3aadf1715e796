#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// An absolute URL kept as its text. File URLs are "file://" + the percent-encoded absolute path
// (RFC 3986: unreserved characters, sub-delimiters, ":", "@" and "/" stay as they are).
class Url {
 public:
  // Any absolute URL: a scheme (a letter, then letters, digits, "+", "-" or ".") and ":".
  static std::optional<Url> parse(std::string_view absoluteString);
  // A file URL for an absolute path; no value for a relative or empty path.
  static std::optional<Url> fileUrl(std::string_view absolutePath, bool isDirectory = false);

  const std::string& absoluteString() const { return text_; }
  std::string scheme() const;  // lower-cased
  bool isFileUrl() const { return scheme() == "file"; }
  // A file URL on this machine: scheme "file", host empty or "localhost", absolute path.
  bool isLocalFileUrl() const;
  // The authority's host, without user information or port; no value without an authority.
  std::optional<std::string> host() const;
  // The percent-decoded path; a trailing "/" is dropped except for the root itself.
  std::string path() const;
  // Whether the path ends with "/".
  bool hasDirectoryPath() const;
  // The last non-empty component of the decoded path ("/" for the root, "" when there is none).
  std::string lastPathComponent() const;
  // The extension of the last component after its last "." (none for a leading dot only).
  std::string pathExtension() const;
  // "." and ".." components resolved in the path.
  Url standardized() const;
  Url deletingLastPathComponent() const;
  Url appendingPathComponent(std::string_view component, bool isDirectory = false) const;

  static std::string percentEncodedPath(std::string_view path);
  // Whether `percentEncodedPath` leaves this byte of a path as it is.
  static bool isPathCharacter(unsigned char byte);
  // Decodes %XX escapes; no value when an escape is malformed.
  static std::optional<std::string> percentDecoded(std::string_view text);

  auto operator<=>(const Url&) const = default;

 private:
  explicit Url(std::string text) : text_(std::move(text)) {}
  // Offsets of the path within the text.
  std::size_t pathStart() const;
  std::size_t pathEnd() const;
  std::string_view rawPath() const;
  Url withRawPath(std::string_view rawPath) const;

  std::string text_;
};

}  // namespace trovane
