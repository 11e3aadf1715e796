#pragma once

#include <string>
#include <system_error>
#include <vector>

namespace trovane {

// Starts a program that lives on by itself: in a session of its own (setsid), not our child
// (a second fork), its standard input from /dev/null, its standard output and error ours, and
// no other descriptor of ours (every one is closed when it executes).
struct DetachedProcess {
  // Runs `executable` (an absolute path, never looked up) with `arguments` (argument 0
  // included). An empty error when it started; the error of the failed fork or exec otherwise.
  static std::error_code start(const std::string& executable, const std::vector<std::string>& arguments);
};

}  // namespace trovane
