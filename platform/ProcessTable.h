#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// One running process as the process table shows it.
struct ProcessTableEntry {
  std::int32_t pid = 0;
  std::uint32_t effectiveUserId = 0;
  // The kernel's command name: the executable's file name cut to `commandNameLength` bytes.
  std::string commandName;
  // Seconds since an origin that is the same for every process (on Linux, the boot).
  double startTime = 0.0;

  bool operator==(const ProcessTableEntry&) const = default;
};

// The system's table of running processes. Zombies and dying processes count as gone: their
// program has ended, only their parent has not collected them yet.
class ProcessTable {
 public:
  static constexpr std::size_t commandNameLength = 15;

  virtual ~ProcessTable() = default;

  virtual std::int32_t currentProcessIdentifier() const = 0;
  virtual std::uint32_t currentEffectiveUserId() const = 0;
  // The running process with this identifier; none when it is gone, a zombie or unreadable.
  virtual std::optional<ProcessTableEntry> process(std::int32_t pid) const = 0;
  // The running processes of the current effective user whose command name is
  // `commandName(executableName)`, in table order.
  virtual std::vector<std::int32_t> processIDs(std::string_view executableName) const = 0;
  // The process's arguments, argument 0 included; none when they cannot be read.
  virtual std::optional<std::vector<std::string>> arguments(std::int32_t pid) const = 0;
  // The environment the process started with ("NAME=value" each); none when it cannot be read.
  virtual std::optional<std::vector<std::string>> environment(std::int32_t pid) const = 0;

  // The command name the kernel gives a program with this file name.
  static std::string commandName(std::string_view executableName) {
    return std::string(executableName.substr(0, commandNameLength));
  }
};

}  // namespace trovane
