/*
 * Decides whether a mailto link would reach a mail program by following the desktop's own lookup.
 * mailProgramIsSet runs xdg-mime, desktopId validates the name it prints, entryCandidates combines
 * that name with dataFolders, and takesMail judges the first entry that can be read. A failure at
 * any of these steps counts as no mail program. The parsing steps take plain text or paths and
 * start no process, so they can be used separately.
 */
#include "app/report/MailHandlerCheck.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace trovane {

namespace {

// A desktop entry is a few kilobytes; anything much larger is not one.
constexpr std::size_t maximumEntryBytes = 256 * 1024;
// Bounds how much of the query's output is looked at; the answer is a single short line.
constexpr qint64 maximumQueryBytes = 4096;

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Parts are trimmed views into the given text, which must outlive them. A trailing separator adds
// no empty part, while a doubled one does: "a;;b;" gives "a", "" and "b".
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const auto end = text.find(separator);
    parts.push_back(trimmed(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parts;
}

std::optional<std::string> readEntry(const std::filesystem::path& path) {
  // Only a regular file is an entry: a folder or a pipe of that name is not one to wait on.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text;
  text.resize(maximumEntryBytes);
  file.read(text.data(), std::streamsize(text.size()));
  // A file shorter than the buffer ends the read early, so the text is cut back to the bytes that
  // arrived. A longer file is judged by its first 256 KiB.
  text.resize(std::size_t(file.gcount()));
  return text;
}

}  // namespace

std::optional<std::string> MailHandlerCheck::desktopId(std::string_view queryOutput) {
  const std::string_view id = trimmed(queryOutput.substr(0, queryOutput.find('\n')));
  constexpr std::string_view suffix = ".desktop";
  // The size test refuses a bare ".desktop", which has no name in front of the suffix.
  if (id.size() <= suffix.size() || !id.ends_with(suffix) || id.front() == '.') return std::nullopt;
  for (const char c : id) {
    // The id is appended to folder paths later, so a separator in it could lead outside the
    // "applications" folders.
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
  }
  return std::string(id);
}

std::vector<std::filesystem::path> MailHandlerCheck::entryCandidates(
    const std::string& id, const std::vector<std::filesystem::path>& dataFolders) {
  std::vector<std::string> names{id};
  std::string name = id;
  // Dashes are replaced from the left and the replacements accumulate: "a-b-c.desktop" also yields
  // "a/b-c.desktop" and "a/b/c.desktop".
  for (auto dash = name.find('-'); dash != std::string::npos; dash = name.find('-', dash + 1)) {
    name[dash] = '/';
    names.push_back(name);
  }
  std::vector<std::filesystem::path> candidates;
  // Folders form the outer loop, so each spelling in an earlier folder comes before the first one
  // in a later folder. This lets a user's entry override the system's.
  for (const auto& folder : dataFolders) {
    for (const auto& each : names) candidates.push_back(folder / "applications" / each);
  }
  return candidates;
}

std::vector<std::filesystem::path> MailHandlerCheck::dataFolders() {
  // An unset variable and an empty one give the same result, so both lead to the defaults.
  const auto variable = [](const char* name) -> std::string {
    const char* value = std::getenv(name);
    return value ? value : "";
  };
  std::vector<std::filesystem::path> folders;
  const std::string home = variable("HOME");
  const std::string dataHome = variable("XDG_DATA_HOME");
  // Relative paths are invalid in these variables and are ignored.
  if (!dataHome.empty() && dataHome.front() == '/') {
    folders.emplace_back(dataHome);
  } else if (!home.empty()) {
    folders.push_back(std::filesystem::path(home) / ".local/share");
  }
  std::string dataDirs = variable("XDG_DATA_DIRS");
  if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
  for (const auto folder : split(dataDirs, ':')) {
    if (!folder.empty() && folder.front() == '/') folders.emplace_back(folder);
  }
  return folders;
}

bool MailHandlerCheck::takesMail(std::string_view desktopEntry) {
  bool inMainGroup = false;
  bool hidden = false;
  bool browser = false;
  bool mail = false;
  for (const auto line : split(desktopEntry, '\n')) {
    if (line.starts_with('[')) {
      // Other groups, such as the actions of an entry, may repeat the same keys; those lines must
      // not count.
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const auto key = trimmed(line.substr(0, equals));
    const auto value = trimmed(line.substr(equals + 1));
    if (key == "Hidden") hidden = value == "true";
    if (key == "Categories") {
      // Finds are accumulated, so the order of the categories does not matter.
      for (const auto category : split(value, ';')) {
        browser = browser || category == "WebBrowser";
        mail = mail || category == "Email";
      }
    }
  }
  // "WebBrowser;Email;" passes and "WebBrowser;" alone does not. An entry with neither category
  // passes too, since it was registered for mailto.
  return !hidden && (mail || !browser);
}

bool MailHandlerCheck::mailProgramIsSet(std::chrono::milliseconds deadline) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (program.isEmpty()) return false;
  QProcess query;
  query.setProgram(program);
  query.setArguments({QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
  // The null device keeps xdg-mime from waiting for input or printing errors into the program's
  // own output.
  query.setStandardInputFile(QProcess::nullDevice());
  query.setStandardErrorFile(QProcess::nullDevice());
  query.start();
  // QProcess takes -1 as no time limit, so the deadline must not be negative.
  if (!query.waitForFinished(int(deadline.count()))) {
    // Hung or never started: ends here, so no thread or process outlives the check.
    query.kill();
    query.waitForFinished(1000);
    return false;
  }
  if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return false;
  const QByteArray output = query.read(maximumQueryBytes);
  const auto id = desktopId(std::string_view(output.constData(), std::size_t(output.size())));
  if (!id) return false;
  // The first entry of that id found is the one desktops use; a missing one opens nothing.
  for (const auto& candidate : entryCandidates(*id, dataFolders())) {
    // A candidate that cannot be read is passed over, but the first readable one settles the
    // answer even when it is false.
    if (const auto entry = readEntry(candidate)) return takesMail(*entry);
  }
  return false;
}

}  // namespace trovane
