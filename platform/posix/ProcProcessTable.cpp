/*
 * Answers queries about processes by reading small text files under one folder, /proc unless the
 * caller names another. Each query opens its files afresh and keeps nothing between calls, so a
 * process may change or exit between two reads. The static parsers work on text alone, and the
 * member functions feed them what was read. A failed read or parse gives none, or leaves that
 * process out of a list.
 */
#include "platform/posix/ProcProcessTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>

namespace trovane {
namespace {

// The whole of a small /proc file; none when it cannot be read.
std::optional<std::string> readProcFile(const std::filesystem::path& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  std::string content;
  char buffer[4096];
  // One read may return less than the buffer holds, so only a count of zero marks the end. A read
  // interrupted by a signal is repeated.
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      ::close(descriptor);
      return std::nullopt;
    }
    if (count == 0) break;
    content.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(descriptor);
  return content;
}

// The whole name must be a positive number in range: "123" gives 123, while "self" and "0" give
// none. Parsing stops at the first non-digit, so the end check is what refuses "12a".
std::optional<std::int32_t> pidFromName(std::string_view name) {
  std::int32_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
  return pid;
}

bool isGone(char state) { return state == 'Z' || state == 'X' || state == 'x'; }

}  // namespace

ProcProcessTable::ProcProcessTable(std::filesystem::path procFolder)
    : procFolder_(std::move(procFolder)), ticksPerSecond_(static_cast<double>(::sysconf(_SC_CLK_TCK))) {
  // sysconf returns -1 on failure; the fallback keeps the divisor in process() positive.
  if (ticksPerSecond_ <= 0) ticksPerSecond_ = 100.0;
}

std::int32_t ProcProcessTable::currentProcessIdentifier() const { return ::getpid(); }

std::uint32_t ProcProcessTable::currentEffectiveUserId() const { return ::geteuid(); }

std::optional<ProcProcessTable::StatFields> ProcProcessTable::parseStat(std::string_view line) {
  const auto open = line.find('(');
  const auto close = line.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  StatFields fields;
  // For "7 (a) b) S 1" the name is "a) b", and the fields go on from " S 1".
  fields.commandName = std::string(line.substr(open + 1, close - open - 1));
  // After the name: state is field 3 of the line, the start time field 22.
  std::string_view rest = line.substr(close + 1);
  // The pid and the name are fields 1 and 2, so the first token after the name counts as 3.
  int field = 2;
  while (!rest.empty()) {
    const auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const auto end = rest.find(' ');
    const std::string_view token = rest.substr(0, end);
    ++field;
    if (field == 3) {
      if (token.size() != 1) return std::nullopt;
      fields.state = token.front();
    } else if (field == 22) {
      const auto [tokenEnd, error] = std::from_chars(token.data(), token.data() + token.size(), fields.startTicks);
      if (error != std::errc() || tokenEnd != token.data() + token.size()) return std::nullopt;
      return fields;
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end);
  }
  // The line ended before field 22, so a caller never gets a half-filled result.
  return std::nullopt;
}

std::optional<std::uint32_t> ProcProcessTable::parseEffectiveUserId(std::string_view status) {
  std::size_t lineStart = 0;
  while (lineStart < status.size()) {
    auto lineEnd = status.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = status.size();
    std::string_view line = status.substr(lineStart, lineEnd - lineStart);
    if (line.starts_with("Uid:")) {
      line.remove_prefix(4);
      // Real, effective, saved, file system: the second number.
      for (int index = 0; index < 2; ++index) {
        // from_chars doesn't skip blanks, so they are removed first. With "Uid:\t1000\t0\t0\t0"
        // the first pass reads 1000 and moves past it, and the second returns 0.
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) return std::nullopt;
        line.remove_prefix(start);
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        if (error != std::errc()) return std::nullopt;
        if (index == 1) return value;
        line.remove_prefix(static_cast<std::size_t>(end - line.data()));
      }
    }
    lineStart = lineEnd + 1;
  }
  return std::nullopt;
}

// An empty argument keeps its place: "a\0\0b\0" gives "a", "" and "b". The last NUL adds no
// further item, and a last string without one is still taken.
std::vector<std::string> ProcProcessTable::parseCommandLine(std::string_view bytes) {
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < bytes.size()) {
    auto end = bytes.find('\0', start);
    if (end == std::string_view::npos) end = bytes.size();
    arguments.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

std::optional<ProcessTableEntry> ProcProcessTable::process(std::int32_t pid) const {
  if (pid <= 0) return std::nullopt;
  const std::filesystem::path folder = procFolder_ / std::to_string(pid);
  const auto stat = readProcFile(folder / "stat");
  if (!stat) return std::nullopt;
  const auto fields = parseStat(*stat);
  if (!fields || isGone(fields->state)) return std::nullopt;
  const auto status = readProcFile(folder / "status");
  const auto userId = status ? parseEffectiveUserId(*status) : std::nullopt;
  // The process may have exited since stat was read; it then counts as absent.
  if (!userId) return std::nullopt;
  // At 100 ticks per second, 12345 ticks become 123.45 seconds after boot.
  return ProcessTableEntry{pid, *userId, fields->commandName, static_cast<double>(fields->startTicks) / ticksPerSecond_};
}

std::vector<std::int32_t> ProcProcessTable::processIDs(std::string_view executableName) const {
  const std::string wanted = commandName(executableName);
  const std::uint32_t user = currentEffectiveUserId();
  std::vector<std::int32_t> pids;
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(procFolder_.c_str()), ::closedir);
  // A folder that can't be opened gives the same empty list as no match.
  if (!folder) return pids;
  while (const dirent* entry = ::readdir(folder.get())) {
    const auto pid = pidFromName(entry->d_name);
    if (!pid) continue;
    // The name first: it is one small read, and rules out nearly every process.
    const auto stat = readProcFile(procFolder_ / entry->d_name / "stat");
    const auto fields = stat ? parseStat(*stat) : std::nullopt;
    if (!fields || fields->commandName != wanted || isGone(fields->state)) continue;
    // process() reads stat again along with the user, so the name is compared once more: the pid
    // may have started another program since the first read.
    const auto found = process(*pid);
    if (found && found->effectiveUserId == user && found->commandName == wanted) pids.push_back(*pid);
  }
  return pids;
}

std::optional<std::vector<std::string>> ProcProcessTable::arguments(std::int32_t pid) const {
  if (pid <= 0) return std::nullopt;
  const auto bytes = readProcFile(procFolder_ / std::to_string(pid) / "cmdline");
  // None means the file couldn't be read; an empty file gives an empty list instead, as for a
  // kernel thread.
  if (!bytes) return std::nullopt;
  return parseCommandLine(*bytes);
}

// environ has the same NUL-separated layout as cmdline, so the same parser serves. Each item stays
// one unsplit "NAME=value" string.
std::optional<std::vector<std::string>> ProcProcessTable::environment(std::int32_t pid) const {
  if (pid <= 0) return std::nullopt;
  const auto bytes = readProcFile(procFolder_ / std::to_string(pid) / "environ");
  if (!bytes) return std::nullopt;
  return parseCommandLine(*bytes);
}

}  // namespace trovane
