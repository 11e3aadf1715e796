#pragma once

#include "platform/ProcessTable.h"

#include <filesystem>

namespace trovane {

// The process table read from /proc: the effective user from "Uid:" in status, the command name
// and state from stat (the name sits between the first "(" and the last ")", since a name may
// hold either), the start time from stat's 22nd field in clock ticks since boot, the arguments
// from cmdline, the environment from environ. States Z (zombie) and X (dead) count as gone.
class ProcProcessTable final : public ProcessTable {
 public:
  explicit ProcProcessTable(std::filesystem::path procFolder = "/proc");

  std::int32_t currentProcessIdentifier() const override;
  std::uint32_t currentEffectiveUserId() const override;
  std::optional<ProcessTableEntry> process(std::int32_t pid) const override;
  std::vector<std::int32_t> processIDs(std::string_view executableName) const override;
  std::optional<std::vector<std::string>> arguments(std::int32_t pid) const override;
  std::optional<std::vector<std::string>> environment(std::int32_t pid) const override;

  struct StatFields {
    std::string commandName;
    char state = '?';
    unsigned long long startTicks = 0;
  };
  // The fields of a /proc/<pid>/stat line; none when it is malformed.
  static std::optional<StatFields> parseStat(std::string_view line);
  // The effective user of a /proc/<pid>/status text (the second number of "Uid:").
  static std::optional<std::uint32_t> parseEffectiveUserId(std::string_view status);
  // The arguments of a cmdline file: NUL-terminated strings.
  static std::vector<std::string> parseCommandLine(std::string_view bytes);

 private:
  std::filesystem::path procFolder_;
  double ticksPerSecond_;
};

}  // namespace trovane
