/*
 * Keeps a URL as one string and works out its parts by scanning that string on each call, so there
 * are no stored offsets to keep in step. The path runs from pathStart to pathEnd and is held
 * percent-encoded; path() decodes it, and the name and extension are read from the decoded form.
 * The methods that change the path edit the encoded form and finish in withRawPath, which returns
 * a new Url with the scheme, authority, query and fragment carried over.
 */
#include "foundation/Url.h"

#include "foundation/Unicode.h"

#include <vector>

namespace trovane {

namespace {

bool isSchemeCharacter(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return letter;
  return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// '%', '?' and '#' are left out on purpose: unescaped in a path they would be read as an escape, a
// query or a fragment.
bool isPathCharacter(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-': case '.': case '_': case '~':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
    case ':': case '@': case '/':
      return true;
    default:
      return false;
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Callers use the result without checking for npos. That holds because parse requires a colon and
// fileUrl writes one.
std::size_t schemeEnd(const std::string& text) { return text.find(':'); }

std::vector<std::string_view> splitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // With <= a trailing slash still yields a last empty part: "/a/" gives "", "a" and "". The
  // result has at least one part, which standardized relies on when it calls parts.back().
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    parts.push_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view absoluteString) {
  const std::size_t colon = absoluteString.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!isSchemeCharacter(absoluteString[i], i == 0)) return std::nullopt;
  }
  for (const char c : absoluteString) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
  }
  // Escapes are not checked here, so a URL holding "%zz" parses and the bad escape only shows when
  // its path is decoded.
  return Url(std::string(absoluteString));
}

std::optional<Url> Url::fileUrl(std::string_view absolutePath, bool isDirectory) {
  if (absolutePath.empty() || absolutePath.front() != '/') return std::nullopt;
  std::string text = "file://" + percentEncodedPath(absolutePath);
  if (isDirectory && text.back() != '/') text.push_back('/');
  return Url(std::move(text));
}

std::string Url::scheme() const { return Unicode::lowercased(std::string_view(text_).substr(0, schemeEnd(text_))); }

bool Url::isLocalFileUrl() const {
  if (!isFileUrl()) return false;
  const auto hostName = host();
  if (!hostName || !(hostName->empty() || Unicode::lowercased(*hostName) == "localhost")) return false;
  const auto decoded = percentDecoded(rawPath());
  // A malformed escape makes the answer false. So does "%00", because a system call would end the
  // path at the decoded NUL.
  return decoded && !decoded->empty() && decoded->front() == '/' && decoded->find('\0') == std::string::npos;
}

std::optional<std::string> Url::host() const {
  const std::size_t afterScheme = schemeEnd(text_) + 1;
  // The colon exists, so this offset is at most the text's size and compare can't throw.
  if (text_.compare(afterScheme, 2, "//") != 0) return std::nullopt;
  const std::size_t authorityStart = afterScheme + 2;
  std::size_t authorityEnd = text_.find_first_of("/?#", authorityStart);
  if (authorityEnd == std::string::npos) authorityEnd = text_.size();
  std::string_view authority = std::string_view(text_).substr(authorityStart, authorityEnd - authorityStart);
  // Cut in this order, "me@box:22" becomes "box:22" and then "box".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (!authority.empty() && authority.front() != '[') {
    if (const auto portColon = authority.rfind(':'); portColon != std::string_view::npos) authority = authority.substr(0, portColon);
  }
  return std::string(authority);
}

std::size_t Url::pathStart() const {
  const std::size_t afterScheme = schemeEnd(text_) + 1;
  if (text_.compare(afterScheme, 2, "//") == 0) {
    const std::size_t slash = text_.find_first_of("/?#", afterScheme + 2);
    return slash == std::string::npos ? text_.size() : slash;
  }
  return afterScheme;
}

std::size_t Url::pathEnd() const {
  const std::size_t end = text_.find_first_of("?#", pathStart());
  return end == std::string::npos ? text_.size() : end;
}

std::string_view Url::rawPath() const { return std::string_view(text_).substr(pathStart(), pathEnd() - pathStart()); }

// The new path must already be encoded; a raw '?' or '#' in it would move the end of the path.
Url Url::withRawPath(std::string_view rawPath) const {
  std::string text = text_.substr(0, pathStart());
  text.append(rawPath);
  text.append(text_, pathEnd());
  return Url(std::move(text));
}

std::string Url::path() const {
  // A path with a malformed escape is given back undecoded, so a caller can't tell from the result
  // that decoding failed.
  std::string decoded = percentDecoded(rawPath()).value_or(std::string(rawPath()));
  if (decoded.size() > 1 && decoded.back() == '/') decoded.pop_back();
  return decoded;
}

bool Url::hasDirectoryPath() const {
  const auto raw = rawPath();
  return !raw.empty() && raw.back() == '/';
}

std::string Url::lastPathComponent() const {
  const std::string full = path();
  if (full == "/") return "/";
  const std::size_t slash = full.rfind('/');
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

std::string Url::pathExtension() const {
  const std::string name = lastPathComponent();
  const std::size_t dot = name.rfind('.');
  // ".profile" and "name." have no extension, while "a.tar.gz" has "gz".
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return "";
  return name.substr(dot + 1);
}

// Works on the encoded path, so an escaped slash ("%2F") doesn't split a component. For
// "/a/../b/", "a" is kept, then removed by "..", and "b" and the last empty part remain, giving
// "/b/".
Url Url::standardized() const {
  const std::string_view raw = rawPath();
  if (raw.empty()) return *this;
  const bool absolute = raw.front() == '/';
  const auto parts = splitPath(raw);
  std::vector<std::string_view> kept;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto part = parts[i];
    if (part == ".") continue;
    if (part == "..") {
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(part);
      }
      continue;
    }
    // Doubled slashes collapse here, but the last empty part stays because it stands for the
    // trailing slash.
    if (part.empty() && i != parts.size() - 1) continue;
    kept.push_back(part);
  }
  std::string rebuilt = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) rebuilt.push_back('/');
    rebuilt.append(kept[i]);
  }
  // A path that ended in "." or ".." names a folder.
  const auto lastPart = parts.back();
  if ((lastPart == "." || lastPart == "..") && (rebuilt.empty() || rebuilt.back() != '/')) rebuilt.push_back('/');
  return withRawPath(rebuilt);
}

Url Url::deletingLastPathComponent() const {
  std::string raw(rawPath());
  if (raw.empty() || raw == "/") return withRawPath(raw.empty() ? "" : "/");
  // Without this, the text after the final slash would be empty and "/a/b/" would lose only its
  // slash; with it the result is "/a/".
  if (raw.back() == '/') raw.pop_back();
  const std::size_t slash = raw.rfind('/');
  if (slash == std::string::npos) return withRawPath("");
  return withRawPath(raw.substr(0, slash + 1));
}

Url Url::appendingPathComponent(std::string_view component, bool isDirectory) const {
  std::string raw(rawPath());
  if (raw.empty() || raw.back() != '/') raw.push_back('/');
  // The component is taken as plain text: "100%" is added as "100%25", and an already encoded one
  // would be encoded twice. A '/' in it stays, so "b/c" adds two levels.
  raw += percentEncodedPath(component);
  if (isDirectory && raw.back() != '/') raw.push_back('/');
  return withRawPath(raw);
}

// The qualified name reaches the function above; a plain call would find this member and recurse.
bool Url::isPathCharacter(unsigned char byte) { return trovane::isPathCharacter(byte); }

std::string Url::percentEncodedPath(std::string_view path) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (isPathCharacter(byte)) {
      out.push_back(c);
    } else {
      // '%' itself ends up here as "%25", so decoding the result gives back the original bytes.
      out.push_back('%');
      out.push_back(digits[byte >> 4]);
      out.push_back(digits[byte & 0x0F]);
    }
  }
  return out;
}

std::optional<std::string> Url::percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Two digits must follow: "%4" is refused, while "%41" gives 4 * 16 + 1 = 65, which is 'A'.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    // The loop's own step passes the second digit.
    i += 2;
  }
  return out;
}

}  // namespace trovane
