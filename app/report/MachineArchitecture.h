#pragma once

#include <string>

namespace trovane {

// The machine's processor family as the kernel names it ("x86_64", "aarch64", ...). It stands in
// for the two processor families of the report's original platform: on Linux the kernel's own
// name is both exact and what a developer reading the report looks for.
struct MachineArchitecture {
  std::string machine;

  // The text shown in the report.
  const std::string& rawValue() const { return machine; }
  // The running kernel's machine name; "unknown" when uname fails.
  static MachineArchitecture current();

  bool operator==(const MachineArchitecture&) const = default;
};

}  // namespace trovane
