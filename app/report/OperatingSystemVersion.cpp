/*
 * Builds one line of text from the os-release file and uname. currentText gathers the raw inputs,
 * text chooses and joins the parts, and value extracts single variables, removing quotes and
 * escapes through unquoted. Each source may be absent: without a distribution name the kernel
 * stands alone, and without kernel details the word "Linux" takes their place.
 */
#include "app/report/OperatingSystemVersion.h"

#include "foundation/Unicode.h"

#include <fstream>
#include <iterator>

#include <sys/utsname.h>

namespace trovane {

namespace {

// Nothing in os-release needs more; a larger file is not an os-release file.
constexpr std::size_t maximumOsReleaseSize = 64 * 1024;

std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string contents;
  contents.resize(maximumOsReleaseSize);
  file.read(contents.data(), static_cast<std::streamsize>(contents.size()));
  // Trims the buffer to the bytes read; content beyond the limit is ignored.
  contents.resize(static_cast<std::size_t>(file.gcount()));
  return contents;
}

// A value as the os-release syntax writes it: plain, or in double or single quotes, where a
// backslash keeps the next character in double quotes and plain text.
std::string unquoted(std::string_view raw) {
  std::string value;
  char quote = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    // Inside single quotes a backslash is an ordinary character, so this case has to come before
    // the escape case.
    if (quote == '\'') {
      if (c == '\'') quote = 0;
      else value.push_back(c);
    } else if (c == '\\' && i + 1 < raw.size()) {
      // Takes the next character literally and skips past it, so an escaped double quote does not
      // close the string. A backslash at the very end has nothing to escape and is kept.
      value.push_back(raw[++i]);
    } else if (quote == '"') {
      if (c == '"') quote = 0;
      else value.push_back(c);
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else {
      value.push_back(c);
    }
  }
  return value;
}

}  // namespace

std::optional<std::string> OperatingSystemVersion::value(std::string_view osRelease, std::string_view variable) {
  std::size_t start = 0;
  while (start < osRelease.size()) {
    auto end = osRelease.find('\n', start);
    if (end == std::string_view::npos) end = osRelease.size();
    auto line = Unicode::trimmingWhitespace(osRelease.substr(start, end - start));
    start = end + 1;
    // Requiring the equals sign right after the name keeps "VERSION" from matching a "VERSION_ID="
    // line.
    if (line.size() > variable.size() && line.starts_with(variable) && line[variable.size()] == '=') {
      auto found = unquoted(Unicode::trimmingWhitespace(line.substr(variable.size() + 1)));
      // One line of the report: no line breaks from the file.
      for (auto& c : found) {
        if (c == '\r' || c == '\n') c = ' ';
      }
      // An empty assignment does not end the search; a later line with the same variable may still
      // supply a value.
      if (!found.empty()) return found;
    }
  }
  return std::nullopt;
}

std::string OperatingSystemVersion::text(const std::optional<std::string>& osRelease, std::string_view kernelName,
                                         std::string_view kernelRelease) {
  std::string kernel = std::string(kernelName.empty() ? "Linux" : kernelName);
  if (!kernelRelease.empty()) kernel += " " + std::string(kernelRelease);
  std::optional<std::string> distribution;
  if (osRelease) {
    const auto valid = Unicode::repairedUtf8(*osRelease);
    distribution = value(valid, "PRETTY_NAME");
    // Without PRETTY_NAME the parts are joined instead: NAME "Debian" and VERSION_ID "12" give
    // "Debian 12". A version without a name is not used.
    if (!distribution) {
      const auto name = value(valid, "NAME");
      const auto version = value(valid, "VERSION_ID");
      if (name) distribution = version ? *name + " " + *version : *name;
    }
  }
  return distribution ? *distribution + ", " + kernel : kernel;
}

std::string OperatingSystemVersion::currentText() {
  auto osRelease = readSmallFile("/etc/os-release");
  if (!osRelease) osRelease = readSmallFile("/usr/lib/os-release");
  struct utsname names {};
  // The empty names make text() fall back to plain "Linux" for the kernel.
  if (::uname(&names) != 0) return text(osRelease, "", "");
  return text(osRelease, Unicode::repairedUtf8(names.sysname), Unicode::repairedUtf8(names.release));
}

}  // namespace trovane
