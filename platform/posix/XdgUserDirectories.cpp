/*
 * Reads the user folders out of a small settings file of quoted assignments. Both public calls
 * read the file afresh, parse all of it with the same line parser and then take either every
 * folder or the one under a given key. Lines that do not fit the form are skipped without an
 * error, so a damaged line costs only its own folder.
 */
#include "platform/posix/XdgUserDirectories.h"

#include "platform/posix/RegularFileReader.h"

#include <string_view>

namespace trovane {

namespace {

// `name` points into the parsed text, so that text must outlive it; `folder` is a copy of its own.
struct NamedFolder {
  std::string_view name;
  std::string folder;
};

// Every XDG_<NAME>_DIR="<path>" line naming an absolute folder other than home, in order.
std::vector<NamedFolder> namedFolders(std::string_view text, const std::string& home) {
  std::vector<NamedFolder> folders;
  for (std::size_t start = 0; start < text.size();) {
    // A last line without a line feed ends at the text's size; `start` then passes the end and
    // stops the loop.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t equals = line.find('=');
    if (!line.starts_with("XDG_") || equals == std::string_view::npos) continue;
    std::string_view quoted = line.substr(equals + 1);
    // The size check keeps a lone quote from serving as both ends. Anything after the closing
    // quote, even a carriage return, drops the line.
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') continue;
    quoted = quoted.substr(1, quoted.size() - 2);
    // "$HOME" is 5 characters long: "$HOME/Music" with home "/home/u" becomes "/home/u/Music".
    std::string value = quoted.starts_with("$HOME") ? home + std::string(quoted.substr(5)) : std::string(quoted);
    if (!value.empty() && value.front() == '/' && value != home && value != home + "/") {
      folders.push_back({line.substr(0, equals), std::move(value)});
    }
  }
  return folders;
}

}  // namespace

std::vector<std::string> XdgUserDirectories::fromFile(const std::filesystem::path& path, const std::string& home) {
  const auto file = RegularFileReader::read(path, maximumSize);
  std::vector<std::string> folders;
  if (file.status != RegularFileReader::Status::read) return folders;
  for (auto& named : namedFolders(file.bytes, home)) folders.push_back(std::move(named.folder));
  return folders;
}

std::optional<std::string> XdgUserDirectories::named(const std::filesystem::path& path, const std::string& home,
                                                     std::string_view name) {
  const auto file = RegularFileReader::read(path, maximumSize);
  if (file.status != RegularFileReader::Status::read) return std::nullopt;
  const std::string key = "XDG_" + std::string(name) + "_DIR";
  std::optional<std::string> found;
  for (auto& named : namedFolders(file.bytes, home)) {
    // No early exit, so the last usable line for a key wins.
    if (named.name == key) found = std::move(named.folder);
  }
  return found;
}

}  // namespace trovane
