#pragma once

// How much memory another process keeps resident, read from /proc.

#include <sys/types.h>

#include <fstream>
#include <sstream>
#include <string>

namespace trovane::bench {

// VmRSS of a process in KiB; 0 when it cannot be read.
inline double residentKibibytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      std::istringstream fields(line.substr(6));
      double value = 0;
      fields >> value;
      return value;
    }
  }
  return 0;
}

}  // namespace trovane::bench
