#pragma once

// How much memory another process keeps resident, read from /proc.

#include <sys/types.h>

#include <fstream>
#include <sstream>
#include <string>

namespace trovane::bench {

// One "Name:  N kB" line of a process's status in KiB; 0 when it cannot be read.
inline double statusKibibytes(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string key = name + ":";
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) {
      std::istringstream fields(line.substr(key.size()));
      double value = 0;
      fields >> value;
      return value;
    }
  }
  return 0;
}

// VmRSS of a process in KiB; 0 when it cannot be read.
inline double residentKibibytes(pid_t pid) { return statusKibibytes(pid, "VmRSS"); }

// The resident part that is anonymous memory (heap, stacks, private mappings), in KiB.
inline double anonymousResidentKibibytes(pid_t pid) { return statusKibibytes(pid, "RssAnon"); }

}  // namespace trovane::bench
