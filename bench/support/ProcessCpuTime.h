#pragma once

// What another process has cost so far, read from /proc: CPU time summed over its threads (from
// each thread's schedstat, in nanoseconds) and its context switches.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace trovane::bench {

struct ProcessCpuTime {
  double seconds = 0;
  std::uint64_t contextSwitches = 0;

  static ProcessCpuTime of(pid_t pid) {
    ProcessCpuTime total;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream schedstat(task.path() / "schedstat");
      std::uint64_t runNanoseconds = 0;
      if (schedstat >> runNanoseconds) total.seconds += static_cast<double>(runNanoseconds) / 1e9;
      std::ifstream status(task.path() / "status");
      std::string line;
      while (std::getline(status, line)) {
        const bool voluntary = line.rfind("voluntary_ctxt_switches:", 0) == 0;
        if (!voluntary && line.rfind("nonvoluntary_ctxt_switches:", 0) != 0) continue;
        std::istringstream value(line.substr(line.find(':') + 1));
        std::uint64_t count = 0;
        value >> count;
        total.contextSwitches += count;
      }
    }
    return total;
  }

  ProcessCpuTime operator-(const ProcessCpuTime& earlier) const {
    return {seconds - earlier.seconds, contextSwitches - earlier.contextSwitches};
  }
};

}  // namespace trovane::bench
